// Read and write throughput of the DOCX tree on the largest corpus document, and the ratio of
// LibreOffice's whole-process docx->odt conversion time to ours (`oru convert`, whole process too).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "docx/reader.h"
#include "docx/writer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    fs::path file = argc > 1 ? fs::path(argv[1]) : fs::path(ORU_CORPUS_DIR) / "docx" / "large-rich-tables-3mb.docx";
    if (!fs::exists(file)) {
        std::printf("note: %s is absent; bench_docx skipped\n", file.string().c_str());
        return 0;
    }
    std::ifstream in(file, std::ios::binary);
    oru::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double mb = double(bytes.size()) / 1e6;
    const int rounds = 7;
    std::vector<double> reads, writes;
    std::size_t sink = 0;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        oru::docx::ReadResult r = oru::docx::read(bytes, oru::docx::adapterReadOptions());
        reads.push_back(seconds_since(t0));
        auto t1 = Clock::now();
        oru::Bytes out = oru::docx::write(r.document, oru::docx::optionsFromRead(r));
        writes.push_back(seconds_since(t1));
        sink += out.size();
    }
    // The archive alone: the same parts zipped by the package layer, which the write includes.
    std::vector<double> zips;
    {
        oru::docx::ReadResult r = oru::docx::read(bytes, oru::docx::adapterReadOptions());
        for (int i = 0; i < 3; ++i) {
            auto t0 = Clock::now();
            sink += oru::opc::write(r.package).size();
            zips.push_back(seconds_since(t0));
        }
    }
    double tr = median(reads), tw = median(writes);
    std::printf("docx %s: %.2f MB package, %d rounds\n", file.filename().string().c_str(), mb, rounds);
    std::printf("  read   %8.1f MB/s  (%.3f s)\n  write  %8.1f MB/s  (%.3f s)\n  (checksum %zu)\n", mb / tr, tr, mb / tw, tw, sink);
    std::printf("  of which the package's zip of the same parts: %.3f s\n", median(zips));

    // LibreOffice, whole process, with a private profile so that no user setting or lock interferes.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        std::printf("budget docx-roundtrip ratio=0 target=20 short (no peer: soffice is not installed)\n");
        return 1;
    }
    fs::path work = fs::temp_directory_path() / ("oru-bench-docx-" + std::to_string(::getpid()));
    fs::create_directories(work);

    // Ours: the command line's docx -> odt conversion, whole process, best of three.
    std::string ours_cmd = std::string("'") + ORU_CLI + "' convert '" + file.string() + "' '" + (work / "ours.odt").string() +
                           "' >/dev/null 2>&1";
    double ours = 1e300;
    for (int i = 0; i < 3; ++i) {
        auto t0 = Clock::now();
        int rc = std::system(ours_cmd.c_str());
        if (rc != 0) {
            std::printf("budget docx-roundtrip ratio=0 target=20 short (oru convert failed with status %d)\n", rc);
            return 1;
        }
        ours = std::min(ours, seconds_since(t0));
    }
    std::printf("  oru convert docx->odt  %.3f s (best of 3)\n", ours);
    std::string cmd = "timeout 600 soffice --headless --norestore -env:UserInstallation=file://" + (work / "profile").string() +
                      " --convert-to odt --outdir '" + (work / "out").string() + "' '" + file.string() + "' >/dev/null 2>&1";
    // The first run creates the profile; the second is timed.
    (void)std::system(cmd.c_str());
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    double lo = seconds_since(t0);
    std::error_code ec;
    fs::remove_all(work, ec);
    if (rc != 0) {
        std::printf("budget docx-roundtrip ratio=0 target=20 short (the peer failed with status %d)\n", rc);
        return 1;
    }
    double ratio = lo / ours;
    std::printf("  LibreOffice docx->odt  %.3f s\n", lo);
    std::printf("budget docx-roundtrip ratio=%.2f target=20 %s\n", ratio, ratio >= 20 ? "ok" : "short");
    return 0;
}
