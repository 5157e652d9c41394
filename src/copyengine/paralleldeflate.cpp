/*
 * Runs a pool of threads, each with its own raw deflate stream. Push queues a job that carries the
 * previous chunk as dictionary, and TakeOldest waits on the futures in push order. Because a
 * chunk's output ends on a byte boundary, or finishes the stream when it is the last, the outputs
 * can be written one after another.
 */
#include "paralleldeflate.h"

#include <algorithm>
#include <libdeflate.h>
#include <zlib.h>

namespace {

// Deflate reaches back at most this many bytes, so a longer dictionary would not help.
constexpr qsizetype kWindow = 32768;

// `z` is the worker's own stream, set up once: a fresh one per chunk would cost its
// allocation and clearing each time.
TParallelDeflate::Chunk deflateChunk(z_stream &z, const QByteArray &input, const QByteArray *previous,
                                     bool last)
{
    TParallelDeflate::Chunk out;
    out.InputSize = input.size();
    // libdeflate's CRC-32 uses the carry-less multiply where the processor has it, several
    // times faster than zlib's; the sum is the same.
    out.Crc = quint32(libdeflate_crc32(0, input.constData(), size_t(input.size())));
    if (deflateReset(&z) != Z_OK)
        return out;
    if (previous && !previous->isEmpty()) {
        // Only the tail of the previous input is used: after a 128 KiB chunk its last 32768 bytes,
        // after a 10000-byte chunk all of it.
        const qsizetype n = std::min(kWindow, previous->size());
        deflateSetDictionary(
            &z, reinterpret_cast<const Bytef *>(previous->constData() + previous->size() - n), uInt(n));
    }
    // Room for the worst case plus the sync-flush marker; grown if ever too small.
    out.Data.resize(qsizetype(deflateBound(&z, uLong(input.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    z.avail_in = uInt(input.size());
    // Every chunk except the last ends with a sync flush and leaves the stream open for the next
    // one.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    qsizetype produced = 0;
    int rc = Z_OK;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(out.Data.data() + produced);
        z.avail_out = uInt(out.Data.size() - produced);
        rc = deflate(&z, flush);
        produced = out.Data.size() - z.avail_out;
        // Z_FINISH is done only at Z_STREAM_END. A sync flush is complete once output space is
        // left over; a full buffer means more may be pending, so the buffer is doubled and deflate
        // is called again.
        if (rc == Z_STREAM_ERROR || (last ? rc == Z_STREAM_END : z.avail_out > 0))
            break;
        out.Data.resize(out.Data.size() * 2);
    }
    out.Data.resize(produced);
    out.Ok = rc != Z_STREAM_ERROR && z.avail_in == 0 && (!last || rc == Z_STREAM_END);
    return out;
}

} // namespace

TParallelDeflate::TParallelDeflate(int level, int workers) : m_level(level)
{
    for (int i = 0; i < std::max(1, workers); ++i)
        m_threads.emplace_back([this] { work(); });
}

TParallelDeflate::~TParallelDeflate()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // Workers leave at m_stop even with jobs queued; clearing frees those jobs and their input
        // buffers.
        m_queue.clear(); // their results are not wanted any more
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void TParallelDeflate::work()
{
    z_stream z{};
    // Negative window bits give raw deflate without a zlib header, so the gz container can supply
    // its own.
    const bool ready = deflateInit2(&z, m_level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // If setting up the stream failed, every chunk comes back with Ok false.
        job.result.set_value(ready ? deflateChunk(z, *job.input, job.previous.get(), job.last) : Chunk());
    }
    if (ready)
        deflateEnd(&z);
}

void TParallelDeflate::Push(QByteArray input, bool last)
{
    auto current = std::make_shared<const QByteArray>(std::move(input));
    Job job;
    job.input = current;
    // The previous input moves into the job; a last chunk clears it, so the next stream starts
    // without a dictionary.
    job.previous = std::move(m_previous);
    job.last = last;
    m_results.push_back(job.result.get_future());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    m_previous = last ? nullptr : current;
}

TParallelDeflate::Chunk TParallelDeflate::TakeOldest()
{
    if (m_results.empty())
        return {};
    // Blocks until a worker fulfils this chunk's promise.
    Chunk c = m_results.front().get();
    m_results.pop_front();
    return c;
}

int TParallelDeflate::Workers()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}
