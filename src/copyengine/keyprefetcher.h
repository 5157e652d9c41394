#pragma once

#include <QByteArray>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Makes fresh salts and their derived key material ahead of use, in background threads.
// The derivation is slow on purpose, so a run that encrypts many small files would spend
// most of its time there, on one core; this way it overlaps the compression and uses the
// other cores. Every salt comes from the secure generator and is handed out exactly once;
// material that is never handed out is wiped.
class TKeyPrefetcher {
public:
    struct Entry {
        std::array<unsigned char, 16> Salt{};
        std::array<unsigned char, 66> Material{};
        bool Ok = false;
    };

    TKeyPrefetcher(const QByteArray &password, int mode, int workers, int depth);
    ~TKeyPrefetcher();
    TKeyPrefetcher(const TKeyPrefetcher &) = delete;
    TKeyPrefetcher &operator=(const TKeyPrefetcher &) = delete;

    int Mode() const { return m_mode; }
    // Waits for the next salt and its material; the caller wipes the entry after use.
    Entry Take();

private:
    void work();

    QByteArray m_password;
    const int m_mode;
    const size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_readyCv;
    std::condition_variable m_spaceCv;
    std::deque<Entry> m_ready;
    size_t m_inFlight = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
