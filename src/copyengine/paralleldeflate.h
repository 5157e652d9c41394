#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Deflates a long input on several cores: the input comes in chunks, each chunk is
// compressed with the end of the previous chunk as dictionary and ends on a byte boundary
// (sync flush), so the outputs, taken in order, form one raw deflate stream that any
// inflater reads. Costs a few bytes per chunk against one serial stream.
//
// A fixed set of workers takes the chunks in order from a queue, so a slow chunk never
// leaves a core idle while later ones wait; the caller keeps several chunks per worker
// queued and takes the results in order.
class TParallelDeflate {
public:
    struct Chunk {
        QByteArray Data; // compressed bytes of the chunk
        quint32 Crc = 0; // CRC-32 of the chunk's input
        qint64 InputSize = 0;
        bool Ok = false;
    };

    // Input bytes per chunk: small enough to keep every core busy to the end, large enough
    // that the flush markers and the restart after each dictionary cost little.
    static constexpr qsizetype kChunkSize = 128 * 1024;

    explicit TParallelDeflate(int level, int workers = Workers());
    ~TParallelDeflate();
    TParallelDeflate(const TParallelDeflate &) = delete;
    TParallelDeflate &operator=(const TParallelDeflate &) = delete;

    // Hands the next chunk of input to the workers; `last` ends the stream.
    void Push(QByteArray input, bool last);
    // Chunks handed over whose output has not been taken yet.
    int Pending() const { return int(m_results.size()); }
    // Chunks worth keeping queued so that no worker waits for input.
    int Window() const { return 4 * int(m_threads.size()); }
    // Waits for the oldest chunk handed over and returns its output.
    Chunk TakeOldest();

    // Number of workers worth starting on this machine; below 2 it does not pay.
    static int Workers();

private:
    struct Job {
        std::shared_ptr<const QByteArray> input, previous;
        bool last = false;
        std::promise<Chunk> result;
    };
    void work();

    const int m_level;
    std::shared_ptr<const QByteArray> m_previous;
    std::deque<std::future<Chunk>> m_results;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
