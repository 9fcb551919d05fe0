// Written packages as the office suite sees them: a handful of corpus files are read and written
// by us, then converted headless to PDF (it must open them) and to plain text (it must find the
// same text as in the originals). Skipped with a note when soffice is not installed.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "odt/odt.h"

// Handed to posix_spawnp so that the child gets this process's environment, including the PATH it
// searches for timeout and that timeout searches for soffice.
extern char** environ;

using namespace oru;
namespace fs = std::filesystem;

namespace {

// The first executable soffice in a directory of PATH, split at each ':'. An unset PATH falls back
// to "/usr/bin:/bin". The loop runs while i <= size so the entry after the last colon is tried
// too, and j > i skips empty entries, which would otherwise test a bare relative "soffice". For
// "/a:/b": i=0, j=2 tries "/a/soffice"; i=3, j=npos becomes 5 and tries "/b/soffice"; i=6 then
// ends the loop.
std::optional<fs::path> findSoffice() {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    for (std::size_t i = 0; i <= p.size();) {
        std::size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        fs::path candidate = fs::path(p.substr(i, j - i)) / "soffice";
        if (j > i && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        i = j + 1;
    }
    return std::nullopt;
}

// Runs a program with its arguments (no shell) under a time limit; its exit status, -1 on failure.
int run(const std::vector<std::string>& args) {
    // timeout stops the program after 180 seconds and kills it 10 seconds later if it is still
    // running; a stopped run exits nonzero, so the conversion's ASSERT_EQ against 0 fails instead
    // of hanging the test.
    std::vector<std::string> full{"timeout", "--kill-after=10", "180"};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv needs mutable char pointers; they point into full, which lives until waitpid has
    // returned.
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "timeout", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal has no exit status and is reported as -1, like a failed spawn or
    // wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The whole file as bytes; a missing or unreadable file gives an empty string, which the checks
// below then report.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(OdtOffice, WrittenPackagesOpenAndKeepTheirText) {
    auto soffice = findSoffice();
    if (!soffice) GTEST_SKIP() << "soffice is not installed (scripts/deps.sh office): office check skipped";
    const char* corpus = std::getenv("ORU_CORPUS_DIR");
    if (!corpus || !fs::is_directory(fs::path(corpus) / "odt")) GTEST_SKIP() << "no corpus (ORU_CORPUS_DIR)";

    const char* names[] = {"libreoffice-25-headings-lists.odt", "table-spans-header.odt", "notes-comments.odt",
                           "tracked-changes.odt", "staroffice8-lists-images.odt", "textbox-table-in-frame.odt"};
    // The process id keeps concurrent runs apart; remove_all clears anything left by an earlier
    // run that had the same id.
    fs::path work = fs::temp_directory_path() / ("oru-odt-office-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "src");
    fs::create_directories(work / "ours");
    std::vector<std::string> srcFiles, ourFiles;
    for (const char* name : names) {
        fs::path in = fs::path(corpus) / "odt" / name;
        std::string bytes = slurp(in);
        ASSERT_FALSE(bytes.empty()) << name;
        odt::WriteOptions wo;
        wo.keepVersion = true;
        // Read with the adapter options and written with keepVersion, so the office suite gets the
        // source's version back.
        Bytes out = odt::write(odt::read(to_bytes(bytes), odt::ReadOptions::forAdapter()), wo);
        fs::copy_file(in, work / "src" / name);
        std::ofstream(work / "ours" / name, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                                    static_cast<std::streamsize>(out.size()));
        srcFiles.push_back((work / "src" / name).string());
        ourFiles.push_back((work / "ours" / name).string());
    }
    // A document made from nothing (no source package: empty side parts, version 1.4).
    {
        Bytes fresh = odt::write(odt::fromText({"First line", "Second  line"}));
        std::ofstream(work / "ours" / "fresh.odt", std::ios::binary).write(reinterpret_cast<const char*>(fresh.data()),
                                                                         static_cast<std::streamsize>(fresh.size()));
        ourFiles.push_back((work / "ours" / "fresh.odt").string());
    }
    // A private profile, so that the check neither uses nor disturbs a user's.
    std::string profile = "-env:UserInstallation=file://" + (work / "profile").string();
    // One soffice call converts all files into outdir, naming each output after the input's stem
    // with the new extension; the lookups below depend on that naming.
    auto convert = [&](const std::string& to, const fs::path& outdir, const std::vector<std::string>& files) {
        std::vector<std::string> args{soffice->string(), profile, "--headless", "--norestore", "--convert-to", to,
                                      "--outdir", outdir.string()};
        args.insert(args.end(), files.begin(), files.end());
        return run(args);
    };
    ASSERT_EQ(convert("pdf", work / "pdf", ourFiles), 0);
    // The originals go through the same text export, so the comparison is between two readings by
    // the suite, not against a stored expectation.
    ASSERT_EQ(convert("txt:Text (encoded):UTF8", work / "src-txt", srcFiles), 0);
    ASSERT_EQ(convert("txt:Text (encoded):UTF8", work / "ours-txt", ourFiles), 0);
    for (const char* name : names) {
        std::string stem = fs::path(name).stem().string();
        fs::path pdf = work / "pdf" / (stem + ".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << name << " was not converted";
        // A converted file that is not a PDF fails here even when soffice exited with 0.
        EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-") << name;
        std::string a = slurp(work / "src-txt" / (stem + ".txt"));
        std::string b = slurp(work / "ours-txt" / (stem + ".txt"));
        EXPECT_FALSE(b.empty()) << name;
        EXPECT_EQ(a, b) << name << ": the office suite reads other text from our file";
    }
    EXPECT_EQ(slurp(work / "pdf" / "fresh.pdf").substr(0, 5), "%PDF-");
    std::string fresh = slurp(work / "ours-txt" / "fresh.txt");
    EXPECT_NE(fresh.find("First line"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("Second  line"), std::string::npos) << fresh;
    // A failed ASSERT returns before this line, so the work directory is only removed after a run
    // whose assertions all held.
    fs::remove_all(work);
}
