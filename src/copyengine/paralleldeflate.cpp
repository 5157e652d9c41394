#include "paralleldeflate.h"

#include <algorithm>
#include <thread>
#include <zlib.h>

namespace {

constexpr qsizetype kWindow = 32768;

TParallelDeflate::Chunk deflateChunk(const QByteArray &input, const QByteArray *previous, bool last,
                                     int level)
{
    TParallelDeflate::Chunk out;
    out.InputSize = input.size();
    out.Crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(input.constData()), size_t(input.size())));
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    if (previous && !previous->isEmpty()) {
        const qsizetype n = std::min(kWindow, previous->size());
        deflateSetDictionary(
            &z, reinterpret_cast<const Bytef *>(previous->constData() + previous->size() - n), uInt(n));
    }
    // Room for the worst case plus the sync-flush marker; grown if ever too small.
    out.Data.resize(qsizetype(deflateBound(&z, uLong(input.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    z.avail_in = uInt(input.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    qsizetype produced = 0;
    int rc = Z_OK;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(out.Data.data() + produced);
        z.avail_out = uInt(out.Data.size() - produced);
        rc = deflate(&z, flush);
        produced = out.Data.size() - z.avail_out;
        if (rc == Z_STREAM_ERROR || (last ? rc == Z_STREAM_END : z.avail_out > 0))
            break;
        out.Data.resize(out.Data.size() * 2);
    }
    deflateEnd(&z);
    out.Data.resize(produced);
    out.Ok = rc != Z_STREAM_ERROR && z.avail_in == 0 && (!last || rc == Z_STREAM_END);
    return out;
}

} // namespace

TParallelDeflate::TParallelDeflate(int level) : m_level(level) {}

TParallelDeflate::~TParallelDeflate()
{
    for (std::future<Chunk> &job : m_jobs)
        job.wait();
}

void TParallelDeflate::Push(QByteArray input, bool last)
{
    auto current = std::make_shared<const QByteArray>(std::move(input));
    std::shared_ptr<const QByteArray> previous = std::move(m_previous);
    const int level = m_level;
    m_jobs.push_back(std::async(std::launch::async, [current, previous, last, level] {
        return deflateChunk(*current, previous.get(), last, level);
    }));
    m_previous = last ? nullptr : current;
}

TParallelDeflate::Chunk TParallelDeflate::TakeOldest()
{
    if (m_jobs.empty())
        return {};
    Chunk c = m_jobs.front().get();
    m_jobs.pop_front();
    return c;
}

int TParallelDeflate::Workers()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}
