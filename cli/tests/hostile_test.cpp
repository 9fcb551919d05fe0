// The oru program against files that are not what they seem and outputs that are not files:
// documents protected by a password, an ODT template, memory that runs out, names and texts that
// would act on a terminal, empty and missing names, devices and FIFOs as outputs, output names as
// long as the file system allows, and the leftovers of a killed write.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "cli/tests/documents.h"
#include "cli/tests/process.h"
#include "formats/wiring.h"
#include "odf/package.h"
#include "session/format.h"
#include "session/tests/compound_file_fixture.h"
#include "zip/zip.h"

namespace fs = std::filesystem;

namespace {

using namespace oru::cli::test;
using oru::session::Format;

class Hostile : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("oru-cli-hostile-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    Result oru(const std::vector<std::string>& args, const Env& env = {}) { return run(args, dir, env); }
    // The files of the folder but the captured output streams.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n != ".stdout" && n != ".stderr") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// An ODT package whose content.xml is encrypted, as the manifest says (the bytes are noise).
std::string encrypted_odt() {
    const std::string manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="1200">)"
        R"(<manifest:encryption-data manifest:checksum-type="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k" )"
        R"(manifest:checksum="AAAA"><manifest:algorithm manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" )"
        R"(manifest:initialisation-vector="AAAA"/><manifest:key-derivation manifest:key-derivation-name="PBKDF2" )"
        R"(manifest:key-size="32" manifest:iteration-count="100000" manifest:salt="AAAA"/></manifest:encryption-data>)"
        R"(</manifest:file-entry></manifest:manifest>)";
    oru::zip::EntryOptions stored;
    stored.level = 0;
    oru::zip::FileMap files;
    files.push_back(oru::zip::FileEntry::file("mimetype", oru::to_bytes("application/vnd.oasis.opendocument.text"), stored));
    files.push_back(oru::zip::FileEntry::file("content.xml", oru::to_bytes(std::string(1200, '\x9c'))));
    files.push_back(oru::zip::FileEntry::file("META-INF/manifest.xml", oru::to_bytes(manifest)));
    auto bytes = oru::zip::zipSync(files);
    return std::string(bytes.begin(), bytes.end());
}

// The report as an ODT template: the same package under the template's media type.
std::string odt_template() {
    oru::Bytes odt = report_odt();
    auto pkg = oru::odf::package::read(odt);
    pkg.mimetype = "application/vnd.oasis.opendocument.text-template";
    auto bytes = oru::odf::package::write(pkg);
    return std::string(bytes.begin(), bytes.end());
}

// A document protected by a password is said to be one, in both languages, by every command; a
// real old Word document keeps its own reason.
TEST_F(Hostile, DocumentsProtectedByAPassword) {
    spit(dir / "locked.docx", fakes::compound_file({u"EncryptionInfo", u"EncryptedPackage"}));
    spit(dir / "old.doc", fakes::compound_file({u"WordDocument", u"1Table"}));
    spit(dir / "locked.odt", encrypted_odt());
    const std::vector<std::string> locked = {"locked.docx", "locked.odt"};
    for (const auto& name : locked) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"info", name}, {"text", name}, {"convert", name, "out.md"}}) {
            auto r = oru(args);
            EXPECT_EQ(r.status, 1) << describe(r);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "oru: \u201c" + name + "\u201d is protected by a password: it cannot be opened here.\n") << args[0];
        }
        auto fr = oru({"text", "--lang", "fr", name});
        EXPECT_EQ(fr.err, "oru: \u00ab\u00a0" + name + "\u00a0\u00bb est prot\u00e9g\u00e9 par un mot de passe\u00a0: il ne peut pas "
                          "\u00eatre ouvert ici.\n");
        auto verbose = oru({"text", "-v", name});
        EXPECT_NE(verbose.err.find(name == "locked.docx" ? "(encrypted)" : "(odf/parse-error/encrypted)"), std::string::npos)
            << verbose.err;
    }
    EXPECT_FALSE(fs::exists(dir / "out.md"));
    auto old = oru({"text", "old.doc"});
    EXPECT_EQ(old.err, "oru: \u201cold.doc\u201d is an old Word document (.doc): save it as DOCX in Word first.\n");
}

