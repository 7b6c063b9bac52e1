// JC codec against zlib (raw deflate, so neither side pays for a wrapper checksum) on a
// corpus of game data: a size table first, then decode and encode throughput over the whole
// corpus. Files that do not compress are copied by both sides alike.
//
// The corpus is the members of the built archives in the "Data" directory beside this
// program, or the directory given by --corpus=DIR or BRISKO_CODEC_CORPUS (archives or loose
// member files); --corpus=synthetic, or no data found, takes the generated stand-in.

#include "archive/jc_codec.h"
#include "codec_corpus.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace brisko {
namespace {

// Filled by main before the size table and the benchmarks run; they read it through corpus(). The
// decode benchmarks match their prepared blocks to it by index, so its order and length must not
// change while one runs.
std::vector<CorpusFile> g_corpus;

std::vector<std::uint8_t> zlib_deflate(const std::vector<std::uint8_t>& in, int level) {
    // Window bits of -15 select raw deflate with a 32 KB window; zlib_inflate must pass the same
    // value, or it would look for a header that is not there.
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, because the bound depends on its settings. A
    // buffer of that size lets the single Z_FINISH call below write the whole stream, so there is
    // no output loop; the resize then trims it to what was written.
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

// `length` is the room at `out`, and callers pass the member's uncompressed size. Z_STREAM_END
// comes back only when the last block has been decoded and its output fitted, so a cut stream or a
// short buffer returns false.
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
    return g_corpus;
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
    case CorpusKind::Music:
        return "music";
    }
    return "?";
}

std::size_t jc_size(const CorpusFile& f, int level) {
    // An empty block is taken as the codec declining the input, and the member then counts at its
    // raw size. BM_JcDecode reads an empty block the same way and times a plain copy.
    const std::vector<std::uint8_t> block = jc_compress(f.bytes.data(), f.bytes.size(), level);
    return block.empty() ? f.bytes.size() : block.size();
}

// JPEGs, and any member whose zlib -9 output is not clearly smaller, hardly compress on
// either side and stay out of the mean.
bool compressible(const CorpusFile& f, std::size_t zlib9) {
    // The limit is strict: of 10000 bytes, a zlib size of 9499 counts and 9500 does not. An empty
    // member compares 0 with 0 and stays out, so its undefined ratio never reaches the logarithm
    // sums.
    return f.kind != CorpusKind::Jpeg &&
           static_cast<double>(zlib9) < 0.95 * static_cast<double>(f.bytes.size());
}

