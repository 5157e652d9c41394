#!/usr/bin/python3
"""A local SMTP server for the mailer's tests (aiosmtpd).

Prints "PORT <n>" once it listens on a free port of 127.0.0.1. Every accepted message is
written to --outdir as <n>.eml (as received), <n>.json (envelope, session and what Python's
email parser reads from it) and <n>.att<i> (the decoded attachments).
"""
import argparse
import asyncio
import email
import email.policy
import hmac
import json
import os
import secrets
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING

BUILTIN = {"LOGIN", "PLAIN"}
ALL_MECHANISMS = ["LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1"]


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        out = []
        for r in responses:
            if self.args.no_8bitmime and r.endswith("8BITMIME"):
                continue
            if self.args.old_auth and r.startswith("250-AUTH "):
                # Old servers: "AUTH=" only.
                r = "250-AUTH=" + r[len("250-AUTH "):]
            out.append(r)
        return out

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.args.refuse:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.args.drop_at_data:
            # The whole message arrived; the answer never comes.
            server.transport.abort()
            return "451 dropped"
        self.count += 1
        base = os.path.join(self.args.outdir, str(self.count))
        raw = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        info = {
            "mail_from": envelope.mail_from,
            "mail_options": envelope.mail_options,
            "rcpt_tos": envelope.rcpt_tos,
            "auth": getattr(session, "qv_mech", None),
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "client_cert": dict(x[0] for x in (server.transport.get_extra_info("peercert") or {}).get("subject", ())),
            "headers": [k for k in msg.keys()],
            "subject": str(msg.get("subject", "")),
            "from": str(msg.get("from", "")),
            "to": str(msg.get("to", "")),
            "cc": str(msg.get("cc", "")),
            "defects": [str(d) for p in msg.walk() for d in p.defects],
            "texts": [],
            "attachments": [],
        }
        for extra in self.args.show_header:
            info["header:" + extra] = str(msg.get(extra, ""))
        n = 0
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                data = part.get_payload(decode=True)
                with open(f"{base}.att{n}", "wb") as f:
                    f.write(data)
                info["attachments"].append({
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "cte": part.get("content-transfer-encoding", ""),
                    "file": f"{base}.att{n}",
                })
                n += 1
            else:
                info["texts"].append({
                    "content_type": part.get_content_type(),
                    "charset": part.get_content_charset(),
                    "cte": part.get("content-transfer-encoding", ""),
                    "text": part.get_content(),
                })
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False, indent=1)
        return "250 OK queued"

    async def _cram(self, server, algorithm):
        challenge = f"<{secrets.token_hex(8)}@qvtest>".encode()
        response = await server.challenge_auth(challenge)
        if response is MISSING:
            return AuthResult(success=False, handled=True)
        user, _, digest = response.rpartition(b" ")
        expected = hmac.new(self.args.password.encode(), challenge, algorithm).hexdigest().encode()
        ok = user == self.args.user.encode() and hmac.compare_digest(digest, expected)
        if ok:
            server.session.qv_mech = "CRAM-" + algorithm.upper()
        return AuthResult(success=ok, handled=False)

    async def auth_CRAM__MD5(self, server, args):
        return await self._cram(server, "md5")

    async def auth_CRAM__SHA1(self, server, args):
        return await self._cram(server, "sha1")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--outdir", required=True)
    p.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--client-ca", help="demand a client certificate issued by this CA")
    p.add_argument("--auth", default="", help="offered mechanisms, comma-separated")
    p.add_argument("--auth-plaintext", action="store_true", help="offer AUTH before TLS")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--size", type=int, default=32 * 1024 * 1024)
    p.add_argument("--no-8bitmime", action="store_true")
    p.add_argument("--old-auth", action="store_true")
    p.add_argument("--drop-at-data", action="store_true")
    p.add_argument("--show-header", action="append", default=[])
    args = p.parse_args()
    args.refuse = [a.lower() for a in args.refuse]

    context = None
    if args.tls != "none":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        if args.client_ca:
            context.verify_mode = ssl.CERT_REQUIRED
            context.load_verify_locations(args.client_ca)

    offered = [m for m in args.auth.split(",") if m]
    handler = Handler(args)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        if ok:
            session.qv_mech = mechanism
        return AuthResult(success=ok, handled=False)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(
            handler,
            hostname="qvtest.local",
            data_size_limit=args.size,
            tls_context=context if args.tls == "starttls" else None,
            auth_required=bool(args.user),
            auth_require_tls=not args.auth_plaintext,
            auth_exclude_mechanism=[m for m in ALL_MECHANISMS if m not in offered],
            authenticator=authenticator,
            loop=loop,
        )

    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=context if args.tls == "implicit" else None))
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
