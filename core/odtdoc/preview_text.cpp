/*
 * Extracts the readable text of kept ODT elements, and of comments, for the page view. A Collector
 * walks the tree depth-first and collapses white space as it appends. It turns text:s, tabs and
 * line breaks into characters, wraps paragraphs in line feeds and notes text under text:deletion.
 * tidy then strips spaces and tabs beside line feeds, merges line feeds and cuts to kMaxPreview
 * code points. commentText runs a fresh Collector per top-level paragraph, heading or list of an
 * annotation and joins the results with single spaces.
 */
#include <charconv>

#include "odtdoc/preview.h"

namespace oru::odtdoc {

namespace {

// This limit counts code points, not bytes. The collector stops at four times this in bytes,
// enough for kMaxPreview code points of up to four UTF-8 bytes each.
constexpr std::size_t kMaxPreview = 4000;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool skipped(std::string_view name) {
    return name == "office:change-info" || name == "office:annotation" || name == "office:annotation-end" ||
           name == "svg:desc" || name == "svg:title" || name == "text:tracked-changes" || name == "text:note-citation" ||
           name == "text:bookmark" || name == "text:bookmark-start" || name == "text:bookmark-end" ||
           name == "draw:contour-polygon" || name == "draw:contour-path";
}

struct Collector {
    std::string out;
    bool struck = false;
    bool lastSpace = true;  // collapse white space; none at a line start
    // Walks iteratively-bounded depth: the XML parser already limits nesting.
    void walk(const xml::Node& n, bool deleted) {
        // The check runs once per node, so a single long text node can still push out past the
        // limit.
        if (out.size() > kMaxPreview * 4) return;
        if (n.is_text()) {
            for (char c : n.value()) {
                if (isSpace(c)) {
                    if (!lastSpace) out += ' ';
                    lastSpace = true;
                } else {
                    out += c;
                    lastSpace = false;
                }
            }
            // struck is set only by non-empty text or text:s under a deletion. A tab or line break
            // alone does not set it.
            if (deleted && !n.value().empty()) struck = true;
            return;
        }
        auto name = n.name();
        if (skipped(name)) return;
        if (name == "text:s") {
            std::int64_t count = 1;
            if (auto c = n.attr("text:c")) {
                std::int64_t v = 0;
                auto [p, ec] = std::from_chars(c->data(), c->data() + c->size(), v);
                // Only a whole number above 1 is used, capped at 100. A missing, malformed, partly
                // numeric or smaller value gives one space. For example, "250" gives 100 spaces
                // and "3x" gives 1.
                if (ec == std::errc() && p == c->data() + c->size() && v > 1) count = v > 100 ? 100 : v;
            }
            out.append(static_cast<std::size_t>(count), ' ');
            // Spaces from text:s are never collapsed. Because lastSpace is left false, following
            // white space still adds one more space.
            lastSpace = false;
            if (deleted) struck = true;
            return;
        }
        if (name == "text:tab") {
            out += '\t';
            lastSpace = false;
            return;
        }
        if (name == "text:line-break") {
            out += '\n';
            lastSpace = true;
            return;
        }
        bool para = name == "text:p" || name == "text:h";
        // The deletion flag passes to every descendant. text:deletion itself is walked, not
        // skipped.
        bool del = deleted || name == "text:deletion";
        if (para) {
            out += '\n';
            lastSpace = true;
        }
        for (const auto& c : n.children()) walk(c, del);
        if (para) {
            out += '\n';
            lastSpace = true;
        }
    }
};

// Cuts UTF-8 text to at most max code points.
void cutCodePoints(std::string& s, std::size_t max) {
    // The count is compared before it is incremented, so the cut falls on the lead byte of code
    // point max+1 and a multi-byte character is never split. For example, max 2 on "aéb" resizes
    // just before b.
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count++ == max) {
            s.resize(i);
            return;
        }
    }
}

std::string tidy(const std::string& raw) {
    // Spaces and tabs around line feeds go; runs of line feeds become one.
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\n') {
            while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
            // A line feed is added only after other text, so repeats collapse and none can lead.
            // For example, "a \n\n  b" becomes "a\nb".
            if (!out.empty() && out.back() != '\n') out += '\n';
            while (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t' || raw[i + 1] == '\n')) ++i;
            continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    std::size_t start = 0;
    while (start < out.size() && out[start] == '\n') ++start;
    out.erase(0, start);
    cutCodePoints(out, kMaxPreview);
    return out;
}

}  // namespace

TextPreview textPreview(std::span<const xml::Node> nodes) {
    Collector c;
    for (const auto& n : nodes) c.walk(n, false);
    TextPreview p;
    p.text = tidy(c.out);
    // struck is dropped when tidy leaves no text at all.
    p.struck = c.struck && !p.text.empty();
    return p;
}

std::string commentText(const xml::Node& annotation) {
    std::string out;
    bool lastSpace = true;
    auto add = [&](std::string_view s) {
        for (char ch : s) {
            if (isSpace(ch)) {
                if (!lastSpace) out += ' ';
                lastSpace = true;
            } else {
                out += ch;
                lastSpace = false;
            }
        }
    };
    for (const auto& c : annotation.children()) {
        // Only direct paragraph, heading and list children are read. add collapses white space
        // across them, so the line feeds around paragraphs become single spaces.
        if (!c.is_element() || (c.name() != "text:p" && c.name() != "text:h" && c.name() != "text:list")) continue;
        Collector col;
        col.walk(c, false);
        add(col.out);
        add(" ");
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // The cut only applies beyond 16,000 bytes. A shorter comment keeps all its code points, even
    // past kMaxPreview.
    if (out.size() > kMaxPreview * 4) cutCodePoints(out, kMaxPreview);
    return out;
}

}  // namespace oru::odtdoc
