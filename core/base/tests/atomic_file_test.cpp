/*
 * Tests write_file_atomically and read_file against real files, each test in its own temporary
 * folder. The cases cover replaced content and kept permissions, a failure injected at each write
 * step, a symlink target, a missing parent folder, and read_file's error codes for oversize,
 * non-regular and absent paths. Counting the folder's entries shows that no temporary file is left
 * behind.
 */
#include "base/atomic_file.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "base/error.h"

namespace fs = std::filesystem;
using oru::WriteStep;

namespace {

// The folder name joins the process id and the running test's name, so different tests and
// concurrent runs never share a folder; the destructor removes the folder with its contents.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("oru-atomic-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AtomicWrite, ReplacesContentAndKeepsPermissions) {
    TempDir d;
    fs::path f = d.path / "doc.txt";
    std::ofstream(f) << "old";
    // Owner read and write only, so the check below shows the new file took over these permissions
    // rather than getting defaults.
    fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
    oru::write_file_atomically(f, oru::as_bytes("new contents"));
    EXPECT_EQ(slurp(f), "new contents");
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Exactly one entry means the temporary file was renamed over the target, not left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);
}

// Whatever step fails, the old file is whole and no temporary file is left beside it.
TEST(AtomicWrite, FailureAtAnyStepLeavesTheOldFileWhole) {
    // The third argument makes the write fail at that step; each iteration starts with a fresh
    // folder and file.
    for (WriteStep step : {WriteStep::create_temp, WriteStep::write, WriteStep::sync, WriteStep::rename}) {
        TempDir d;
        fs::path f = d.path / "report.docx";
        std::ofstream(f) << "the good file";
        try {
            oru::write_file_atomically(f, oru::as_bytes("half"), step);
            ADD_FAILURE() << "no error at step " << static_cast<int>(step);
        } catch (const oru::Error& e) {
            EXPECT_EQ(e.code(), "io/write-failed");
            EXPECT_NE(std::string(e.what()).find("report.docx"), std::string::npos);
        }
        EXPECT_EQ(slurp(f), "the good file") << static_cast<int>(step);
        EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1)
            << "temporary file left at step " << static_cast<int>(step);
    }
}

TEST(AtomicWrite, ReplacesASymlinkInsteadOfWritingThroughIt) {
    TempDir d;
    fs::path elsewhere = d.path / "elsewhere.txt";
    std::ofstream(elsewhere) << "not yours";
    fs::path link = d.path / "out.txt";
    // The link points at a file the write must leave alone; afterwards out.txt is a regular file
    // holding the new bytes.
    fs::create_symlink(elsewhere, link);
    oru::write_file_atomically(link, oru::as_bytes("mine"));
    EXPECT_EQ(slurp(elsewhere), "not yours");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(slurp(link), "mine");
}

TEST(AtomicWrite, MissingFolderIsAnError) {
    TempDir d;
    EXPECT_THROW(oru::write_file_atomically(d.path / "no" / "x.txt", oru::as_bytes("x")), oru::Error);
    // A failed write must not create the missing parent folder.
    EXPECT_FALSE(fs::exists(d.path / "no"));
}

TEST(ReadFile, RefusesOversizeAndNonRegularFiles) {
    TempDir d;
    fs::path f = d.path / "big.txt";
    std::ofstream(f) << std::string(100, 'x');
    // A file exactly at the limit is read whole; the first case below lowers the limit by one byte
    // and expects io/too-large.
    EXPECT_EQ(oru::read_file(f, 100).size(), 100u);
    struct Case { fs::path path; std::uintmax_t max; const char* code; };
    // A folder and a device both count as not a file, while a path below a regular file counts as
    // not found, like an absent one.
    for (const Case& c : {Case{f, 99, "io/too-large"}, Case{d.path, 1000, "io/not-a-file"},
                          Case{"/dev/zero", 1000, "io/not-a-file"}, Case{d.path / "absent", 10, "io/not-found"},
                          Case{f / "below", 10, "io/not-found"}}) {
        try {
            oru::read_file(c.path, c.max);
            ADD_FAILURE() << c.path;
        } catch (const oru::Error& e) {
            EXPECT_EQ(e.code(), c.code) << c.path;
        }
    }
}

}  // namespace
