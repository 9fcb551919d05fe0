// Deflate, inflate and CRC-32 speed against zlib (and libdeflate for a CPU-specific CRC path),
// measured in the same run on the same mixed data: document-like markup with stretches of binary.
// Prints one `budget <name> ratio=<x> target=<y> ok|short` line per budget.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "deflate/deflate.h"
#include "deflate/tests/test_data.h"
#include "zip/crc32.h"
#include "zip/zip.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#if ORU_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

using oru::Bytes;
using oru::ByteView;

// Best of several timed rounds, in seconds per run of f.
double bestTime(const std::function<void()>& f, int rounds = 7) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
}

Bytes zlibDeflate(ByteView in, int level) {
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, in.size()));
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    ::deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

void zlibInflate(ByteView in, Bytes& out) {
    z_stream s{};
    inflateInit2(&s, -15);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    ::inflate(&s, Z_FINISH);
    inflateEnd(&s);
}

// Realistic data: every part of the test corpus's Word and OpenDocument files (XML and pictures),
// repeated to about 8 MB. Without the corpus, generated markup with stretches of random bytes.
Bytes benchData() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("ORU_CORPUS_DIR");
    fs::path dir = env ? fs::path(env) : fs::path(ORU_DEFAULT_CORPUS_DIR);
    Bytes all;
    for (const char* sub : {"docx", "odt"}) {
        if (!fs::is_directory(dir / sub)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir / sub)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            Bytes z((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            try {
                oru::zip::Unzipped parts = oru::zip::unzipSync(z);
                for (const auto& [name, data] : parts.entries()) all.insert(all.end(), data.begin(), data.end());
            } catch (const std::exception&) {
                // damaged samples are part of the corpus; skip them
            }
        }
    }
    if (all.size() < (1 << 20)) {
        std::printf("note: corpus not found under %s; using generated data\n", dir.c_str());
        return oru::deflate::testing::mixed(8 << 20);
    }
    std::printf("data: %zu bytes of corpus document parts, repeated to 8 MB\n", all.size());
    Bytes out;
    while (out.size() < (8u << 20)) out.insert(out.end(), all.begin(), all.end());
    out.resize(8u << 20);
    return out;
}

void budget(const char* name, double ratio, double target, bool higherIsBetter = true) {
    bool ok = higherIsBetter ? ratio >= target : ratio <= target;
    std::printf("budget %s ratio=%.3f target=%.2f %s\n", name, ratio, target, ok ? "ok" : "short");
}

}  // namespace

int main() {
    const Bytes data = benchData();
    const double mb = static_cast<double>(data.size()) / 1e6;

    // Deflate level 6.
    Bytes ours, theirs;
    double tOurs = bestTime([&] { ours = oru::deflate::deflateSync(data); }, 3);
    double tZlib = bestTime([&] { theirs = zlibDeflate(data, 6); }, 3);
    std::printf("deflate -6: ours %.1f MB/s %zu bytes, zlib %.1f MB/s %zu bytes\n", mb / tOurs, ours.size(), mb / tZlib,
                theirs.size());
    budget("deflate_l6_speed_vs_zlib", tZlib / tOurs, 1.0);
    budget("deflate_l6_size_vs_zlib", static_cast<double>(ours.size()) / static_cast<double>(theirs.size()), 1.02,
           false);

    // Inflate of zlib's level-6 stream.
    Bytes out(data.size());
    double tInf = bestTime([&] { oru::deflate::inflateSync(theirs, out); });
    bool same = out == data;
    double tZInf = bestTime([&] { zlibInflate(theirs, out); });
    std::printf("inflate: ours %.1f MB/s, zlib %.1f MB/s%s\n", mb / tInf, mb / tZInf, same ? "" : " (MISMATCH)");
    budget("inflate_speed_vs_zlib", same ? tZInf / tInf : 0.0, 1.5);

    // CRC-32: the portable table method, and the CPU-specific path when there is one.
    volatile std::uint32_t sink = 0;
    double tCrcTable = bestTime([&] { sink = oru::zip::crc32Table(data); }, 15);
    double tCrcZlib = bestTime([&] { sink = static_cast<std::uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size()))); }, 15);
    std::printf("crc32: table %.0f MB/s, zlib %.0f MB/s\n", mb / tCrcTable, mb / tCrcZlib);
    budget("crc32_table_vs_zlib", tCrcZlib / tCrcTable, 0.6);
#if ORU_HAVE_LIBDEFLATE
    if (oru::zip::crc32HasFastPath()) {
        double tCrcFast = bestTime([&] { sink = oru::zip::crc32(data); }, 15);
        double tLd = bestTime([&] { sink = libdeflate_crc32(0, data.data(), data.size()); }, 15);
        std::printf("crc32: fast path %.0f MB/s, libdeflate %.0f MB/s\n", mb / tCrcFast, mb / tLd);
        budget("crc32_fast_vs_libdeflate", tLd / tCrcFast, 0.8);
    }
#endif
    (void)sink;
    return 0;
}
