// Open then save of the largest corpus .odt: our read (with the document adapter's options) and
// write, against the office suite converting the same file odt -> odt headless (start-up included:
// that is what a user of the command line waits for). Our time is the median of several rounds;
// the suite's is the faster of two runs with a private profile (the first one builds it).
//
//   bench_odt [rounds]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "odt/odt.h"

// Handed to posix_spawnp so the child gets this process's environment, including the PATH used to
// find `timeout` and the suite.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The biggest file in the corpus's odt folder, by byte size, whose name does not start with
// "damaged-" or "encrypted-". Returns nullopt when the folder is missing or no file qualifies.
// Size starts at 0 and must be beaten strictly, so an empty file is never picked, and on equal
// sizes the first one the directory listing yields wins.
std::optional<fs::path> largestOdt() {
    fs::path dir = fs::path(ORU_CORPUS_DIR) / "odt";
    if (!fs::is_directory(dir)) return std::nullopt;
    std::optional<fs::path> best;
    std::uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // rfind(prefix, 0) == 0 is a starts-with test: it only looks for a match at position 0.
        if (e.path().extension() != ".odt" || name.rfind("damaged-", 0) == 0 || name.rfind("encrypted-", 0) == 0) continue;
        if (e.file_size() > size) {
            size = e.file_size();
            best = e.path();
        }
    }
    return best;
}

// Walks PATH one colon-separated entry at a time, with "/usr/bin:/bin" when PATH is unset. It
// returns the first entry holding an executable soffice. An empty entry (j == i) is skipped, not
// read as the current folder. For "/a::/b" it checks /a/soffice, skips the gap, then checks
// /b/soffice. The loop runs while i <= size so the entry after the last colon is still tried.
std::optional<fs::path> findSoffice() {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    for (std::size_t i = 0; i <= p.size();) {
        std::size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        fs::path c = fs::path(p.substr(i, j - i)) / "soffice";
        if (j > i && ::access(c.c_str(), X_OK) == 0) return c;
        i = j + 1;
    }
    return std::nullopt;
}

// Runs the command under `timeout` with a 300 s limit, plus a kill 10 s later if it lingers.
// Output is not redirected, so the suite's messages reach this terminal. Returns the exit status,
// or -1 when the spawn or wait fails or the child ends by a signal.
int run(std::vector<std::string> args) {
    args.insert(args.begin(), {"timeout", "--kill-after=10", "300"});
    std::vector<char*> argv;
    // data() on a non-const string gives the char* that argv needs. The strings live in args,
    // which outlives the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "timeout", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    // At least one round, so the medians below always have an element; a non-numeric argument
    // gives atoi 0 and so 1 round.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    auto file = largestOdt();
    if (!file) {
        std::printf("bench_odt: no corpus at %s; nothing measured\n", ORU_CORPUS_DIR);
        return 0;
    }
    std::ifstream in(*file, std::ios::binary);
    oru::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<double> readTimes, writeTimes, totals;
    std::size_t outSize = 0;
    // Every round times a full read and write of the same bytes. The read and write parts are kept
    // apart from their sum, and each of the three gets its own median.
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        oru::odt::OdtDocument doc = oru::odt::read(bytes, oru::odt::ReadOptions::forAdapter());
        auto t1 = Clock::now();
        oru::odt::WriteOptions wo;
        wo.keepVersion = true;
        oru::Bytes out = oru::odt::write(doc, wo);
        auto t2 = Clock::now();
        outSize = out.size();
        readTimes.push_back(seconds(t0, t1));
        writeTimes.push_back(seconds(t1, t2));
        totals.push_back(seconds(t0, t2));
    }
    // The element at index size/2 after sorting; for an even count this is the upper of the two
    // middle values (4 values give index 2).
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double ours = median(totals);
    std::printf("odt %s: %zu bytes in, %zu out; read %.3f s, write %.3f s, open+save %.3f s (median of %d)\n",
                file->filename().c_str(), bytes.size(), outSize, median(readTimes), median(writeTimes), ours, rounds);

    auto soffice = findSoffice();
    if (!soffice) {
        std::printf("budget odt-roundtrip ratio=0 target=20 short (no peer: soffice is not installed)\n");
        return 1;
    }
    fs::path work = fs::temp_directory_path() / ("oru-bench-odt-" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::string profile = "-env:UserInstallation=file://" + (work / "profile").string();
    // A sentinel that any real run beats, so the min below keeps the faster run.
    double peer = 1e300;
    // Two runs with the same private profile: the first also has to build it. Taking the minimum
    // lets the second, profile-ready run count.
    for (int r = 0; r < 2; ++r) {
        auto t0 = Clock::now();
        int rc = run({soffice->string(), profile, "--headless", "--norestore", "--convert-to", "odt", "--outdir",
                      (work / "out").string(), file->string()});
        auto t1 = Clock::now();
        if (rc != 0) {
            std::printf("budget odt-roundtrip ratio=0 target=20 short (the peer failed with exit %d)\n", rc);
            fs::remove_all(work);
            return 1;
        }
        peer = std::min(peer, seconds(t0, t1));
    }
    fs::remove_all(work);
    // Higher is better. For example, a 3.0 s suite run against 0.1 s for ours gives 30.0, which
    // meets the target of 20.
    double ratio = peer / ours;
    std::printf("office suite odt -> odt: %.3f s (faster of 2)\n", peer);
    std::printf("budget odt-roundtrip ratio=%.1f target=20 %s\n", ratio, ratio >= 20 ? "ok" : "short");
    return 0;
}