void print_size_table() {
    std::printf("%-34s %-7s %8s %8s %8s %8s %8s %8s %7s\n", "file", "kind", "bytes", "jc0", "jc4",
                "jc8", "zlib6", "zlib9", "jc8/z9");
    // Ratios are averaged as logarithms, which gives a geometric mean: 0.80 and 1.25 cancel to
    // exactly 1.0, where a plain average would say 1.025. Each file weighs the same, whatever its
    // size.
    double logSum = 0.0;
    int counted = 0;
    double tableLogSum = 0.0;
    int tables = 0;
    // The JC block carries its length and a checksum; a zlib stream as compress2 writes it
    // carries a 2-byte header and an Adler-32, which this raw deflate leaves out.
    constexpr double ZLIB_WRAPPER = 6.0;
    double wrappedLogSum = 0.0;
    double wrappedTableLogSum = 0.0;
    // These two add up bytes instead of logarithms, so large tables weigh more in the last line
    // printed than in the table mean. Both cover only tables that passed compressible.
    std::size_t tableJc = 0;
    std::size_t tableZlib = 0;
    std::size_t sums[6] = {};
    for (const CorpusFile& f : corpus()) {
        // The order here is the column order and is relied on by index below: 3 is jc8, 5 is
        // zlib9. The zlib sizes are capped at the raw size, as jc_size does for its own side, so
        // neither codec is charged for expanding a file.
        const std::size_t sizes[6] = {f.bytes.size(),
                                      jc_size(f, 0),
                                      jc_size(f, 4),
                                      jc_size(f, 8),
                                      std::min(f.bytes.size(), zlib_deflate(f.bytes, 6).size()),
                                      std::min(f.bytes.size(), zlib_deflate(f.bytes, 9).size())};
        const double ratio = static_cast<double>(sizes[3]) / static_cast<double>(sizes[5]);
        const bool counts = compressible(f, sizes[5]);
        if (counts) {
            // The wrapper bytes go on the zlib side only: two outputs of 900 bytes give 900 / 906,
            // about 0.993, instead of 1.0. The difference matters most for small files.
            const double wrapped = std::log(static_cast<double>(sizes[3]) /
                                            (static_cast<double>(sizes[5]) + ZLIB_WRAPPER));
            logSum += std::log(ratio);
            wrappedLogSum += wrapped;
            ++counted;
            if (f.kind == CorpusKind::Table) {
                tableLogSum += std::log(ratio);
                wrappedTableLogSum += wrapped;
                tableJc += sizes[3];
                tableZlib += sizes[5];
                ++tables;
            }
        }
        // The totals take in every file, including those kept out of the means, so the total ratio
        // can differ from the geometric mean.
        for (int i = 0; i < 6; ++i) {
            sums[i] += sizes[i];
        }
        std::printf("%-34s %-7s %8zu %8zu %8zu %8zu %8zu %8zu %7.3f%s\n", f.name.c_str(),
                    kind_name(f.kind), sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5],
                    ratio, counts ? "" : " (not in mean)");
    }
    std::printf("%-34s %-7s %8zu %8zu %8zu %8zu %8zu %8zu %7.3f\n", "total", "", sums[0], sums[1],
                sums[2], sums[3], sums[4], sums[5],
                static_cast<double>(sums[3]) / static_cast<double>(sums[5]));
    // With nothing counted the mean is printed as 0 instead of dividing zero by zero; the table
    // figures below are guarded in the same way.
    std::printf("geometric mean of jc8/zlib9 over %d compressible files: %.4f", counted,
                counted > 0 ? std::exp(logSum / counted) : 0.0);
    std::printf("; over the %d binary tables among them: %.4f\n", tables,
                tables > 0 ? std::exp(tableLogSum / tables) : 0.0);
    std::printf("the same against zlib streams with their 6-byte wrapper: %.4f; tables: %.4f\n",
                counted > 0 ? std::exp(wrappedLogSum / counted) : 0.0,
                tables > 0 ? std::exp(wrappedTableLogSum / tables) : 0.0);
    std::printf("binary tables summed: jc8 %zu, zlib9 %zu, ratio %.4f\n\n", tableJc, tableZlib,
                tableZlib > 0 ? static_cast<double>(tableJc) / static_cast<double>(tableZlib)
                              : 0.0);
}

// Decode benchmarks take a second argument: a CorpusKind to measure alone, or -1 for all.
bool selected(const CorpusFile& f, std::int64_t kind) {
    return kind < 0 || static_cast<std::int64_t>(f.kind) == kind;
}

// Counts uncompressed bytes, so the decode throughput is output per second and stays comparable
// between codecs and levels whose compressed sizes differ.
std::size_t selected_bytes(std::int64_t kind) {
    std::size_t total = 0;
    for (const CorpusFile& f : corpus()) {
        total += selected(f, kind) ? f.bytes.size() : 0;
    }
    return total;
}

// Call this after the timing loop: state.iterations() has the final count only then, and the byte
// total is that count times the bytes of one pass.
void label_kind(benchmark::State& state, std::int64_t kind) {
    state.SetLabel(kind < 0 ? "all" : kind_name(static_cast<CorpusKind>(kind)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(selected_bytes(kind)));
}

void BM_JcDecode(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::int64_t kind = state.range(1);
    std::vector<std::vector<std::uint8_t>> blocks;
    std::size_t largest = 0;
    for (const CorpusFile& f : corpus()) {
        // Compression happens here, outside the timed loop. Members not selected still get an
        // empty entry, which keeps blocks[i] lined up with corpus()[i].
        blocks.push_back(selected(f, kind) ? jc_compress(f.bytes.data(), f.bytes.size(), level)
                                           : std::vector<std::uint8_t>{});
        largest = std::max(largest, f.bytes.size());
    }
    // One buffer, large enough for the biggest member, serves every decode, so no output
    // allocation is timed.
    std::vector<std::uint8_t> out(largest);
    for (auto _ : state) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const std::vector<std::uint8_t>& bytes = corpus()[i].bytes;
            // This test has to come before the empty-block test: an unselected member also has an
            // empty block and would otherwise be timed as a copy.
            if (!selected(corpus()[i], kind)) {
                continue;
            }
            if (blocks[i].empty()) {
                std::memcpy(out.data(), bytes.data(), bytes.size());
            } else if (!jc_decompress(blocks[i].data(), blocks[i].size(), out.data(),
                                      bytes.size())) {
                // A failed decode reports the run as an error, so a wrong result does not pass as
                // a throughput figure.
                state.SkipWithError("decode failed");
            }
            // Makes the output count as used, so the compiler cannot drop the copy or the decode.
            benchmark::DoNotOptimize(out.data());
        }
    }
    label_kind(state, kind);
}

