/*
 * Checks the text codec in both directions. decode takes the encoding from a byte order mark, from
 * whether the bytes are valid UTF-8, or else windows-1252, and the end of line from the first
 * break; it refuses bytes that are not text. encode writes a description's encoding and end of
 * line, and falls back from windows-1252 to UTF-8. The round-trip tests pass decode's description
 * straight to encode, so a change to either side's defaults shows up there.
 */
#include "text/codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using oru::Bytes;
using oru::text::decode;
using oru::text::encode;
using oru::text::Encoding;
using oru::text::Eol;

// Copies a view's characters into Bytes; literals with zero bytes are first built as std::string
// with an explicit length, so the view keeps them.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct DecodeCase {
    const char* name;
    std::string in;
    std::u16string text;
    Encoding encoding;
    Eol eol;
};

TEST(TextDecode, FindsEncodingAndEndOfLine) {
    // With no line break the end of line is crlf; with breaks it is the first kind met, so a lone
    // CR before an LF gives cr. Only one UTF-8 mark is stripped, and a lone E9 makes the whole
    // file windows-1252, where byte 81 becomes U+0081.
    const DecodeCase cases[] = {
        {"empty file", "", u"", Encoding::utf8, Eol::crlf},
        {"ascii without line break", "abc", u"abc", Encoding::utf8, Eol::crlf},
        {"utf-8", "caf\xC3\xA9\nx\r\n", u"caf\u00E9\nx\r\n", Encoding::utf8, Eol::lf},
        {"utf-8 with mark", "\xEF\xBB\xBFhi\r\n", u"hi\r\n", Encoding::utf8_bom, Eol::crlf},
        {"a second mark stays a character", "\xEF\xBB\xBF\xEF\xBB\xBFx", u"\uFEFFx", Encoding::utf8_bom, Eol::crlf},
        {"invalid utf-8 is windows-1252", "caf\xE9", u"caf\u00E9", Encoding::windows1252, Eol::crlf},
        {"windows-1252 high bytes", "\x80\x93\x94\x81\x9F", u"\u20AC\u201C\u201D\u0081\u0178", Encoding::windows1252,
         Eol::crlf},
        {"utf-16le with zero bytes", std::string("\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE", 12), u"a\r\n\U0001F600",
         Encoding::utf16le, Eol::crlf},
        {"utf-16be", std::string("\xFE\xFF\0a\0\r\0b", 8), u"a\rb", Encoding::utf16be, Eol::cr},
        {"bare carriage return first", "a\rb\nc\r\n", u"a\rb\nc\r\n", Encoding::utf8, Eol::cr},
        {"tab and form feed allowed", "a\tb\fc", u"a\tb\fc", Encoding::utf8, Eol::crlf},
        {"C1 controls allowed", "\xC2\x85", u"\u0085", Encoding::utf8, Eol::crlf},
    };
    for (const auto& c : cases) {
        auto d = decode(bytes(c.in));
        // ASSERT ends the whole test at the first case that fails to decode, so the cases after it
        // go unchecked.
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_TRUE(d->text == c.text) << c.name;
        EXPECT_EQ(d->description.encoding, c.encoding) << c.name;
        EXPECT_EQ(d->description.eol, c.eol) << c.name;
    }
}

TEST(TextDecode, RefusesWhatIsNoText) {
    // A PDF header is refused although each of its bytes is printable ASCII. Zero bytes need a
    // UTF-16 mark, and after a UTF-8 mark invalid UTF-8 is refused rather than read as
    // windows-1252. Controls below space other than tab, LF, form feed and CR, and DEL, are
    // refused whichever decoding produced them.
    const std::pair<const char*, std::string> cases[] = {
        {"pdf", "%PDF-1.7\n"},
        {"zero byte without mark", std::string("a\0b", 3)},
        {"utf-16 without mark", std::string("a\0b\0", 4)},
        {"odd utf-16 length", std::string("\xFF\xFE" "a\0b", 5)},
        {"unpaired high surrogate", std::string("\xFF\xFE\x3D\xD8" "a\0", 6)},
        {"unpaired low surrogate", std::string("\xFE\xFF\xDE\x00", 4)},
        {"invalid utf-8 after mark", "\xEF\xBB\xBF" "caf\xE9"},
        {"control character", "a\x01" "b"},
        {"vertical tab", "a\x0B" "b"},
        {"escape", "\x1B[0m"},
        {"delete", "a\x7F"},
        {"control character in utf-16", std::string("\xFF\xFE\x07\x00", 4)},
        {"control character via windows-1252", "caf\xE9\x1F"},
    };
    for (const auto& [name, in] : cases) EXPECT_FALSE(decode(bytes(in)).has_value()) << name;
}

