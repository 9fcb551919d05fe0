#pragma once
// The Markdown facade: CommonMark with the pipe tables, task items, strikethrough and extended
// autolinks of the GitHub dialect, limited so that hostile text fails cleanly.
//
//   Tree t = parse(text);            // throws ContractError "md/limit-exceeded" on a limit
//   std::string html = renderHtml(t);
//   std::string md = renderMarkdown(t.root);
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "markdown/errors.h"
#include "markdown/node.h"

namespace oru::markdown {

// A limit of kUnlimited switches that limit off.
inline constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

struct Options {
    std::uint64_t maxNodes = 100000;
    std::uint64_t maxDepth = 1000;
    std::uint64_t maxUrlLength = 8192;
    bool smart = false;              // curly quotes from straight ones
    bool smartDashes = false;        // "--", "---" and "..." to dashes and an ellipsis
    bool extendedAutolinks = true;   // bare URLs, "www." names and e-mail addresses
    bool sourcepos = false;          // the HTML renderer writes data-sourcepos on blocks
    bool tagfilter = false;          // the HTML renderer neutralises <script>, <title>, ... in raw HTML
};

// Parses UTF-8 Markdown. Lines end at CR LF, LF or CR. Fails only on a limit (ContractError
// "md/limit-exceeded", context naming the limit) or on an internal rule (ParseError
// "md/parse-error"); nothing partial is returned.
Tree parse(std::string_view text, const Options& options = {});

// HTML in the reference renderer's form (the form of the CommonMark and GFM examples).
std::string renderHtml(const Tree& tree, const Options& options = {});
std::string renderHtml(const Node* root, const Options& options = {});

// Markdown text that parses back to the same tree: the document's blocks separated by one empty
// line, text escaped where it would otherwise read as syntax, ending with a line feed. A root
// that is not a document node fails with RenderError "md/render-invalid-root".
std::string renderMarkdown(const Node* root);
// The text parsed (with these options) and rendered back.
std::string renderMarkdown(std::string_view text, const Options& options = {});

// The tree as JSON: { "type", "sourcepos", the fields that are set, "children" }.
std::string treeJson(const Node* root);

}  // namespace oru::markdown
