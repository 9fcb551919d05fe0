// The command line's arguments: what parses into which options, and which usage error (exit
// status 2) each malformed command line gives.
#include "cli/args.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/language.h"

namespace {

using namespace oru::cli;
using oru::session::Format;

// Lets a test pass a brace list where parse_args wants a vector.
std::variant<Options, UsageError> parse(std::initializer_list<std::string_view> args) { return parse_args(args); }

// One malformed command line and the exact key and parameters it must give.
struct UsageCase {
    std::vector<std::string_view> args;
    UsageError expected;
};

// The cases also fix the order of the checks. For example, "-v" alone gives noCommand, "-vx"
// blames only x, and "-o out --to md" with no file gives convertFiles before batchFormat is
// checked.
TEST(Args, UsageErrors) {
    const UsageCase cases[] = {
        {{}, {"cli.usage.noCommand", {}}},
        {{"-v"}, {"cli.usage.noCommand", {}}},
        {{"frobnicate", "a.txt"}, {"cli.usage.unknownCommand", {{"name", "frobnicate"}}}},
        {{"convert", "a.txt", "b.md", "--frob"}, {"cli.usage.unknownOption", {{"name", "--frob"}}}},
        {{"convert", "-x", "a.txt", "b.md"}, {"cli.usage.unknownOption", {{"name", "-x"}}}},
        {{"convert", "-vx", "a.txt", "b.md"}, {"cli.usage.unknownOption", {{"name", "-x"}}}},
        {{"convert", "a.txt", "--to"}, {"cli.usage.missingValue", {{"name", "--to"}}}},
        {{"convert", "a.txt", "-o"}, {"cli.usage.missingValue", {{"name", "-o"}}}},
        {{"convert", "--strict=yes", "a.txt", "b.md"}, {"cli.usage.noValue", {{"name", "--strict"}}}},
        {{"convert", "--to", "pdf", "a.txt", "b.pdf"}, {"cli.usage.badFormat", {{"name", "pdf"}}}},
        {{"convert", "--to=DOCX", "a.txt", "b"}, {"cli.usage.badFormat", {{"name", "DOCX"}}}},
        {{"info", "--lang", "de", "a.txt"}, {"cli.usage.badLang", {{"name", "de"}}}},
        {{"convert"}, {"cli.usage.convertFiles", {}}},
        {{"convert", "a.txt"}, {"cli.usage.convertFiles", {}}},
        {{"convert", "a.txt", "b.md", "c.md"}, {"cli.usage.convertFiles", {}}},
        {{"convert", "-o", "out", "--to", "md"}, {"cli.usage.convertFiles", {}}},
        {{"convert", "a.txt", "b.pdf"}, {"cli.usage.noFormat", {{"name", "b.pdf"}}}},
        {{"convert", "a.txt", "notes"}, {"cli.usage.noFormat", {{"name", "notes"}}}},
        {{"convert", "a.txt", "b.txt", "-o", "out"}, {"cli.usage.batchFormat", {}}},
        {{"info"}, {"cli.usage.noFiles", {{"name", "info"}}}},
        {{"text", "--verbose"}, {"cli.usage.noFiles", {{"name", "text"}}}},
        {{"info", "a.txt", "--to", "md"}, {"cli.usage.notFor", {{"name", "--to"}, {"command", "info"}}}},
        {{"text", "-o", "dir", "a.txt"}, {"cli.usage.notFor", {{"name", "--output-dir"}, {"command", "text"}}}},
        {{"text", "--strict", "a.txt"}, {"cli.usage.notFor", {{"name", "--strict"}, {"command", "text"}}}},
    };
    auto m = cli_messages("en");
    for (const auto& c : cases) {
        std::ostringstream line;
        for (auto a : c.args) line << a << ' ';
        auto r = parse_args(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(r)) << line.str();
        // Comparing whole UsageErrors checks the parameters and their order as well as the key.
        EXPECT_EQ(std::get<UsageError>(r), c.expected) << line.str();
        // Every usage error has its text in both languages.
        for (const char* lang : {"en", "fr"}) {
            // A text equal to its key counts as missing, and a '{' left in it counts as a
            // parameter that was not filled in.
            auto text = cli_messages(lang).t(c.expected.key, c.expected.params);
            EXPECT_NE(text, c.expected.key) << lang;
            EXPECT_EQ(text.find('{'), std::string::npos) << text;
        }
    }
}

TEST(Args, ConvertTakesItsFormatFromTheOutputOrFromTo) {
    // The extension is matched in any case: ".Markdown" gives md.
    auto r = parse({"convert", "in.txt", "OUT.Markdown"});
    ASSERT_TRUE(std::holds_alternative<Options>(r));
    auto o = std::get<Options>(r);
    EXPECT_EQ(o.command, Command::convert);
    EXPECT_EQ(o.files, (std::vector<std::string>{"in.txt", "OUT.Markdown"}));
    EXPECT_EQ(o.to, Format::md);
    EXPECT_FALSE(o.strict);

    // Options come before the command and after the files. "-fv" is a cluster, "--lang=fr_CA"
    // reduces to fr, and -t txt beats out.md's extension.
    o = std::get<Options>(parse({"--strict", "convert", "-t", "txt", "in.md", "out.md", "-fv", "--lang=fr_CA"}));
    EXPECT_EQ(o.to, Format::txt);  // --to wins over the extension
    EXPECT_TRUE(o.strict && o.force && o.verbose);
    EXPECT_EQ(o.lang, std::optional<std::string>("fr"));
}

TEST(Args, BatchOptionsInEveryForm) {
    // The same batch in four spellings: separate values, attached short values, '=' forms among
    // the files, and files after "--".
    for (auto args : {std::vector<std::string_view>{"convert", "-o", "out", "--to", "md", "a.txt", "b.txt"},
                      std::vector<std::string_view>{"convert", "-oout", "-tmd", "a.txt", "b.txt"},
                      std::vector<std::string_view>{"convert", "a.txt", "--output-dir=out", "b.txt", "--to=md"},
                      std::vector<std::string_view>{"convert", "--output-dir", "out", "--to", "md", "--", "a.txt", "b.txt"}}) {
        auto r = parse_args(args);
        ASSERT_TRUE(std::holds_alternative<Options>(r)) << args.size();
        auto o = std::get<Options>(r);
        EXPECT_EQ(o.output_dir, std::optional<std::string>("out"));
        EXPECT_EQ(o.to, Format::md);
        EXPECT_EQ(o.files, (std::vector<std::string>{"a.txt", "b.txt"}));
    }
    // After "--", a name beginning with a dash is a file.
    auto o = std::get<Options>(parse({"text", "--", "-notes.txt"}));
    // "-notes.txt" after "--" stays a file instead of a short option cluster.
    EXPECT_EQ(o.files, (std::vector<std::string>{"-notes.txt"}));
}

TEST(Args, HelpAndVersionWinOverTheRest) {
    // Help wins even with an unknown command ("frobnicate") or with files given.
    for (auto args : {std::vector<std::string_view>{"--help"}, std::vector<std::string_view>{"-h"},
                      std::vector<std::string_view>{"help"}, std::vector<std::string_view>{"convert", "a", "--help"},
                      std::vector<std::string_view>{"frobnicate", "--help"}}) {
        auto r = parse_args(args);
        ASSERT_TRUE(std::holds_alternative<Options>(r));
        EXPECT_EQ(std::get<Options>(r).command, Command::help);
    }
    EXPECT_EQ(std::get<Options>(parse({"--version"})).command, Command::version);
}

TEST(Args, LangOptionIsFoundBeforeParsing) {
    // The prescan skips an unknown option that parse_args would reject, and stops at "--".
    EXPECT_EQ(lang_option({"convert", "--frob", "--lang", "fr"}), std::optional<std::string>("fr"));
    EXPECT_EQ(lang_option({"--lang=FR-be", "x"}), std::optional<std::string>("fr"));
    EXPECT_EQ(lang_option({"--lang=de"}), std::nullopt);
    EXPECT_EQ(lang_option({"--", "--lang=fr"}), std::nullopt);
}

}  // namespace