struct EncodeCase {
    const char* name;
    std::u16string text;
    Encoding encoding;
    Eol eol;
    std::string out;
    // True when windows-1252 could not hold the text and the whole text was written as UTF-8.
    bool fell_back;
};

TEST(TextEncode, WritesEncodingAndEndOfLine) {
    // crlf turns each LF, CR and CRLF into CRLF, cr turns CRLF and LF into CR, and lf writes the
    // text as it is. After a fallback even é, which windows-1252 holds, is UTF-8. The listed C1
    // code points go back to their own bytes, U+0080 has none, and an unpaired surrogate becomes
    // EF BF BD without counting as a fallback.
    const EncodeCase cases[] = {
        {"utf-8, crlf", u"a\nb\rc\r\nd", Encoding::utf8, Eol::crlf, "a\r\nb\r\nc\r\nd", false},
        {"lf keeps the text as it is", u"a\r\nb\rc", Encoding::utf8, Eol::lf, "a\r\nb\rc", false},
        {"cr", u"a\r\nb\n", Encoding::utf8, Eol::cr, "a\rb\r", false},
        {"utf-8 with mark", u"\u00E9", Encoding::utf8_bom, Eol::lf, "\xEF\xBB\xBF\xC3\xA9", false},
        {"utf-16le", u"a\U0001F600", Encoding::utf16le, Eol::lf, std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE", 8), false},
        {"utf-16be", u"a\n", Encoding::utf16be, Eol::crlf, std::string("\xFE\xFF\0a\0\r\0\n", 8), false},
        {"windows-1252", u"caf\u00E9 \u20AC\u0178", Encoding::windows1252, Eol::crlf, "caf\xE9 \x80\x9F", false},
        {"windows-1252 falls back to utf-8", u"a\u2192\u00E9", Encoding::windows1252, Eol::crlf,
         "a\xE2\x86\x92\xC3\xA9", true},
        {"C1 controls from windows-1252 go back to their bytes", u"\u0081\u008D\u008F\u0090\u009D",
         Encoding::windows1252, Eol::crlf, "\x81\x8D\x8F\x90\x9D", false},
        {"other C1 controls have no windows-1252 byte", u"\u0080", Encoding::windows1252, Eol::crlf, "\xC2\x80", true},
        {"unpaired surrogate in utf-8", u"a\xD800", Encoding::utf8, Eol::lf, "a\xEF\xBF\xBD", false},
    };
    for (const auto& c : cases) {
        auto e = encode(c.text, {c.encoding, c.eol});
        EXPECT_EQ(std::string(e.bytes.begin(), e.bytes.end()), c.out) << c.name;
        EXPECT_EQ(e.fell_back, c.fell_back) << c.name;
    }
}

// A file read and written without edits comes back byte for byte, whatever its encoding, as long
// as its line breaks are all of one kind.
TEST(TextCodec, WritesUneditedFilesBackUnchanged) {
    // Each file has one kind of line break, so writing back with the decoded description must
    // reproduce it exactly, including windows-1252 bytes that decode to C1 controls.
    const std::string files[] = {
        "",
        "plain\r\nlines\r\n",
        "unix\nlines\n",
        "old mac\rlines\r",
        "\xEF\xBB\xBF" "marked\r\n\xE2\x82\xAC",
        "caf\xE9\r\n\x80\x93quoted\x94\r\n",
        "\x81\x40 bytes that decode to C1 controls \x8D\x8F\x90\x9D",
        std::string("\xFF\xFE" "a\0\r\0\n\0", 8),
        std::string("\xFE\xFF\0a\0\n", 6),
    };
    for (const auto& f : files) {
        auto d = decode(bytes(f));
        ASSERT_TRUE(d.has_value()) << f;
        auto e = encode(d->text, d->description);
        EXPECT_EQ(std::string(e.bytes.begin(), e.bytes.end()), f);
        EXPECT_FALSE(e.fell_back);
    }
    // Mixed line breaks are written with the first kind throughout.
    auto mixed = decode(bytes("a\nb\r\nc\rd"));
    ASSERT_TRUE(mixed.has_value());
    auto e = encode(mixed->text, mixed->description);
    EXPECT_EQ(std::string(e.bytes.begin(), e.bytes.end()), "a\nb\r\nc\rd");  // lf: as it is
    // With cr first, the CRLF and LF are rewritten as CR, so this file changes; with lf first,
    // above, the text is written unchanged.
    auto mixed_cr = decode(bytes("a\rb\r\nc\nd"));
    ASSERT_TRUE(mixed_cr.has_value());
    e = encode(mixed_cr->text, mixed_cr->description);
    EXPECT_EQ(std::string(e.bytes.begin(), e.bytes.end()), "a\rb\rc\rd");
}

TEST(TextCodec, NamesEncodings) {
    // Each encoding's name must parse back to it; an unknown name such as latin1 gives no value.
    for (Encoding enc : {Encoding::utf8_bom, Encoding::utf16le, Encoding::utf16be, Encoding::utf8, Encoding::windows1252})
        EXPECT_EQ(oru::text::encoding_from_name(oru::text::encoding_name(enc)), enc);
    EXPECT_EQ(oru::text::encoding_name(Encoding::windows1252), "windows-1252");
    EXPECT_FALSE(oru::text::encoding_from_name("latin1").has_value());
    EXPECT_TRUE(oru::text::kTextDefault == (oru::text::TextFileDescription{Encoding::utf8, Eol::crlf}));
    EXPECT_TRUE(oru::text::kMarkdownDefault == (oru::text::TextFileDescription{Encoding::utf8, Eol::lf}));
}

// The corpus's real text files: the ones that decode come back byte for byte when their line
// breaks are of one kind; the others are refused, never garbled.
TEST(TextCodec, RealFiles) {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    namespace fs = std::filesystem;
    if (!dir || !fs::is_directory(fs::path(dir) / "txt")) {
        std::printf("note: corpus not available\n");
        return;
    }
    int decoded = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / "txt")) {
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto d = decode(file);
        std::string name = entry.path().filename().string();
        // Three named files get extra checks; any other file only has to decode or be skipped.
        if (name == "utf16le-no-bom-crlf.txt") {
            EXPECT_FALSE(d.has_value()) << name;  // zero bytes, no mark
        }
        if (name == "utf8-bom.txt") {
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(d->description.encoding, Encoding::utf8_bom);
        }
        if (name == "gpl2-ascii.txt") {
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(d->description.encoding, Encoding::utf8);
        }
        if (!d) continue;
        ++decoded;
        std::u16string_view t = d->text;
        bool one_kind = true;
        // Decides whether writing back could change the file. An lf description writes the text
        // unchanged, so only cr and crlf need every break to match, with CRLF taken as one break
        // by stepping over its LF.
        for (std::size_t i = 0; i < t.size(); ++i) {
            bool crlf = t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n';
            Eol kind = crlf ? Eol::crlf : t[i] == u'\r' ? Eol::cr : Eol::lf;
            if ((t[i] == u'\r' || t[i] == u'\n') && kind != d->description.eol && d->description.eol != Eol::lf)
                one_kind = false;
            if (crlf) ++i;
        }
        if (!one_kind) continue;
        auto e = encode(d->text, d->description);
        EXPECT_TRUE(e.bytes == file) << name;
    }
    // At least three files must decode, so an empty or wrong corpus directory does not pass.
    EXPECT_GE(decoded, 3);
}

}  // namespace
