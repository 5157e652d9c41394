#!/usr/bin/python3
"""A scripted SMTP peer for cases a real server does not produce.

Prints "PORT <n>" once it listens on 127.0.0.1, serves one connection, and writes the
commands it received to --outdir/commands.txt.

  silent        accepts the connection and never says a word
  ehlo-refused  answers EHLO with 500 and takes the mail after HELO
  inject        offers STARTTLS and sends a forged reply right behind its "220"
  tls11         implicit TLS that speaks at most TLS 1.1 (--cert/--key)
  stall         answers DATA with 354 and then reads nothing more
  garbage       greets with a line that is no SMTP reply
"""
import argparse
import os
import socket
import ssl
import sys
import time


def serve(conn, args, log):
    f = conn.makefile("rb")

    def send(text):
        conn.sendall(text.encode() + b"\r\n")

    def command():
        line = f.readline()
        if not line:
            raise EOFError
        text = line.decode("utf-8", "replace").rstrip("\r\n")
        log.write(text + "\n")
        log.flush()
        return text

    if args.mode == "garbage":
        send("hello, this is no mail server")
        time.sleep(3600)
    send("220 qvscript ready")
    while True:
        c = command()
        verb = c.split(" ")[0].upper()
        if verb == "EHLO":
            if args.mode == "ehlo-refused":
                send("500 5.5.1 Command unrecognized")
            elif args.mode == "inject" and not isinstance(conn, ssl.SSLSocket):
                send("250-qvscript\r\n250 STARTTLS")
            else:
                send("250-qvscript\r\n250 8BITMIME")
        elif verb == "HELO":
            send("250 qvscript")
        elif verb == "STARTTLS":
            # The forged "250" arrives before the handshake, from anyone on the way.
            conn.sendall(b"220 go ahead\r\n250 forged answer\r\n")
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(args.cert, args.key)
            conn = ctx.wrap_socket(conn, server_side=True)
            f = conn.makefile("rb")
            log.write("TLS\n")
        elif verb in ("MAIL", "RCPT", "RSET", "NOOP"):
            send("250 OK")
        elif verb == "DATA":
            send("354 go on")
            if args.mode == "stall":
                log.write("stalled\n")
                log.flush()
                time.sleep(3600)
            size = 0
            while True:
                line = f.readline()
                if not line:
                    raise EOFError
                if line in (b".\r\n", b".\n"):
                    break
                size += len(line)
            log.write(f"<data {size}>\n")
            send("250 OK")
        elif verb == "QUIT":
            send("221 bye")
            return
        else:
            send("502 not here")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mode", choices=["silent", "ehlo-refused", "inject", "tls11", "stall", "garbage"])
    p.add_argument("--outdir", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    args = p.parse_args()

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print("PORT", listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    with open(os.path.join(args.outdir, "commands.txt"), "w") as log:
        try:
            if args.mode == "silent":
                time.sleep(3600)
            if args.mode == "tls11":
                ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
                ctx.minimum_version = ssl.TLSVersion.TLSv1
                ctx.maximum_version = ssl.TLSVersion.TLSv1_1
                ctx.load_cert_chain(args.cert, args.key)
                try:
                    conn = ctx.wrap_socket(conn, server_side=True)
                except ssl.SSLError as e:
                    log.write(f"handshake failed: {e}\n")
                    return
                log.write("TLS " + conn.version() + "\n")
            serve(conn, args, log)
        except (EOFError, ConnectionError, ssl.SSLError) as e:
            log.write(f"closed: {e}\n")


if __name__ == "__main__":
    main()