// The corpus's own documents protected by a password, when the corpus is there.
TEST_F(Hostile, CorpusDocumentsProtectedByAPassword) {
    const char* corpus = std::getenv("ORU_CORPUS_DIR");
    std::vector<fs::path> found;
    for (const char* f : {"docx/encrypted-password-pass.docx", "odt/encrypted-password.odt"})
        if (corpus && fs::is_regular_file(fs::path(corpus) / f)) found.push_back(fs::path(corpus) / f);
    if (found.empty()) GTEST_SKIP() << "no corpus (ORU_CORPUS_DIR) with the encrypted documents";
    for (const auto& f : found) {
        auto en = oru({"info", f.string()});
        EXPECT_EQ(en.status, 1);
        EXPECT_EQ(en.err, "oru: \u201c" + f.string() + "\u201d is protected by a password: it cannot be opened here.\n");
        auto fr = oru({"info", "--lang=fr", f.string()});
        EXPECT_NE(fr.err.find("est prot\u00e9g\u00e9 par un mot de passe"), std::string::npos) << fr.err;
    }
}

TEST_F(Hostile, AnOdtTemplateIsNamedAsOne) {
    spit(dir / "letter.ott", odt_template());
    spit(dir / "letter.odt", odt_template());
    for (const char* name : {"letter.ott", "letter.odt"}) {
        auto r = oru({"text", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("oru: \u201c") + name + "\u201d is an ODT template: ORU Writer opens ODT documents, not templates.\n");
    }
    auto fr = oru({"info", "--lang", "fr", "letter.odt"});
    EXPECT_EQ(fr.err, "oru: \u00ab\u00a0letter.odt\u00a0\u00bb est un mod\u00e8le ODT\u00a0: ORU Writer ouvre les documents ODT, pas les mod\u00e8les.\n");
}

// Memory that runs out is said to be that, not damage, whatever step meets it: the whole file
// read, its decoding, the model. A child process with a small address space provokes it.
TEST_F(Hostile, RunningOutOfMemoryIsSaidAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
    std::string line = "word word word word word word word word word word\n";
    std::string big;
    big.reserve(8u << 20);
    while (big.size() < (8u << 20)) big += line;
    spit(dir / "big.txt", big);
    // The program and a small file fit in 32 MiB; the model of 8 MiB of text does not fit in 128.
    RunOptions limited;
    limited.memory_limit = 128u << 20;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"text", "big.txt"}, {"info", "big.txt"}, {"convert", "big.txt", "big.md"}}) {
        auto r = run(args, dir, limited);
        EXPECT_EQ(r.status, 1) << args[0] << describe(r).substr(0, 2000);
        EXPECT_EQ(r.err, "oru: \u201c" "big.txt\u201d could not be opened: there is not enough memory.\n") << args[0];
    }
    EXPECT_FALSE(fs::exists(dir / "big.md"));
    limited.env = {{"LANG", "fr_FR.UTF-8"}};
    auto fr = run({"info", "big.txt"}, dir, limited);
    EXPECT_EQ(fr.err, "oru: \u00ab\u00a0big.txt\u00a0\u00bb n\u2019a pas pu \u00eatre ouvert\u00a0: la m\u00e9moire disponible ne suffit pas.\n");
    // The same file without the limit opens: the failure was the memory's.
    auto whole = oru({"info", "big.txt"});
    EXPECT_EQ(whole.status, 0) << describe(whole);
}

