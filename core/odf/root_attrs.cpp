/*
 * Reads the attributes of a part's root element without parsing the whole part. firstStartTag
 * skips a byte-order mark, white space, processing instructions, comments and declarations to
 * reach the first start tag. rootAttrsOf then parses only that tag, made self-closing, with the
 * XML parser. The search looks at the first 4096 bytes and doubles the window while the tag is cut
 * off. sourceNamespaces keeps the xmlns: attributes as a prefix-to-URI map of the kind
 * declareNamespaces takes as carried.
 */
#include "odf/root_attrs.h"

#include <algorithm>

#include "xml/parser.h"

namespace oru::odf {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The first start tag of s ("<name ...>"), or nothing when s ends before it is complete.
std::optional<std::string_view> firstStartTag(std::string_view s) {
    std::size_t i = 0;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // The empty view means give up for good, while nullopt means the window ended before the
        // tag did.
        if (c != '<') return std::string_view();  // text before the root: not a part we can read
        if (s.compare(i, 2, "<?") == 0) {
            auto e = s.find("?>", i + 2);
            if (e == npos) return std::nullopt;
            i = e + 2;
        } else if (s.compare(i, 4, "<!--") == 0) {
            auto e = s.find("-->", i + 4);
            if (e == npos) return std::nullopt;
            i = e + 3;
        } else if (s.compare(i, 2, "<!") == 0) {
            // A declaration, possibly with an internal subset in brackets and quoted literals.
            std::size_t j = i + 2;
            // depth counts the brackets of an internal subset so a '>' inside it does not end the
            // declaration; quoted literals hide both brackets and '>'.
            int depth = 0;
            char quote = 0;
            for (; j < s.size(); ++j) {
                char d = s[j];
                if (quote) {
                    if (d == quote) quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '[') {
                    ++depth;
                } else if (d == ']') {
                    --depth;
                } else if (d == '>' && depth <= 0) {
                    break;
                }
            }
            if (j >= s.size()) return std::nullopt;
            i = j + 1;
        } else {
            char quote = 0;
            // Quotes are tracked so a '>' inside an attribute value does not end the tag.
            for (std::size_t j = i + 1; j < s.size(); ++j) {
                char d = s[j];
                if (quote) {
                    if (d == quote) quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '>') {
                    return s.substr(i, j + 1 - i);
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<OwnedAttr> rootAttrsOf(std::string_view text) {
    // For example, a 10000-byte part whose root tag ends at byte 5000 is tried with a 4096-byte
    // window (cut off), then 8192 (found). Once the window covers the whole text and no complete
    // tag is found, the result is empty.
    for (std::size_t n = 4096;; n *= 2) {
        std::size_t len = std::min(n, text.size());
        auto tag = firstStartTag(text.substr(0, len));
        if (!tag) {
            if (len == text.size()) return {};
            continue;
        }
        // Text before the root: no attributes.
        if (tag->empty()) return {};
        // The tag alone, made self-closing.
        std::string alone(tag->substr(0, tag->size() - 1));
        // A tag already ending in "/>" keeps its slash; "<r a=\"1\">" becomes "<r a=\"1\"/>".
        if (alone.back() != '/') alone += '/';
        alone += '>';
        try {
            xml::Document d = xml::parse(alone);
            std::vector<OwnedAttr> out;
            for (const auto& a : d.root().attrs()) out.push_back({std::string(a.name), std::string(a.value)});
            return out;
        } catch (const Error&) {
            // Any parse failure yields no attributes rather than an error.
            return {};
        }
    }
}

std::vector<OwnedAttr> sourceRootAttrs(const Package& package, std::string_view part) {
    const Bytes* b = package.parts.find(part);
    if (!b) return {};
    return rootAttrsOf(as_chars(*b));
}

NamespaceMap sourceNamespaces(const Package& package, std::string_view part) {
    NamespaceMap out;
    for (const auto& a : sourceRootAttrs(package, part))
        if (a.name.compare(0, 6, "xmlns:") == 0) out.emplace(a.name.substr(6), a.value);
    return out;
}

}  // namespace oru::odf
