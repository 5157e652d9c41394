#pragma once

#include <QByteArray>

#include <deque>
#include <future>
#include <memory>

// Deflates a long input on several cores: the input comes in chunks, each chunk is
// compressed by its own worker with the end of the previous chunk as dictionary and ends
// on a byte boundary (sync flush), so the outputs, taken in order, form one raw deflate
// stream that any inflater reads. Costs a few bytes per chunk against one serial stream.
class TParallelDeflate {
public:
    struct Chunk {
        QByteArray Data; // compressed bytes of the chunk
        quint32 Crc = 0; // CRC-32 of the chunk's input
        qint64 InputSize = 0;
        bool Ok = false;
    };

    explicit TParallelDeflate(int level);
    ~TParallelDeflate();
    TParallelDeflate(const TParallelDeflate &) = delete;
    TParallelDeflate &operator=(const TParallelDeflate &) = delete;

    // Hands the next chunk of input to a worker; `last` ends the stream.
    void Push(QByteArray input, bool last);
    // Chunks handed over whose output has not been taken yet.
    int Pending() const { return int(m_jobs.size()); }
    // Waits for the oldest chunk handed over and returns its output.
    Chunk TakeOldest();

    // Number of chunks worth keeping in flight on this machine; below 2 it does not pay.
    static int Workers();

private:
    const int m_level;
    std::shared_ptr<const QByteArray> m_previous;
    std::deque<std::future<Chunk>> m_jobs;
};
