/*
 * Implements password-based stream encryption. An explicit mode or the password length picks
 * AES-128, -192 or -256. PBKDF2 turns the password and a per-stream salt into one block of
 * material, which InstallKeys splits into the AES key, the HMAC key and a two-byte verifier.
 * Writers call PrepareHeader (optionally fed by a background prefetcher) or WriteHeader, then
 * EncryptBlock for each buffer, then WriteTrailer; readers call ReadHeader, DecryptBlock and
 * ReadTrailer. Each key install resets the counter, the key-stream position and the MAC state, so
 * one object serves one stream at a time.
 */
#include "crypt.h"

#include "keyprefetcher.h"
#include "stream.h"
#include "writefilestreamerror.h"

#include <nettle/pbkdf2.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <thread>

using CopyEngine::EWriteFileStreamError;

namespace {
// Passwords longer than this many bytes are cut in the constructor, so only their first 128 bytes
// count.
constexpr int kMaxPassword = 128;
constexpr int kIterations = 1000;
constexpr int kPrefetchDepth = 8;
} // namespace

// A zero buffer size means 64 KiB (0x10000); CBuffer is allocated once at that size and reused for
// every block.
TCrypt::TCrypt(const QByteArray &password, int mode, quint32 bufSize)
    : FPwd(password.left(kMaxPassword)), CBufSize(bufSize ? bufSize : 0x10000), CBuffer(int(CBufSize), '\0')
{
    SetKeyMode(mode);
    // Overrides what SetKeyMode set: only an explicit mode 1 to 3 counts as a fixed key.
    FFixedKey = mode >= 1 && mode <= 3;
}

TCrypt::~TCrypt()
{
    // The prefetcher is released first; then the password, the data buffer and the last key stream
    // are wiped before the OpenSSL contexts are freed.
    m_prefetch.reset();
    OPENSSL_cleanse(FPwd.data(), size_t(FPwd.size()));
    OPENSSL_cleanse(CBuffer.data(), size_t(CBuffer.size()));
    OPENSSL_cleanse(m_keyStream.data(), m_keyStream.size());
    EVP_CIPHER_CTX_free(m_cipher);
    EVP_MAC_CTX_free(m_mac);
}

void TCrypt::SetKeyMode(int mode)
{
    if (mode >= 1 && mode <= 3) {
        FMode = mode;
        return;
    }
    // Automatic choice by password length in bytes: under 32 gives mode 1 (AES-128), 32 to 47
    // gives mode 2, and 48 or more gives mode 3; e.g. a 40-byte password gives AES-192.
    FFixedKey = false;
    if (FPwd.size() < 32)
        FMode = 1;
    else if (FPwd.size() >= 48)
        FMode = 3;
    else
        FMode = 2;
}

bool TCrypt::DeriveMaterial(const QByteArray &password, int mode, const unsigned char *salt,
                            unsigned char *material)
{
    // Nettle's PBKDF2 rather than OpenSSL's: OpenSSL copies its HMAC contexts, with
    // allocations, in each of the 1000 rounds and takes twice as long, and with one salt
    // per file that decides how fast many small files are encrypted.
    const int keyLen = 8 + 8 * mode;
    // The salt is 4 + 4 * mode bytes and the output is 2 * keyLen + 2 bytes: for mode 3, a 16-byte
    // salt yields 66 bytes (32 AES key, 32 HMAC key, 2 verifier).
    pbkdf2_hmac_sha1(size_t(password.size()), reinterpret_cast<const uint8_t *>(password.constData()), kIterations,
                     size_t(4 + 4 * mode), salt, size_t(2 * keyLen + 2), material);
    return true;
}

bool TCrypt::DeriveKeys(const unsigned char *salt, unsigned char *verifier)
{
    // Sized for the largest mode (AES-256, 66 bytes); smaller modes use only the front.
    unsigned char material[2 * 32 + 2];
    if (!DeriveMaterial(FPwd, FMode, salt, material))
        return false;
    return InstallKeys(material, verifier);
}

bool TCrypt::InstallKeys(unsigned char *material, unsigned char *verifier)
{
    const int keyLen = KeyLength();
    // ECB without padding serves only to turn counter blocks into key stream in ApplyKeyStream;
    // the first keyLen bytes of the material are the AES key.
    const EVP_CIPHER *cipher = FMode == 1 ? EVP_aes_128_ecb() : FMode == 2 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    EVP_CIPHER_CTX_free(m_cipher);
    m_cipher = EVP_CIPHER_CTX_new();
    bool ok = m_cipher && EVP_EncryptInit_ex(m_cipher, cipher, nullptr, material, nullptr) == 1;
    if (ok)
        EVP_CIPHER_CTX_set_padding(m_cipher, 0);
    EVP_MAC_CTX_free(m_mac);
    m_mac = nullptr;
    if (ok) {
        EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        m_mac = mac ? EVP_MAC_CTX_new(mac) : nullptr;
        EVP_MAC_free(mac);
        char digest[] = "SHA1";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        // The second keyLen bytes of the material key the HMAC-SHA1 that runs over the ciphertext.
        ok = m_mac && EVP_MAC_init(m_mac, material + keyLen, size_t(keyLen), params) == 1;
    }
    // The verifier is copied even when setup failed; the material is wiped right after, so callers
    // cannot reuse it.
    std::memcpy(verifier, material + 2 * keyLen, 2);
    OPENSSL_cleanse(material, size_t(2 * keyLen + 2));
    // A fresh key starts a fresh counter and an empty key stream, so the first block of data uses
    // counter 1.
    m_counter = 0;
    m_ksPos = m_ksLen = 0;
    return ok;
}

