#pragma once

#include <QByteArray>

#include <array>
#include <memory>

class TKeyPrefetcher;
class TPauseEvent;
class TStream;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;

// Password-based encryption in the WinZip AES form: PBKDF2-HMAC-SHA1 key derivation,
// AES in counter mode with a little-endian counter, HMAC-SHA1 authentication code
// (first 10 bytes) over the ciphertext. Stream layout: salt, 2-byte verifier, data, code.
class TCrypt {
public:
    // AMode 1, 2, 3 = AES-128, -192, -256; any other value picks the mode by password length.
    TCrypt(const QByteArray &password, int mode, quint32 bufSize);
    virtual ~TCrypt();
    TCrypt(const TCrypt &) = delete;
    TCrypt &operator=(const TCrypt &) = delete;

    int KeyMode() const { return FMode; }
    void SetKeyMode(int mode);
    bool FixedKey() const { return FFixedKey; }
    void SetEvent(TPauseEvent *event) { FEvent = event; }

    int SaltLength() const { return 4 + 4 * FMode; }
    int KeyLength() const { return 8 + 8 * FMode; }
    int GetHeaderSize() const { return SaltLength() + 2; }
    int GetTrailerSize() const { return 10; }

    // Draws a new salt, derives the keys and writes salt and verifier.
    bool WriteHeader(TStream *dest);
    // Draws the salt and sets up the keys ahead of WriteHeader, which then only writes them.
    bool PrepareHeader();
    // Starts making salts and keys for the streams to come in background threads, so
    // PrepareHeader mostly finds them ready. Worth it when more than one stream follows
    // or when the caller has other work (compression) to do meanwhile.
    void StartPrefetch();

    // PBKDF2 output for a salt: the AES key, the authentication key and the 2-byte
    // verifier, 2 * key length + 2 bytes. Safe to call from any thread.
    static bool DeriveMaterial(const QByteArray &password, int mode, const unsigned char *salt,
                               unsigned char *material);
    // Reads the salt, derives the keys, reads the verifier; true when it matches.
    bool ReadHeader(TStream *source);
    void EncryptBlock(char *buffer, qint64 length);
    void DecryptBlock(char *buffer, qint64 length);
    bool WriteTrailer(TStream *dest);
    bool ReadTrailer(TStream *source);

    // Errno of the last failed write to a destination, 0 if none (tells disk full apart).
    int LastWriteError() const { return m_lastWriteError; }

protected:
    bool DeriveKeys(const unsigned char *salt, unsigned char *verifier);
    // Sets up cipher and authentication for the material of one salt and wipes it.
    bool InstallKeys(unsigned char *material, unsigned char *verifier);
    void ApplyKeyStream(unsigned char *data, qint64 length);
    void AuthCode(unsigned char code[10]);

    int FMode = 1;
    bool FFixedKey = true;
    QByteArray FPwd;
    quint32 CBufSize;
    QByteArray CBuffer;
    TPauseEvent *FEvent = nullptr;
    int m_lastWriteError = 0;
    unsigned char m_header[18] = {};
    bool m_prepared = false;

private:
    EVP_CIPHER_CTX *m_cipher = nullptr;
    EVP_MAC_CTX *m_mac = nullptr;
    quint64 m_counter = 0;
    std::array<unsigned char, 1024> m_keyStream{};
    int m_ksPos = 0;
    int m_ksLen = 0;
    std::unique_ptr<TKeyPrefetcher> m_prefetch;
};
