/*
 * Keeps a bounded stock of salts with their derived material, filled by worker threads and drained
 * by Take; one mutex guards the ready queue, the in-flight count and the stop flag. The destructor
 * stops the workers, then wipes every unused entry and the password.
 */
#include "keyprefetcher.h"

#include "crypt.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

TKeyPrefetcher::TKeyPrefetcher(const QByteArray &password, int mode, int workers, int depth)
    : m_password(password), m_mode(mode), m_depth(size_t(qMax(1, depth)))
{
    for (int i = 0; i < qMax(1, workers); ++i)
        m_workers.emplace_back([this] { work(); });
}

TKeyPrefetcher::~TKeyPrefetcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_spaceCv.notify_all();
    for (std::thread &t : m_workers)
        t.join();
    for (Entry &e : m_ready)
        OPENSSL_cleanse(&e, sizeof e);
    OPENSSL_cleanse(m_password.data(), size_t(m_password.size()));
}

TKeyPrefetcher::Entry TKeyPrefetcher::Take()
{
    std::unique_lock lock(m_mutex);
    m_readyCv.wait(lock, [this] { return !m_ready.empty(); });
    Entry e = m_ready.front();
    OPENSSL_cleanse(&m_ready.front(), sizeof(Entry));
    m_ready.pop_front();
    lock.unlock();
    m_spaceCv.notify_one();
    return e;
}

void TKeyPrefetcher::work()
{
    // Salt length grows with the mode: mode 0 uses 4 bytes and mode 1 uses 8, out of the 16 the
    // entry has room for.
    const int saltLen = 4 + 4 * m_mode;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Counting in-flight entries keeps the stock within depth: with depth 4, 3 entries
            // ready and 1 being derived, every worker waits.
            m_spaceCv.wait(lock, [this] { return m_stop || m_ready.size() + m_inFlight < m_depth; });
            if (m_stop)
                return;
            ++m_inFlight;
        }
        Entry e;
        e.Ok = RAND_bytes(e.Salt.data(), saltLen) == 1 &&
               TCrypt::DeriveMaterial(m_password, m_mode, e.Salt.data(), e.Material.data());
        {
            std::lock_guard lock(m_mutex);
            --m_inFlight;
            // After stop, an entry is dropped instead of queued; the local copy is wiped below
            // either way.
            if (!m_stop)
                m_ready.push_back(e);
        }
        OPENSSL_cleanse(&e, sizeof e);
        m_readyCv.notify_one();
    }
}