void TCrypt::ApplyKeyStream(unsigned char *data, qint64 length)
{
    while (length > 0) {
        // Key stream is made 1024 bytes (64 blocks) at a time and consumed across calls, so
        // buffers whose size is not a multiple of 16 still continue the stream where the last one
        // stopped.
        if (m_ksPos == m_ksLen) {
            // A batch of counter blocks through AES-ECB gives the CTR key stream.
            unsigned char counters[sizeof m_keyStream];
            std::memset(counters, 0, sizeof counters);
            for (size_t b = 0; b < sizeof counters / 16; ++b) {
                // The counter fills the low 8 bytes little-endian and the upper 8 stay zero; e.g.
                // counter 258 gives bytes 02 01 00 and so on.
                quint64 c = ++m_counter;
                for (int i = 0; i < 8; ++i, c >>= 8)
                    counters[b * 16 + i] = static_cast<unsigned char>(c & 0xFF);
            }
            int outLen = 0;
            EVP_EncryptUpdate(m_cipher, m_keyStream.data(), &outLen, counters, int(sizeof counters));
            m_ksLen = outLen;
            m_ksPos = 0;
        }
        const int n = int(qMin<qint64>(length, m_ksLen - m_ksPos));
        const unsigned char *ks = m_keyStream.data() + m_ksPos;
        for (int i = 0; i < n; ++i)
            data[i] ^= ks[i];
        data += n;
        length -= n;
        m_ksPos += n;
    }
}

void TCrypt::EncryptBlock(char *buffer, qint64 length)
{
    auto *p = reinterpret_cast<unsigned char *>(buffer);
    ApplyKeyStream(p, length);
    // The code covers the ciphertext, so the MAC is updated after the XOR here and before it in
    // DecryptBlock.
    EVP_MAC_update(m_mac, p, size_t(length));
}

void TCrypt::DecryptBlock(char *buffer, qint64 length)
{
    auto *p = reinterpret_cast<unsigned char *>(buffer);
    EVP_MAC_update(m_mac, p, size_t(length));
    ApplyKeyStream(p, length);
}

void TCrypt::AuthCode(unsigned char code[10])
{
    unsigned char full[EVP_MAX_MD_SIZE];
    size_t len = 0;
    // Finalizes the MAC, so it can be taken once per key install; only the first 10 of SHA-1's 20
    // bytes are kept.
    EVP_MAC_final(m_mac, full, &len, sizeof full);
    std::memcpy(code, full, 10);
}

void TCrypt::StartPrefetch()
{
    // A running prefetcher is kept only if it was built for the current mode, because its salts
    // and material have that mode's sizes.
    if (m_prefetch && m_prefetch->Mode() == FMode)
        return;
    m_prefetch.reset();
    // One worker, or two when the machine reports two or more hardware threads; a reported zero
    // counts as one.
    const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
    m_prefetch = std::make_unique<TKeyPrefetcher>(FPwd, FMode, workers, kPrefetchDepth);
}

bool TCrypt::PrepareHeader()
{
    const int saltLen = SaltLength();
    StartPrefetch();
    if (m_prefetch) {
        TKeyPrefetcher::Entry e = m_prefetch->Take();
        std::memcpy(m_header, e.Salt.data(), size_t(saltLen));
        // Installing the prefetched material puts the verifier right after the salt in m_header,
        // giving the header in its written layout.
        m_prepared = e.Ok && InstallKeys(e.Material.data(), m_header + saltLen);
        OPENSSL_cleanse(&e, sizeof e);
        return m_prepared;
    }
    // Without a prefetcher, the salt is drawn from OpenSSL's random generator here and the keys
    // are derived inline.
    m_prepared = RAND_bytes(m_header, saltLen) == 1 && DeriveKeys(m_header, m_header + saltLen);
    return m_prepared;
}

bool TCrypt::WriteHeader(TStream *dest)
{
    const int saltLen = SaltLength();
    // Uses keys from an earlier PrepareHeader if there are any; otherwise prepares them now.
    const bool ready = m_prepared || PrepareHeader();
    m_prepared = false; // a salt serves one stream only
    if (!ready)
        return false;
    // Write failures arrive as exceptions; the errno is kept so a caller can tell a full disk from
    // other errors.
    try {
        dest->Write(reinterpret_cast<const char *>(m_header), saltLen + 2);
    } catch (const EWriteFileStreamError &e) {
        m_lastWriteError = e.FCode;
        return false;
    }
    return true;
}

bool TCrypt::ReadHeader(TStream *source)
{
    // 18 bytes fit the largest header: a 16-byte AES-256 salt plus the 2-byte verifier.
    unsigned char header[18];
    unsigned char verifier[2];
    const int len = GetHeaderSize();
    m_prepared = false; // the keys are about to belong to another salt
    if (source->Read(reinterpret_cast<char *>(header), len) != len)
        return false;
    if (!DeriveKeys(header, verifier))
        return false;
    // Only two bytes are compared, so most wrong passwords are caught here but some can pass; the
    // trailer code is checked after the data.
    return std::memcmp(verifier, header + SaltLength(), 2) == 0;
}

bool TCrypt::WriteTrailer(TStream *dest)
{
    unsigned char code[10];
    AuthCode(code);
    try {
        dest->Write(reinterpret_cast<const char *>(code), 10);
    } catch (const EWriteFileStreamError &e) {
        m_lastWriteError = e.FCode;
        return false;
    }
    return true;
}

bool TCrypt::ReadTrailer(TStream *source)
{
    unsigned char code[10];
    unsigned char stored[10];
    // The code covers all ciphertext fed through DecryptBlock so far, so this must follow the last
    // block; the comparison runs in constant time.
    AuthCode(code);
    if (source->Read(reinterpret_cast<char *>(stored), 10) != 10)
        return false;
    return CRYPTO_memcmp(code, stored, 10) == 0;
}
