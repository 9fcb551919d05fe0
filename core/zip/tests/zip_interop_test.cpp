// Peers: archives written by Info-ZIP zip and by Python's zipfile (stored and deflated, with and
// without data descriptors) read back byte for byte; our archives pass `unzip -t` and zipfile's
// own check. Each test prints a note and passes when a peer tool is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "deflate/tests/test_data.h"
#include "zip/zip.h"

namespace oru::zip {
namespace {

namespace fs = std::filesystem;

bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command quietly in a UTF-8 locale (so names with accents keep their bytes).
int run(const std::string& cmd) { return std::system(("(" + cmd + ") >/dev/null 2>&1").c_str()); }

// The system's own python3 starts much faster than a version-manager shim.
std::string pythonCommand() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// A name as read from an entry without flag bit 11: one character per byte.
std::string oneCharPerByte(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, ByteView b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class ZipInterop : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("oru-zip-interop-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "src");
        files_ = {{"document.xml", deflate::testing::markupText(300000)},
                  {"media/image.bin", deflate::testing::randomBytes(40000)},
                  {"empty.txt", {}},
                  {"notes/r\xC3\xA9sum\xC3\xA9.txt", to_bytes("accented name")}};
        for (const auto& [n, d] : files_) writeFile(dir_ / "src" / n, d);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Info-ZIP stores names as they are on disk without flag bit 11, so they read one character per byte.
    void expectAllFiles(const Unzipped& u, const std::string& label, bool rawNames = false) {
        for (const auto& [n, d] : files_) {
            const Bytes* got = u.find(rawNames ? oneCharPerByte(n) : n);
            ASSERT_NE(got, nullptr) << label << ": " << n;
            EXPECT_EQ(*got, d) << label << ": " << n;
        }
    }

    fs::path dir_;
    std::vector<std::pair<std::string, Bytes>> files_;
};

TEST_F(ZipInterop, InfoZipArchivesReadBack) {
    if (!haveTool("zip")) GTEST_SKIP() << "note: Info-ZIP zip not installed; skipped";
    for (const char* level : {"-0", "-1", "-6", "-9"}) {
        fs::path out = dir_ / (std::string("infozip") + level + ".zip");
        ASSERT_EQ(run("cd '" + (dir_ / "src").string() + "' && LC_ALL=C.UTF-8 zip -q -r -X " + level + " '" + out.string() + "' ."), 0);
        expectAllFiles(unzipSync(readFile(out)), level, true);
    }
    // Streamed from a pipe: zip writes data descriptors.
    fs::path piped = dir_ / "piped.zip";
    ASSERT_EQ(run("cd '" + (dir_ / "src").string() + "' && cat document.xml | zip -q - - > '" + piped.string() + "'"), 0);
    Unzipped u = unzipSync(readFile(piped));
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u.entries()[0].first, "-");
    EXPECT_EQ(u.entries()[0].second, files_[0].second);
}

// Writes <out>-<method>-<stream>.zip for stored and deflated entries, to a file and to an
// unseekable stream (which makes zipfile write data descriptors), in one run.
const char* kPythonWriter = R"(
import sys, zipfile, os
src, out = sys.argv[1], sys.argv[2]
class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()
for method in (0, 8):
    for stream in (0, 1):
        f = open('%s-%d-%d.zip' % (out, method, stream), 'wb')
        target = Unseekable(f) if stream else f
        with zipfile.ZipFile(target, 'w', compression=method) as z:
            for root, dirs, files in os.walk(src):
                for n in sorted(files):
                    p = os.path.join(root, n)
                    z.write(p, os.path.relpath(p, src))
        f.close()
)";

TEST_F(ZipInterop, PythonArchivesReadBack) {
    if (!haveTool("python3")) GTEST_SKIP() << "note: python3 not installed; skipped";
    fs::path script = dir_ / "writer.py";
    writeFile(script, as_bytes(kPythonWriter));
    ASSERT_EQ(run(pythonCommand() + " '" + script.string() + "' '" + (dir_ / "src").string() + "' '" + (dir_ / "py").string() + "'"), 0);
    for (int method : {0, 8})
        for (int stream : {0, 1}) {
            std::string label = "python method " + std::to_string(method) + " stream " + std::to_string(stream);
            Bytes z = readFile(dir_ / ("py-" + std::to_string(method) + "-" + std::to_string(stream) + ".zip"));
            if (stream) {
                // Entries carry data descriptors (flag bit 3) in this form.
                ASSERT_GE(z.size(), 8u);
                EXPECT_EQ(z[6] & 8, 8) << "expected a data descriptor";
            }
            expectAllFiles(unzipSync(z), label);
        }
}

TEST_F(ZipInterop, PeersAcceptOurArchives) {
    bool unzip = haveTool("unzip"), python = haveTool("python3");
    if (!unzip && !python) GTEST_SKIP() << "note: neither unzip nor python3 installed; skipped";
    FileMap map;
    for (const auto& [n, d] : files_) map.push_back(FileEntry::file(n, d));
    map.push_back(FileEntry::folder("folder", {FileEntry::file("inner.txt", to_bytes("inner"))}));
    std::vector<std::pair<std::string, Bytes>> archives;
    for (int level : {0, 1, 6, 9}) {
        EntryOptions o;
        o.level = level;
        o.comment = "entry comment";
        archives.push_back({"ours-" + std::to_string(level) + ".zip", zipSync(map, o)});
    }
    Bytes streamed;
    ZipStream zs([&](ByteView b, bool) { streamed.insert(streamed.end(), b.begin(), b.end()); });
    for (const auto& [n, d] : files_) {
        ZipEntryWriter w = zs.openEntry(n);
        w.push(d, true);
    }
    zs.add("whole.txt", to_bytes("whole"));
    zs.finalize();
    archives.push_back({"ours-stream.zip", streamed});

    const char* check = R"(
import sys, zipfile
bad = []
for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None or z.read('notes/r\u00e9sum\u00e9.txt') != b'accented name':
            bad.append(path)
        for i in z.infolist():
            z.read(i)
sys.exit(1 if bad else 0)
)";
    fs::path script = dir_ / "check.py";
    writeFile(script, as_bytes(check));
    std::string all;
    for (const auto& [name, bytes] : archives) {
        fs::path p = dir_ / name;
        writeFile(p, bytes);
        all += " '";
        all += p.string();
        all += "'";
        if (unzip) {
            EXPECT_EQ(run("unzip -tq '" + p.string() + "'"), 0) << name;
        }
    }
    if (python) {
        EXPECT_EQ(run(pythonCommand() + " '" + script.string() + "'" + all), 0) << "zipfile refused one of our archives";
    }
    if (unzip) {
        // unzip extracts every file byte for byte. (Debian's unzip passes names of archives made on
        // host system 0 through its OEM code page even with flag bit 11, so only ASCII names are
        // compared on disk; zipfile checks the accented one above.)
        for (const char* name : {"ours-6.zip", "ours-0.zip"}) {
            fs::path x = dir_ / (std::string("x-") + name);
            ASSERT_EQ(run("LC_ALL=C.UTF-8 unzip -q '" + (dir_ / name).string() + "' -d '" + x.string() + "'"), 0) << name;
            for (const auto& [n, d] : files_) {
                if (oneCharPerByte(n) == n) {
                    EXPECT_EQ(readFile(x / n), d) << name << " " << n;
                }
            }
        }
    }
}

}  // namespace
}  // namespace oru::zip