void BM_ZlibInflate(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::int64_t kind = state.range(1);
    std::vector<std::vector<std::uint8_t>> streams;
    std::size_t largest = 0;
    for (const CorpusFile& f : corpus()) {
        streams.push_back(selected(f, kind) ? zlib_deflate(f.bytes, level)
                                            : std::vector<std::uint8_t>{});
        largest = std::max(largest, f.bytes.size());
    }
    std::vector<std::uint8_t> out(largest);
    for (auto _ : state) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const std::vector<std::uint8_t>& bytes = corpus()[i].bytes;
            if (!selected(corpus()[i], kind)) {
                continue;
            }
            // zlib_deflate returns a stream even when it grows, so the copy case is found by size
            // here and not by an empty block. A stream exactly as long as the input is copied too,
            // which agrees with the cap in the size table.
            if (streams[i].size() >= bytes.size()) {
                std::memcpy(out.data(), bytes.data(), bytes.size());
            } else if (!zlib_inflate(streams[i], out.data(), bytes.size())) {
                state.SkipWithError("inflate failed");
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    label_kind(state, kind);
}

// Each call returns a fresh vector, so its allocation is part of the measured time, as it is in
// BM_ZlibDeflate.
void BM_JcEncode(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const CorpusFile& f : corpus()) {
            benchmark::DoNotOptimize(jc_compress(f.bytes.data(), f.bytes.size(), level));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus_bytes()));
}

// The timed work includes setting up and tearing down a z_stream for every member, since
// zlib_deflate keeps no state between calls.
void BM_ZlibDeflate(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const CorpusFile& f : corpus()) {
            benchmark::DoNotOptimize(zlib_deflate(f.bytes, level));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus_bytes()));
}

// Levels against every kind (-1: all, then picture, table, music).
BENCHMARK(BM_JcDecode)
    ->ArgsProduct({{0, 4, 8}, {-1}})
    ->ArgsProduct({{8},
                   {static_cast<int>(CorpusKind::Picture), static_cast<int>(CorpusKind::Table),
                    static_cast<int>(CorpusKind::Music)}})
    ->Unit(benchmark::kMillisecond);
// Successive ArgsProduct calls append runs: levels 6 and 9 over all members, then level 9 for
// three kinds, five runs in total.
BENCHMARK(BM_ZlibInflate)
    ->ArgsProduct({{6, 9}, {-1}})
    ->ArgsProduct({{9},
                   {static_cast<int>(CorpusKind::Picture), static_cast<int>(CorpusKind::Table),
                    static_cast<int>(CorpusKind::Music)}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JcEncode)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brisko

// A --corpus argument overrides the environment variable, and the "Data" directory is used only if
// both leave the source empty. The corpus must be in place before the table is printed and the
// benchmarks run.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string source;
    if (const char* env = std::getenv("BRISKO_CODEC_CORPUS")) {
        source = env;
    }
    // Starts at 1 to keep the program name. Arguments other than --corpus move down over the
    // removed ones, because ReportUnrecognizedArguments would reject --corpus: with "--corpus=X
    // --benchmark_filter=Jc", the filter moves to slot 1 and argc becomes 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--corpus=", 0) == 0) {
            source = arg.substr(9);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (source.empty()) {
        std::error_code error;
        // The error_code form does not throw. If the link cannot be resolved, `self` is empty and
        // the source becomes "Data" relative to the working directory.
        const fs::path self = fs::canonical("/proc/self/exe", error);
        source = (self.parent_path() / "Data").string();
    }
    if (source != "synthetic") {
        brisko::g_corpus = brisko::codec_corpus_load(source);
    }
    if (brisko::g_corpus.empty()) {
        if (source != "synthetic") {
            std::printf("no game data in %s: using the generated corpus\n", source.c_str());
        }
        // Set so that the corpus line below names what is really measured after a fallback.
        source = "synthetic";
        brisko::g_corpus = brisko::codec_corpus();
    }
    std::printf("corpus: %s (%zu files, %zu bytes)\n", source.c_str(), brisko::g_corpus.size(),
                brisko::corpus_bytes());
    // Printed before the benchmark library sees its arguments, so the table appears in full under
    // any filter, and even when an argument is then rejected.
    brisko::print_size_table();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
