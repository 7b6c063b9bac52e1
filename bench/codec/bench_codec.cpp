// JC codec against zlib (raw deflate, so neither side pays for a wrapper checksum) on the
// generated content corpus: a size table first, then decode and encode throughput over the
// whole corpus. Only files that compress enter the throughput runs of both sides alike.

#include "archive/jc_codec.h"
#include "codec_corpus.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brisko {
namespace {

std::vector<std::uint8_t> zlib_deflate(const std::vector<std::uint8_t>& in, int level) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool zlib_inflate(const std::vector<std::uint8_t>& in, std::uint8_t* out, std::size_t length) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out;
    z.avail_out = static_cast<uInt>(length);
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

const std::vector<CorpusFile>& corpus() {
    static const std::vector<CorpusFile> files = codec_corpus();
    return files;
}

std::size_t corpus_bytes() {
    std::size_t total = 0;
    for (const CorpusFile& f : corpus()) {
        total += f.bytes.size();
    }
    return total;
}

const char* kind_name(CorpusKind kind) {
    switch (kind) {
    case CorpusKind::Picture:
        return "picture";
    case CorpusKind::Jpeg:
        return "jpeg";
    case CorpusKind::Table:
        return "table";
    case CorpusKind::Text:
        return "text";
    }
    return "?";
}

std::size_t jc_size(const CorpusFile& f, int level) {
    const std::vector<std::uint8_t> block = jc_compress(f.bytes.data(), f.bytes.size(), level);
    return block.empty() ? f.bytes.size() : block.size();
}

void print_size_table() {
    std::printf("%-12s %-8s %8s %8s %8s %8s %8s %8s %7s\n", "file", "kind", "bytes", "jc0", "jc4",
                "jc8", "zlib6", "zlib9", "jc8/z9");
    double logSum = 0.0;
    int counted = 0;
    std::size_t sums[6] = {};
    for (const CorpusFile& f : corpus()) {
        const std::size_t sizes[6] = {f.bytes.size(),
                                      jc_size(f, 0),
                                      jc_size(f, 4),
                                      jc_size(f, 8),
                                      std::min(f.bytes.size(), zlib_deflate(f.bytes, 6).size()),
                                      std::min(f.bytes.size(), zlib_deflate(f.bytes, 9).size())};
        const double ratio = static_cast<double>(sizes[3]) / static_cast<double>(sizes[5]);
        if (f.kind != CorpusKind::Jpeg) {
            logSum += std::log(ratio);
            ++counted;
        }
        for (int i = 0; i < 6; ++i) {
            sums[i] += sizes[i];
        }
        std::printf("%-12s %-8s %8zu %8zu %8zu %8zu %8zu %8zu %7.3f\n", f.name.c_str(),
                    kind_name(f.kind), sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5],
                    ratio);
    }
    std::printf("%-12s %-8s %8zu %8zu %8zu %8zu %8zu %8zu %7.3f\n", "total", "", sums[0], sums[1],
                sums[2], sums[3], sums[4], sums[5],
                static_cast<double>(sums[3]) / static_cast<double>(sums[5]));
    std::printf("geometric mean of jc8/zlib9 over pictures, tables and text: %.4f\n\n",
                std::exp(logSum / counted));
}

void BM_JcDecode(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::vector<std::vector<std::uint8_t>> blocks;
    std::size_t largest = 0;
    for (const CorpusFile& f : corpus()) {
        blocks.push_back(jc_compress(f.bytes.data(), f.bytes.size(), level));
        largest = std::max(largest, f.bytes.size());
    }
    std::vector<std::uint8_t> out(largest);
    for (auto _ : state) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const std::vector<std::uint8_t>& bytes = corpus()[i].bytes;
            if (blocks[i].empty()) {
                std::memcpy(out.data(), bytes.data(), bytes.size());
            } else if (!jc_decompress(blocks[i].data(), blocks[i].size(), out.data(),
                                      bytes.size())) {
                state.SkipWithError("decode failed");
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus_bytes()));
}

void BM_ZlibInflate(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::vector<std::vector<std::uint8_t>> streams;
    std::size_t largest = 0;
    for (const CorpusFile& f : corpus()) {
        streams.push_back(zlib_deflate(f.bytes, level));
        largest = std::max(largest, f.bytes.size());
    }
    std::vector<std::uint8_t> out(largest);
    for (auto _ : state) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const std::vector<std::uint8_t>& bytes = corpus()[i].bytes;
            if (streams[i].size() >= bytes.size()) {
                std::memcpy(out.data(), bytes.data(), bytes.size());
            } else if (!zlib_inflate(streams[i], out.data(), bytes.size())) {
                state.SkipWithError("inflate failed");
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus_bytes()));
}

void BM_JcEncode(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const CorpusFile& f : corpus()) {
            benchmark::DoNotOptimize(jc_compress(f.bytes.data(), f.bytes.size(), level));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus_bytes()));
}

void BM_ZlibDeflate(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const CorpusFile& f : corpus()) {
            benchmark::DoNotOptimize(zlib_deflate(f.bytes, level));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus_bytes()));
}

BENCHMARK(BM_JcDecode)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JcEncode)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brisko

int main(int argc, char** argv) {
    brisko::print_size_table();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