// On a terminal the text of a document cannot drive it: controls are escaped; into a pipe or a
// file the text goes byte for byte. Markdown's character references carry the controls in.
TEST_F(Hostile, TextOnATerminalIsEscaped) {
    spit(dir / "t.md", "bell&#7; and &#27;[2J clear\ttab&#127;\n\nsecond\n");
    RunOptions tty;
    tty.terminal_out = true;
    auto shown = run({"text", "t.md"}, dir, tty);
    EXPECT_EQ(shown.status, 0) << describe(shown);
    EXPECT_EQ(shown.out, "bell\\x07 and \\x1B[2J clear\ttab\\x7F\nsecond\n");
    auto piped = oru({"text", "t.md"});
    EXPECT_EQ(piped.out, "bell\x07 and \x1b[2J clear\ttab\x7f\nsecond\n");
}

// Names given on the command line are quoted visibly in every message; an empty name is a usage
// error; a name with nothing behind it is said not to exist.
TEST_F(Hostile, NamesInMessages) {
    struct Row {
        std::string file, shown;
    } rows[] = {
        {"esc\x1b[31m.txt", "esc\\x1B[31m.txt"},
        {"bell\x07.txt", "bell\\x07.txt"},
        {"line\nfeed.txt", "line\\x0Afeed.txt"},
        {"evil\u202Etxt.docx", "evil\\u202Etxt.docx"},
    };
    for (const auto& r : rows) {
        auto missing = oru({"text", r.file});
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, "oru: \u201c" + r.shown + "\u201d does not exist.\n");
        spit(dir / r.file, std::string("\x01\x02\x00", 3));
        auto refused = oru({"convert", r.file, "out.txt"});
        EXPECT_EQ(refused.err, "oru: \u201c" + r.shown + "\u201d is not a DOCX or ODT document.\n");
    }
    auto fr = oru({"info", "--lang", "fr", "absent.odt"});
    EXPECT_EQ(fr.err, "oru: \u00ab\u00a0absent.odt\u00a0\u00bb n\u2019existe pas.\n");
    auto verbose = oru({"info", "-v", "absent.odt"});
    EXPECT_NE(verbose.err.find("does not exist. (io/not-found)"), std::string::npos) << verbose.err;

    spit(dir / "a.txt", "x\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"convert", "a.txt", ""}, {"convert", "", "b.txt"},
                                                 {"text", ""}, {"convert", "-o", "", "--to", "md", "a.txt"}}) {
        auto r = oru(args);
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "oru: a file or folder name cannot be empty");
        EXPECT_EQ(r.err.find('{'), std::string::npos) << r.err;
    }
}

// A style name of 20 MB is quoted cut short: the loss list stays one line of a sensible length.
TEST_F(Hostile, LongStyleNamesAreCutInTheLossList) {
    std::string long_name(2 * 1024 * 1024, 'N');
    std::string docx = report_in("docx");
    spit(dir / "in.docx", docx);
    // The report's heading style renamed: the Markdown copy cannot keep a style of that name.
    auto pkg = oru::zip::unzipSync(oru::as_bytes(docx), {});
    oru::zip::FileMap files;
    for (const auto& [name, data] : pkg.entries()) {
        std::string text(data.begin(), data.end());
        if (name == "word/styles.xml") {
            auto at = text.find("w:name w:val=\"heading 1\"");
            if (at == std::string::npos) at = text.find("w:name w:val=\"Heading 1\"");
            if (at == std::string::npos) GTEST_SKIP() << "the report has no heading style to rename";
            auto start = text.find('"', at) + 1, end = text.find('"', start);
            text.replace(start, end - start, long_name);
        }
        files.push_back(oru::zip::FileEntry::file(name, oru::to_bytes(text)));
    }
    auto renamed = oru::zip::zipSync(files);
    spit(dir / "styled.docx", std::string(renamed.begin(), renamed.end()));
    auto r = oru({"convert", "styled.docx", "out.txt"});
    EXPECT_EQ(r.status, 0) << describe(r).substr(0, 2000);
    EXPECT_LT(r.err.size(), 2000u) << r.err.substr(0, 2000);
    EXPECT_TRUE(reopens(dir, "out.txt"));
}

