// Inputs that make naive Markdown parsers quadratic or recurse without bound (the classic
// pathological cases). Each must finish and give the right output; how the time grows with the
// size is measured by bench_markdown, not here.
#include <gtest/gtest.h>

#include <functional>

#include "markdown/md.h"

namespace oru::markdown {
namespace {

// Builds n back-to-back copies of s, reserving the final size up front; n of 0 gives an empty
// string, and for example repeat("a]", 3) is "a]a]a]".
std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Replaces the four characters the HTML renderer escapes and copies every other byte unchanged, so
// multi-byte UTF-8 passes through; for example "a<b" becomes "a&lt;b".
std::string escaped(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// The text of a single paragraph, as the renderer writes it.
std::string para(const std::string& text) { return "<p>" + escaped(text) + "</p>\n"; }

// Each case builds its input lazily, and the expected output is computed from that same input
// string, so input and expectation cannot drift apart.
struct Case {
    const char* name;
    std::function<std::string()> input;
    std::function<std::string(const std::string&)> expected;  // from the input
    // Set only where the nesting is deliberately past the default maxNodes and maxDepth; the first
    // test then raises both to kUnlimited.
    bool unlimited;  // deeper than the default limits allow on purpose
};

// Strips only spaces and newlines at both ends, the white space a paragraph loses; blank input
// gives "". For example "a_ a_ " becomes "a_ a_".
std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \n"), b = s.find_last_not_of(" \n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

const Case kCases[] = {
    {"nested strong emph",
     [] { return repeat("*a **a ", 20000) + "b" + repeat(" a** a*", 20000); },
     [](const std::string&) {
         // Each "*a **a " opens an emphasis and then a strong, and each " a** a*" closes them in
         // reverse order, so the output is 40000 elements deep.
         return "<p>" + repeat("<em>a <strong>a ", 20000) + "b" + repeat(" a</strong> a</em>", 20000) + "</p>\n";
     },
     true},
    {"many emph closers with no openers", [] { return repeat("a_ ", 30000); },
     [](const std::string& in) { return para(trimmed(in)); }, false},
    {"many emph openers with no closers", [] { return repeat("_a ", 30000); },
     [](const std::string& in) { return para(trimmed(in)); }, false},
    {"many link closers with no openers", [] { return repeat("a]", 30000); },
     [](const std::string& in) { return para(in); }, false},
    {"many link openers with no closers", [] { return repeat("[a", 30000); },
     [](const std::string& in) { return para(in); }, false},
    {"mismatched openers and closers", [] { return repeat("*a_ ", 30000); },
     [](const std::string& in) { return para(trimmed(in)); }, false},
    {"openers and closers multiple of 3", [] { return "a**b" + repeat("c* ", 30000); },
     [](const std::string& in) { return para(trimmed(in)); }, false},
    {"link openers and emph closers", [] { return repeat("[ a_", 30000); },
     [](const std::string& in) { return para(in); }, false},
    {"pattern [ (]( repeated", [] { return repeat("[ (](", 30000); },
     [](const std::string& in) { return para(in); }, false},
    {"image openers around links", [] { return repeat("![[]()", 30000); },
     [](const std::string&) { return "<p>" + repeat("![<a href=\"\"></a>", 30000) + "</p>\n"; }, false},
    {"hard link/emph case", [] { return std::string("**x [a*b**c*](d)"); },
     [](const std::string&) { return std::string("<p>**x <a href=\"d\">a<em>b**c</em></a></p>\n"); }, false},
    {"nested brackets", [] { return repeat("[", 30000) + "a" + repeat("]", 30000); },
     [](const std::string& in) { return para(in); }, false},
    {"nested block quotes", [] { return repeat("> ", 20000) + "a"; },
     [](const std::string&) {
         // Each "> " opens one more quote around the same paragraph, which is why this case is
         // unlimited.
         return repeat("<blockquote>\n", 20000) + "<p>a</p>\n" + repeat("</blockquote>\n", 20000);
     },
     true},
    {"deeply nested lists",
     [] {
         std::string s;
         // Line i is indented 2*i spaces, which is exactly the content column of the item above.
         // For i=1 that gives "  * a", nested under "* a".
         for (int i = 0; i < 400; ++i) {
             s.append(static_cast<std::size_t>(2 * i), ' ');
             s += "* a\n";
         }
         return s;
     },
     [](const std::string&) {
         std::string s;
         // The lists are tight, so there are no <p> tags. Every item but the innermost (i=399) has
         // a newline after "a" before the next list opens; the innermost goes straight to its
         // closers.
         for (int i = 0; i < 400; ++i) s += "<ul>\n<li>a" + std::string(i < 399 ? "\n" : "");
         for (int i = 0; i < 400; ++i) s += "</li>\n</ul>\n";
         return s;
     },
     false},
    {"U+0000 in input", [] { return std::string("abc\0de\0", 7); },
     [](const std::string&) { return std::string("<p>abc\xEF\xBF\xBD" "de\xEF\xBF\xBD</p>\n"); }, false},
    {"backticks",
     [] {
         std::string s;
         // The backtick runs have lengths 1 to 1499 and no two are equal, so no code span can ever
         // close and the whole input stays literal text.
         for (int i = 1; i < 1500; ++i) {
             s += 'e';
             s.append(static_cast<std::size_t>(i), '`');
         }
         return s;
     },
     [](const std::string& in) { return para(in); }, false},
    {"unclosed links A", [] { return repeat("[a](<b", 30000); },
     [](const std::string& in) { return para(in); }, false},
    {"unclosed links B", [] { return repeat("[a](b", 30000); },
     [](const std::string& in) { return para(in); }, false},
    {"unclosed <!--", [] { return "</" + repeat("<!--", 100000); },
     [](const std::string& in) { return para(in); }, false},
    {"many references",
     [] {
         std::string s;
         for (int i = 1; i <= 30000; ++i) {
             s += '[';
             s += std::to_string(i);
             s += "]: u\n";
         }
         // Looks up a label at the start and at the end of the 30000 definitions; 30001 is never
         // defined, so it stays as literal brackets.
         return s + "[7] [30000] [30001]";
     },
     [](const std::string&) {
         return std::string("<p><a href=\"u\">7</a> <a href=\"u\">30000</a> [30001]</p>\n");
     },
     false},
    {"many references, the first of each label wins",
     [] {
         std::string s;
         // Labels L0 to L99 are each defined 200 times. The first definition of L0 is at i=0,
         // giving "/0", and of L99 at i=99, giving "/99". Lower-case [l0] still matches L0, and
         // L100 is never defined.
         for (int i = 0; i < 20000; ++i) s += "[L" + std::to_string(i % 100) + "]: /" + std::to_string(i) + "\n";
         return s + "\n[l0] [L99] [L100]";
     },
     [](const std::string&) {
         return std::string("<p><a href=\"/0\">l0</a> <a href=\"/99\">L99</a> [L100]</p>\n");
     },
     false},
    {"many table rows, short rows padded",
     [] { return "| a | b |\n|---|---|\n" + repeat("| x |\n", 20000); },
     [](const std::string&) {
         // Each one-cell body row is padded with an empty <td> to match the two header columns.
         return "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n" +
                repeat("<tr>\n<td>x</td>\n<td></td>\n</tr>\n", 20000) + "</tbody>\n</table>\n";
     },
     false},
};

TEST(Pathological, EachFinishesWithTheRightOutput) {
    for (const Case& c : kCases) {
        Options o;
        if (c.unlimited) o.maxNodes = o.maxDepth = kUnlimited;
        std::string in = c.input();
        std::string out;
        // Because ASSERT_NO_THROW sits inside the loop, a case that throws ends the whole test and
        // skips the cases after it.
        ASSERT_NO_THROW(out = renderHtml(parse(in, o), o)) << c.name;
        std::string want = c.expected(in);
        // Only the first 300 characters are printed, since the outputs run to hundreds of
        // kilobytes.
        EXPECT_TRUE(out == want) << c.name << "\n got: " << out.substr(0, 300) << "\nwant: " << want.substr(0, 300);
    }
}

// Each input nests deeper than the default limits: 50000 quotes, the 40000-deep emphasis, and
// 50000 images around links. parse with default Options must throw ContractError with code
// "md/limit-exceeded", and returning normally records a failure.
TEST(Pathological, DeepInputUnderDefaultLimitsFailsCleanly) {
    for (std::string in : {repeat("> ", 50000) + "a", repeat("*a **a ", 20000) + "b" + repeat(" a** a*", 20000),
                           repeat("![", 50000) + "a" + repeat("](b)", 50000)}) {
        try {
            parse(in);
            ADD_FAILURE() << "no error for " << in.substr(0, 10);
        } catch (const ContractError& e) {
            EXPECT_EQ(e.code(), "md/limit-exceeded");
        }
    }
}

}  // namespace
}  // namespace oru::markdown
