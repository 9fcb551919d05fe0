// The oru program run as a process over files the tests write: conversions, their losses and
// --strict, batches, usage errors, unreadable files, languages, and info and text agreeing with the
// model's own figures. The shared corpus goes through `oru text` when it is present.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/utf.h"
#include "cli/tests/process.h"
#include "formats/blank.h"
#include "formats/figures.h"
#include "formats/wiring.h"
#include "session/format.h"
#include "text/codec.h"

namespace fs = std::filesystem;

namespace {

using oru::cli::test::describe;
using oru::cli::test::reopens;
using oru::cli::test::Env;
using oru::cli::test::Result;
using oru::cli::test::run;
using oru::cli::test::slurp;
using oru::cli::test::spit;

class Oru : public ::testing::Test {
protected:
    // Each test gets its own folder, named from the process id and the test's name, so tests
    // running at the same time in several processes never share files; the name is taken when the
    // fixture is made, which gtest does once per test.
    fs::path dir = fs::temp_directory_path() /
                   ("oru-cli-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // A folder left by an earlier run whose process had the same id is cleared first, so no
        // old file can change what a test sees.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs the program in this test's folder with no terminal, so relative names in `args` resolve
    // inside `dir`.
    Result oru(const std::vector<std::string>& args, const Env& env = {}) { return run(args, dir, env); }
};

// Encodes into bytes and copies them into a std::string, the form spit writes and slurp returns,
// so results compare byte for byte.
std::string encoded(std::u16string_view text, oru::text::Encoding e, oru::text::Eol eol) {
    auto bytes = oru::text::encode(text, {e, eol}).bytes;
    return std::string(bytes.begin(), bytes.end());
}

using oru::text::Encoding;
using oru::text::Eol;

// Five encodings times three line endings: fifteen files in each of the loops that follow.
const Encoding kEncodings[] = {Encoding::utf8, Encoding::utf8_bom, Encoding::utf16le, Encoding::utf16be, Encoding::windows1252};
const Eol kEols[] = {Eol::lf, Eol::crlf, Eol::cr};

// Text with letters outside ASCII (all of them in Windows-1252), tabs and an empty line.
const std::u16string kText = u"Première ligne\n\tdeuxième\tligne — fin\n\nquatre « mots » ici\n";

// Every encoding and end of line, in one batch (the same conversion as a single one, file by file).
TEST_F(Oru, TextConvertedToTextComesBackByteForByte) {
    // All fifteen files go to one command, so the batch path (-o with --to) is what is checked;
    // each output keeps its input's name inside out/.
    std::vector<std::string> args{"convert", "-o", "out", "--to", "txt"};
    std::map<std::string, std::string> files;
    for (Encoding e : kEncodings)
        for (Eol eol : kEols) {
            // The name joins the encoding's name and the line ending's enum value as an integer,
            // so all fifteen names differ and the loop fixes which one is called utf-8-1.txt
            // below.
            std::string name = std::string(oru::text::encoding_name(e)) + "-" + std::to_string(static_cast<int>(eol)) + ".txt";
            files[name] = encoded(kText, e, eol);
            spit(dir / name, files[name]);
            args.push_back(name);
        }
    // ASSERT stops the test here on a bad status, before the per-file reads, which would fail
    // confusingly on missing outputs.
    auto r = oru(args);
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(slurp(dir / "out" / name), bytes) << name;
        EXPECT_TRUE(reopens(dir, fs::path("out") / name));
    }
}

// Both info and text agree with the model read in this process from the same bytes.
TEST_F(Oru, InfoAndTextAgreeWithTheModel) {
    // The expected output is built in this process from the same decode, read and figures calls,
    // so the process and the model are held to the same numbers rather than to hand-written ones.
    auto formats = oru::formats::builtin_formats();
    auto blank = oru::formats::default_blank();
    std::vector<std::string> info_args{"info"}, text_args{"text"};
    std::string expected_info, expected_text;
    for (Encoding e : kEncodings)
        for (Eol eol : kEols) {
            std::string name = std::string(oru::text::encoding_name(e)) + "-" + std::to_string(static_cast<int>(eol)) + ".txt";
            std::string file = encoded(kText, e, eol);
            spit(dir / name, file);
            auto decoded = formats.decode_text(oru::as_bytes(file));
            ASSERT_TRUE(decoded);
            // The encoding is detected from the bytes alone, without the file name, and must match
            // the one used to write them.
            EXPECT_EQ(decoded->file.encoding, oru::text::encoding_name(e));
            auto doc = oru::formats::model_of(formats.read_text(decoded->text, blank));
            auto f = oru::formats::figures(*doc);
            std::string eol_name = eol == Eol::lf ? "LF" : eol == Eol::crlf ? "CRLF" : "CR";
            // With several files each block of info is separated from the next by one empty line,
            // and none comes before the first.
            if (!expected_info.empty()) expected_info += "\n";
            expected_info += "File: " + name + "\nFormat: text\nEncoding: " + decoded->file.encoding + "\nLine ending: " +
                             eol_name + "\nParagraphs: " + std::to_string(f.paragraphs) + "\nTables: 0\nPictures: 0\nWords: " +
                             std::to_string(f.words) +
                             "\nKept as it is, not editable here\n  Nothing: everything in this document can be edited here.\n";
            for (const auto& l : oru::formats::paragraph_lines(*doc)) expected_text += l + "\n";
            info_args.push_back(name);
            text_args.push_back(name);
        }
    auto info = oru(info_args);
    ASSERT_EQ(info.status, 0) << describe(info);
    EXPECT_EQ(info.out, expected_info);
    auto text = oru(text_args);
    ASSERT_EQ(text.status, 0) << describe(text);
    EXPECT_EQ(text.out, expected_text);

    // The figures themselves, counted by hand; one file alone has no name line.
    auto one = oru({"info", "utf-8-1.txt"});
    EXPECT_EQ(one.out.substr(0, 7), "Format:");
    EXPECT_NE(one.out.find("Paragraphs: 4\n"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("Words: 11\n"), std::string::npos) << one.out;
    EXPECT_EQ(oru({"text", "utf-8-1.txt"}).out, "Première ligne\n\tdeuxième\tligne — fin\n\nquatre « mots » ici\n");
}

TEST_F(Oru, MarkdownInfoAndTextAgreeWithTheModel) {
    // One heading, a paragraph with inline marks, a two-column table and a two-item list, so
    // Tables must read 1 and the figures include more than plain lines.
    const std::string md = "# Title\n\nSome *emphasis* and `code`.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n";
    spit(dir / "doc.md", md);
    auto formats = oru::formats::builtin_formats();
    auto doc = oru::formats::model_of(formats.read_markdown(md, oru::formats::default_blank()).doc);
    auto f = oru::formats::figures(*doc);
    auto info = oru({"info", "doc.md"});
    ASSERT_EQ(info.status, 0) << describe(info);
    EXPECT_NE(info.out.find("Format: Markdown\nEncoding: utf-8\nLine ending: LF\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Paragraphs: " + std::to_string(f.paragraphs) + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Tables: 1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Words: " + std::to_string(f.words) + "\n"), std::string::npos) << info.out;
    std::string lines;
    for (const auto& l : oru::formats::paragraph_lines(*doc)) lines += l + "\n";
    EXPECT_EQ(oru({"text", "doc.md"}).out, lines);
    // The heading's "# " marker does not reach the printed text.
    EXPECT_EQ(lines.substr(0, 6), "Title\n");
}

TEST_F(Oru, TextToMarkdownAndBack) {
    // CRLF input with two paragraphs; the Markdown copy gets UTF-8, line feeds and an empty line
    // between the paragraphs.
    spit(dir / "in.txt", "First paragraph\r\nSecond one\r\n");
    auto r = oru({"convert", "in.txt", "out.md"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(slurp(dir / "out.md"), "First paragraph\n\nSecond one\n");  // a copy: UTF-8, line feeds
    EXPECT_TRUE(reopens(dir, "out.md"));
    auto back = oru({"convert", "out.md", "back.txt"});
    ASSERT_EQ(back.status, 0) << describe(back);
    // Converted back, the text file has CRLF again even though out.md has only line feeds.
    EXPECT_EQ(slurp(dir / "back.txt"), "First paragraph\r\nSecond one\r\n");
    EXPECT_TRUE(reopens(dir, "back.txt"));
}

TEST_F(Oru, LossesAreListedAndStrictWritesNothing) {
    spit(dir / "in.md", "# Title\n\nSome *text*.\n");
    spit(dir / "out.txt", "the old file\n");
    // --strict with a known loss (formatting) must fail with status 1 and leave the existing
    // out.txt untouched.
    auto strict = oru({"convert", "--strict", "in.md", "out.txt"});
    EXPECT_EQ(strict.status, 1) << describe(strict);
    EXPECT_EQ(slurp(dir / "out.txt"), "the old file\n");
    EXPECT_NE(strict.err.find("oru: Saving a copy as text will not keep: formatting ("), std::string::npos) << strict.err;
    EXPECT_NE(strict.err.find("Nothing was written to \u201cout.txt\u201d"), std::string::npos) << strict.err;
    // Counts every entry in the test folder; a temporary left beside out.txt by an abandoned write
    // would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);  // no temporary left

    // LANG alone switches the messages to French, which puts a no-break space before the colon.
    auto fr = oru({"convert", "--strict", "in.md", "out.txt"}, {{"LANG", "fr_FR.UTF-8"}});
    EXPECT_EQ(fr.status, 1);
    EXPECT_NE(fr.err.find("Enregistrer une copie en texte ne gardera pas\u00a0: la mise en forme"), std::string::npos) << fr.err;

    // Without --strict the same losses are only reported on standard error, and the file is
    // written with status 0.
    auto loose = oru({"convert", "in.md", "out.txt"});
    EXPECT_EQ(loose.status, 0) << describe(loose);
    EXPECT_NE(loose.err.find("will not keep: formatting ("), std::string::npos) << loose.err;
    EXPECT_EQ(slurp(dir / "out.txt"), "Title\r\nSome text.\r\n");
    EXPECT_TRUE(reopens(dir, "out.txt"));
}

TEST_F(Oru, BatchIntoAFolder) {
    spit(dir / "a.txt", "alpha\n");
    spit(dir / "b.TXT", "beta\r\n");
    // A missing input in the middle does not stop the batch: the two others are written, and the
    // status is 1 with a closing count of the failures out of all inputs.
    auto r = oru({"convert", "-o", "out", "--to", "txt", "a.txt", "missing.txt", "b.TXT"});
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(slurp(dir / "out" / "a.txt"), "alpha\n");
    // The upper-case extension already matches the target format, so the name is kept as given.
    EXPECT_EQ(slurp(dir / "out" / "b.TXT"), "beta\r\n");  // a name with the extension keeps it
    EXPECT_TRUE(reopens(dir, "out/a.txt"));
    EXPECT_TRUE(reopens(dir, "out/b.TXT"));
    EXPECT_EQ(r.err, "oru: \u201cmissing.txt\u201d does not exist.\noru: Not converted: 1 of 3.\n");
    EXPECT_EQ(r.out, "");

    // The joined forms --output-dir=DIR and -tFORMAT work like "-o DIR" and "--to FORMAT"; the
    // output name takes the new format's extension.
    auto ok = oru({"convert", "--output-dir=out2", "-tmd", "a.txt"});
    EXPECT_EQ(ok.status, 0) << describe(ok);
    EXPECT_EQ(slurp(dir / "out2" / "a.md"), "alpha\n");
    EXPECT_TRUE(reopens(dir, "out2/a.md"));
    // Two inputs of the same name: the first is converted, the second is not written over it.
    fs::create_directories(dir / "sub");
    spit(dir / "sub" / "a.txt", "other\n");
    // Both inputs map to out3/a.txt; the first wins and the second is reported instead of
    // overwriting it.
    auto twice = oru({"convert", "-o", "out3", "--to", "txt", "a.txt", "sub/a.txt"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(slurp(dir / "out3" / "a.txt"), "alpha\n");
    EXPECT_TRUE(reopens(dir, "out3/a.txt"));
    EXPECT_EQ(twice.err, "oru: \u201cout3/a.txt\u201d would be written twice: \u201csub/a.txt\u201d was not converted.\n"
                         "oru: Not converted: 1 of 2.\n");
    // A folder that cannot be made.
    spit(dir / "file", "x");
    // "file/sub" lies under a regular file, so the output folder can never be made.
    auto bad = oru({"convert", "-o", "file/sub", "--to", "txt", "a.txt"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "oru: \u201cfile/sub\u201d is not a folder that can be written to.\n");
}

TEST_F(Oru, BatchShowsProgressOnlyOnATerminal) {
    spit(dir / "a.txt", "alpha\n");
    spit(dir / "b.txt", "beta\n");
    auto piped = oru({"convert", "-o", "out", "--to", "txt", "a.txt", "b.txt"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    // Only standard error is put on a terminal here; the same batch with pipes must stay silent.
    auto tty = run({"convert", "-o", "out", "--to", "txt", "a.txt", "b.txt"}, dir, {}, true);
    EXPECT_EQ(tty.status, 0);
    // Each progress line starts with a carriage return and the escape that erases to the end of
    // the line, so each line overwrites the one before.
    EXPECT_NE(tty.err.find("\r\033[K1 of 2: a.txt"), std::string::npos) << tty.err;
    EXPECT_NE(tty.err.find("\r\033[K2 of 2: b.txt"), std::string::npos) << tty.err;
    // The last four bytes are the carriage return, ESC, '[' and 'K'; they leave the terminal line
    // empty.
    EXPECT_EQ(tty.err.substr(tty.err.size() - 4), "\r\033[K");  // the line is cleared at the end
}

TEST_F(Oru, UsageErrorsExitWithTwo) {
    // No arguments, convert with one name and no output, an unknown target format, --strict given
    // to info, and an unknown option: all are usage errors.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"convert", "a.txt"}, {"convert", "--to", "pdf", "a.txt", "b"}, {"info", "--strict", "a.txt"}, {"--frob"}};
    for (const auto& args : cases) {
        auto r = oru(args);
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, 5), "oru: ");
        EXPECT_NE(r.err.find("\nTry \u201coru --help\u201d for more information.\n"), std::string::npos) << r.err;
    }
    auto fr = oru({"--frob"}, {{"LC_MESSAGES", "fr_FR.UTF-8"}});
    // LC_MESSAGES by itself is enough to choose French, including the guillemets with no-break
    // spaces.
    EXPECT_EQ(fr.err, "oru: option inconnue «\u00a0--frob\u00a0»\nEssayez «\u00a0oru --help\u00a0» pour plus d’informations.\n");
}

TEST_F(Oru, HelpAndVersion) {
    auto help = oru({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, 34), "Usage: oru convert [OPTION]... IN ");
    EXPECT_NE(help.out.find("--strict"), std::string::npos);
    EXPECT_EQ(help.err, "");
    auto fr = oru({"--help", "--lang", "fr"});
    EXPECT_EQ(fr.out.substr(0, 14), "Utilisation\u00a0:");
    auto version = oru({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, 4), "oru ");
}

TEST_F(Oru, UnreadableInputsExitWithOneAndTheirReason) {
    fs::create_directories(dir / "folder.txt");
    // The length 11 is given so the embedded zero byte and the seven letters after it are kept.
    spit(dir / "binary.txt", std::string("\x01\x02\x03\x00garbage", 11));
    spit(dir / "empty.docx", "");
    spit(dir / "old.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13));
    // A 30-byte header, the four signature bytes and 26 zeros, followed by the part name; byte 26
    // is set to 17, the length of "word/document.xml".
    std::string docx = std::string("PK\3\4", 4) + std::string(26, '\0') + "word/document.xml";
    docx[26] = 17;
    spit(dir / "report.docx", docx);
    struct Case {
        std::string file;
        std::string message;
        std::string code;
    } cases[] = {
        {"missing.txt", "\u201cmissing.txt\u201d does not exist.", "io/not-found"},
        {"folder.txt", "\u201cfolder.txt\u201d could not be read from the device.", "io/not-a-file"},
        {"binary.txt", "\u201cbinary.txt\u201d is not a DOCX or ODT document.", "unknown"},
        {"empty.docx", "\u201cempty.docx\u201d is empty.", "empty"},
        {"old.doc", "\u201cold.doc\u201d is an old Word document (.doc): save it as DOCX in Word first.", "legacy"},
    };
    // The cases are copied into a vector so that the ZIP case can be appended to them.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // A ZIP header naming the main part and nothing else: no archive behind the name.
    all.push_back({"report.docx", "\u201creport.docx\u201d could not be read: it may be damaged.", "opc/invalid-zip"});
    for (const auto& c : all) {
        auto plain = oru({"convert", c.file, "out.txt"});
        EXPECT_EQ(plain.status, 1) << describe(plain);
        EXPECT_EQ(plain.err, "oru: " + c.message + "\n");
        auto verbose = oru({"text", "-v", c.file});
        EXPECT_EQ(verbose.status, 1);
        // Only the first line is compared: "oru: " (5 bytes), the message, " (" and ")\n" (4 bytes
        // in all) around the code; -v may print more after it.
        EXPECT_EQ(verbose.err.substr(0, 5 + c.message.size() + c.code.size() + 4), "oru: " + c.message + " (" + c.code + ")\n")
            << verbose.err;
        // No failed read may leave an output file, not even an empty one.
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
    }
    auto fr = oru({"info", "--lang", "fr", "folder.txt"});
    EXPECT_EQ(fr.status, 1);
    EXPECT_EQ(fr.err, "oru: «\u00a0folder.txt\u00a0» n’a pas pu être lu depuis l’appareil.\n");
}

TEST_F(Oru, UnwritableOutputsExitWithOneAndLeaveNothing) {
    spit(dir / "in.txt", "x\n");
    // The parent folders do not exist; -v appends the error code in parentheses, and only the
    // first line of standard error is compared.
    auto r = oru({"convert", "-v", "in.txt", "no/such/folder/out.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "oru: \u201cno/such/folder/out.txt\u201d could not be written. (io/write-failed)");
    // The packages fail at the device like any other file.
    for (const char* out : {"no/such/folder/out.docx", "no/such/folder/out.odt"}) {
        auto p = oru({"convert", "-v", "in.txt", out});
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.err.substr(0, p.err.find('\n')), "oru: \u201c" + std::string(out) + "\u201d could not be written. (io/write-failed)");
    }
    // A failed write creates none of the missing folders.
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// Converting a file onto itself is refused unless asked for with --force.
TEST_F(Oru, SameFileNeedsForce) {
    spit(dir / "in.txt", "one\ntwo");
    // A relative link in the same folder, so it resolves to in.txt.
    fs::create_symlink("in.txt", dir / "link.txt");
    // The same file under three spellings (plain, with "./", through a link) must all be
    // recognised as the input.
    for (const char* out : {"in.txt", "./in.txt", "link.txt"}) {
        auto r = oru({"convert", "in.txt", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_NE(r.err.find("is both the input and the output"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(dir / "in.txt"), "one\ntwo");
    }
    auto forced = oru({"convert", "--force", "in.txt", "in.txt"});
    EXPECT_EQ(forced.status, 0) << describe(forced);
    // Rewriting with --force normalises the text: the final line gains its line feed.
    EXPECT_EQ(slurp(dir / "in.txt"), "one\ntwo\n");
    EXPECT_TRUE(reopens(dir, "in.txt"));
    // A batch into "." would write in.txt over itself, which is refused the same way without
    // --force.
    auto batch = oru({"convert", "-o", ".", "--to", "txt", "in.txt"});
    EXPECT_EQ(batch.status, 1);
}

TEST_F(Oru, LanguageFromTheEnvironmentAndTheFlag) {
    struct Case {
        Env env;
        std::vector<std::string> extra;
        bool french;
    } cases[] = {
        {{{"LANG", "fr_FR.UTF-8"}}, {}, true},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "C"}}, {}, false},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr"}}, {}, true},
        {{{"LANG", "fr_FR.UTF-8"}}, {"--lang", "en"}, false},
        {{}, {"--lang=fr"}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"text", "missing.txt"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = oru(args, c.env);
        EXPECT_EQ(r.status, 1);
        // A French message is recognised by its phrase for "does not exist"; the status is 1
        // either way.
        EXPECT_EQ(r.err.find("n’existe pas") != std::string::npos, c.french) << r.err;
    }
    spit(dir / "doc.txt", "un deux\n");
    EXPECT_EQ(oru({"info", "--lang", "fr", "doc.txt"}).out,
              "Format\u00a0: texte\nEncodage\u00a0: utf-8\nFin de ligne\u00a0: LF\nParagraphes\u00a0: 1\nTableaux\u00a0: 0\n"
              "Images\u00a0: 0\nMots\u00a0: 2\nConservé tel quel, non modifiable ici\n"
              "  Rien\u00a0: tout ce document peut être modifié ici.\n");
}

// The real text and Markdown files of the corpus: each is printed, or refused with a reason.
TEST(OruCorpus, TextAndMarkdownFilesGoThroughText) {
    // Without the corpus the test passes with a note, so builds without it still run the suite.
    const char* corpus = std::getenv("ORU_CORPUS_DIR");
    if (!corpus || !fs::is_directory(fs::path(corpus) / "txt")) {
        std::printf("note: no corpus folder (ORU_CORPUS_DIR); nothing to check\n");
        return;
    }
    // Not a fixture test, so it makes its own working folder; the files are given by absolute
    // paths outside it.
    fs::path tmp = fs::temp_directory_path() / ("oru-corpus-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    std::vector<fs::path> files;
    // Every entry of txt/ is taken whatever its extension; from markdown/ only .md files.
    for (const auto& e : fs::directory_iterator(fs::path(corpus) / "txt")) files.push_back(e.path());
    for (const auto& e : fs::directory_iterator(fs::path(corpus) / "markdown"))
        if (e.path().extension() == ".md") files.push_back(e.path());
    // Sorted so that failures are reported in the same order on every run.
    std::sort(files.begin(), files.end());
    int printed = 0;
    for (const auto& f : files) {
        auto r = run({"text", f.string()}, tmp);
        auto bytes = slurp(f);
        // The expected outcome comes from the in-process decoder: bytes it accepts must be printed
        // with status 0, bytes it refuses must get status 1.
        bool decodable = oru::text::decode(oru::as_bytes(bytes)).has_value();
        // A file the codec takes is printed; one it refuses gets the reason, never anything worse.
        EXPECT_EQ(r.status, decodable ? 0 : 1) << f << describe(r);
        if (decodable) {
            EXPECT_FALSE(r.out.empty()) << f;
            // What is printed is always UTF-8, whatever encoding the file used.
            EXPECT_TRUE(oru::is_valid_utf8(r.out)) << f;
            EXPECT_EQ(r.err, "") << f;
            ++printed;
        } else {
            // A refused file gets exactly the one-line "not a DOCX or ODT document" message with
            // its full path and nothing else.
            EXPECT_EQ(r.err, "oru: \u201c" + f.string() + "\u201d is not a DOCX or ODT document.\n") << f;
        }
    }
    // At least three files must print, so that a corpus the decoder refuses entirely cannot pass.
    EXPECT_GE(printed, 3);
    fs::remove_all(tmp);
}

}  // namespace