// Only a regular file or a new name is an output: a device or a FIFO is refused and stays.
TEST_F(Hostile, OutputsThatAreNotFiles) {
    spit(dir / "in.txt", "words\n");
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.txt");
    struct Row {
        std::string out;
        std::string shown;
    } rows[] = {{"pipe.txt", "pipe.txt"}, {"/dev/null", "/dev/null"}, {"folder.txt", "folder.txt"}};
    for (const auto& r : rows) {
        auto c = run({"convert", "--to", "txt", "in.txt", r.out}, dir);
        EXPECT_EQ(c.status, 1) << describe(c);
        EXPECT_EQ(c.err, "oru: \u201c" + r.shown + "\u201d is not a regular file: nothing was written to it.\n");
    }
    struct stat st;
    ASSERT_EQ(::lstat((dir / "pipe.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_directory(dir / "folder.txt"));
    EXPECT_EQ(files(), (std::vector<std::string>{"folder.txt", "in.txt", "pipe.txt"}));
    auto fr = run({"convert", "--lang", "fr", "in.txt", "pipe.txt"}, dir);
    EXPECT_EQ(fr.err, "oru: \u00ab\u00a0pipe.txt\u00a0\u00bb n\u2019est pas un fichier ordinaire\u00a0: rien n\u2019y a \u00e9t\u00e9 \u00e9crit.\n");
}

// Output names up to the longest the file system allows are written (the temporary file beside
// them has a short name of its own).
TEST_F(Hostile, LongOutputNames) {
    spit(dir / "in.txt", "words\n");
    for (std::size_t length : {234u, 250u, 255u}) {
        std::string name = std::string(length - 4, 'n') + ".txt";
        auto r = oru({"convert", "in.txt", name});
        EXPECT_EQ(r.status, 0) << length << describe(r);
        EXPECT_EQ(slurp(dir / name), "words\n");
        EXPECT_TRUE(reopens(dir, name));
    }
    auto too_long = oru({"convert", "in.txt", std::string(252, 'n') + ".txt"});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_EQ(files().size(), 4u);  // the input and the three outputs, nothing else
}

// A write killed before its rename leaves its temporary file; the next write into that folder
// removes it (its writer is gone), and leaves alone what is not such a leftover.
TEST_F(Hostile, LeftoversOfAKilledWriteAreRemoved) {
    pid_t child = ::fork();
    if (child == 0) {
        oru::write_file_atomically(dir / "out.txt", oru::as_bytes("never renamed"), oru::WriteStep::kill);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto left = files();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".oru." + std::to_string(child) + ".", 0), 0u) << left[0];
    // Not leftovers: a live writer's fresh file (this process), a name that only looks alike, a
    // link of the same shape.
    std::string mine = ".oru." + std::to_string(::getpid()) + ".0123abcd.tmp";
    spit(dir / mine, "in progress");
    spit(dir / ".oru.notes.tmp", "a user's file");
    fs::create_symlink("/etc/hostname", dir / (".oru.1.deadbeef.tmp"));

    spit(dir / "in.txt", "words\n");
    auto r = oru({"convert", "in.txt", "out.txt"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_TRUE(reopens(dir, "out.txt"));
    std::vector<std::string> kept{mine, ".oru.1.deadbeef.tmp", ".oru.notes.tmp", "in.txt", "out.txt"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(files(), kept);

    // An hour-old file of a process number still in use is stale too (the number was reused).
    struct timespec old[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    std::string reused = ".oru.1.0badf00d.tmp";  // process 1 always runs
    spit(dir / reused, "stale");
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / reused).c_str(), old, 0), 0);
    EXPECT_EQ(oru::remove_stale_temporaries(dir), 1);
    EXPECT_FALSE(fs::exists(dir / reused));
    EXPECT_TRUE(fs::exists(dir / mine));
}

}  // namespace
