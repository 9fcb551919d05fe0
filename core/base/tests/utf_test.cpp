/*
 * Tests the UTF-8 and UTF-16 converters on well-formed text and on each kind of ill-formed input,
 * checking how many replacements overlong, surrogate, out-of-range, truncated and stray bytes
 * produce.
 */
#include "base/utf.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* name;
    std::string in;
    std::u16string out;
};

// Ill-formed input: one U+FFFD per maximal subpart, then decoding resumes (WHATWG Encoding, 4.4).
TEST(Utf8ToUtf16, DecodesAndReplacesMaximalSubparts) {
    const Utf8Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"two byte", "\xC3\xA9", u"\u00E9"},
        {"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at end", "a\xE2\x82", u"a\uFFFD"},
        {"truncated before ascii", "\xE2\x82" "b", u"\uFFFD" "b"},
        {"stray continuation", "\x80" "x", u"\uFFFD" "x"},
        {"invalid lead", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oru::utf8_to_utf16(c.in), c.out) << c.name;
        // Round trip: the input is valid exactly when re-encoding the decoded text gives back the
        // same bytes, since any replacement changes them.
        EXPECT_EQ(oru::is_valid_utf8(c.in), oru::utf16_to_utf8(c.out) == c.in) << c.name;
    }
}

TEST(Utf16ToUtf8, PairsSurrogatesAndReplacesLoneOnes) {
    EXPECT_EQ(oru::utf16_to_utf8(u"\U0001F600x"), "\xF0\x9F\x98\x80x");
    // A high surrogate followed by a non-surrogate cannot pair, so it becomes one U+FFFD and the x
    // is kept.
    std::u16string lone_high = {0xD83D, u'x'};
    EXPECT_EQ(oru::utf16_to_utf8(lone_high), "\xEF\xBF\xBDx");
    std::u16string lone_low = {0xDE00};
    EXPECT_EQ(oru::utf16_to_utf8(lone_low), "\xEF\xBF\xBD");
}

}  // namespace
