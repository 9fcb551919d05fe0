// The text preview of kept content: what the page shows in place of an island.
#include "base/utf.h"
#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"

namespace oru::docxdoc::detail {

namespace {

// Counted in code points, not bytes, both while collecting and in the final cut.
constexpr std::size_t kMaxChars = 4000;

// Properties, field instructions, comment anchors and drawing placement data add no text. Elements
// with the wp14 prefix are skipped as well.
bool skipped_element(std::string_view n) {
    static const std::string_view names[] = {
        "w:instrText",     "w:delInstrText", "w:fldChar",   "w:commentReference", "w:rPr",          "w:pPr",
        "wp:positionH",    "wp:positionV",   "wp:simplePos", "wp:extent",        "wp:effectExtent", "wp:docPr",
        "wp:wrapPolygon",  "wp:posOffset",   "wp:align",    "w:sectPr",           "w:tblPr",        "w:tcPr",
        "w:trPr",          "w:tblGrid",      "m:rPr",       "m:ctrlPr"};
    for (auto s : names)
        if (n == s) return true;
    return docx::prefix_of(n) == "wp14";
}

// Whitespace-only raw text nodes are dropped, since they are usually indentation between elements.
// Text under w:t is read through text_content and is not filtered this way.
bool only_space(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Accumulates the preview. chars counts code points appended so far. struck turns true once any
// deleted text is added. last records the kind of the latest content, so that textPreview can tell
// whether the preview ends in a page break.
struct Collector {
    std::string text;
    std::size_t chars = 0;
    bool struck = false;
    enum Last { None, Text, PageBreak, Other } last = None;

    // Copies one whole UTF-8 sequence at a time: a byte plus any continuation bytes (10xxxxxx)
    // after it. A two-byte "é" therefore counts as one char, and the limit never splits a
    // sequence. struck and last are still updated once the limit is reached.
    void add(std::string_view s, bool deleted) {
        if (s.empty()) return;
        if (deleted) struck = true;
        last = Text;
        std::size_t i = 0;
        while (i < s.size() && chars < kMaxChars) {
            std::size_t j = i + 1;
            while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
            text.append(s.substr(i, j - i));
            ++chars;
            i = j;
        }
    }
    // Tabs and line feeds also count toward the limit.
    void control(char c) {
        if (chars < kMaxChars) {
            text += c;
            ++chars;
        }
    }

    void raw(const xml::Node& n, bool deleted, int depth) {
        // The depth limit stops recursion on very deeply nested raw XML.
        if (depth > 1100) return;
        if (n.is_text()) {
            if (!only_space(n.value())) add(n.value(), deleted);
            return;
        }
        auto name = n.name();
        if (skipped_element(name)) return;
        if (name == "w:t" || name == "w:delText" || name == "m:t") {
            add(n.text_content(), deleted || name == "w:delText");
            return;
        }
        if (name == "w:tab" || name == "w:ptab") {
            control('\t');
            last = Other;
            return;
        }
        if (name == "w:br" || name == "w:cr") {
            control('\n');
            last = n.attr_or("w:type", "") == "page" ? PageBreak : Other;
            return;
        }
        // The first choice that adds text wins, and later choices are only tried while nothing has
        // been added. The first fallback is used only when no choice produced anything. For
        // example, a choice holding only a drawing with no text lets the fallback text through.
        if (name == "mc:AlternateContent") {
            const xml::Node* fallback = nullptr;
            std::size_t before = text.size();
            for (const auto& c : n.children()) {
                if (!c.is_element()) continue;
                if (c.name() == "mc:Choice" && text.size() == before) raw(c, deleted, depth + 1);
                else if (c.name() == "mc:Fallback" && !fallback) fallback = &c;
            }
            if (text.size() == before && fallback) raw(*fallback, deleted, depth + 1);
            return;
        }
        // Deletion is passed down from w:del and w:moveFrom to everything beneath them.
        bool del = deleted || name == "w:del" || name == "w:moveFrom";
        bool para = name == "w:p";
        if (name == "w:drawing" || name == "w:pict" || name == "w:object") last = Other;
        // A paragraph is framed by line feeds. Repeated ones are merged later by tidy.
        if (para) control('\n');
        for (const auto& c : n.children()) raw(c, del, depth + 1);
        if (para) control('\n');
    }

    void run_child(const docx::RunChild& c, bool deleted) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, docx::Text>) add(x.value, deleted);
                else if constexpr (std::is_same_v<T, docx::DelText>) add(x.value, true);
                else if constexpr (std::is_same_v<T, docx::Tab>) {
                    control('\t');
                    last = Other;
                } else if constexpr (std::is_same_v<T, docx::Break>) {
                    control('\n');
                    last = x.kind.value_or("") == "page" ? PageBreak : Other;
                } else if constexpr (std::is_same_v<T, docx::Drawing>) {
                    // Set before the drawing's own content is read, so that keep below holds
                    // Other.
                    last = Other;
                    if (x.source) {
                        Last keep = last;
                        // A page break inside the drawing's source stays as last. Text inside it
                        // reverts to Other.
                        raw(*x.source, deleted, 0);
                        if (last == Text) last = keep;  // a drawing counts as a drawing, not as its text
                    }
                } else if constexpr (std::is_same_v<T, docx::Unknown>) {
                    raw(x.node, deleted, 0);
                }
            },
            c);
    }

    void inlines(const docx::Inlines& list, bool deleted) {
        for (const auto& in : list) inline_(in, deleted);
    }

    void inline_(const docx::Inline& in, bool deleted) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, docx::Run>) {
                    for (const auto& c : x.children) run_child(c, deleted);
                } else if constexpr (std::is_same_v<T, docx::Change>) {
                    // Deleted and moved-from changes mark all the text beneath them as deleted.
                    inlines(x.children, deleted || x.kind == "del" || x.kind == "moveFrom");
                } else if constexpr (std::is_same_v<T, docx::Hyperlink> || std::is_same_v<T, docx::SmartTag> ||
                                     std::is_same_v<T, docx::FldSimple> || std::is_same_v<T, docx::InlineSdt>) {
                    inlines(x.children, deleted);
                } else if constexpr (std::is_same_v<T, docx::UnknownInline>) {
                    raw(x.node, deleted, 0);
                }
            },
            in.v);
    }

    void blocks(const docx::Blocks& list) {
        for (const auto& b : list) block(b);
    }

    // Table cells are flattened in row order, and row or cell entries of other kinds are skipped.
    // Cell paragraphs bring their own line feeds, which keeps cells apart.
    void block(const docx::Block& b) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, docx::Paragraph>) {
                    control('\n');
                    inlines(x.children, false);
                    control('\n');
                } else if constexpr (std::is_same_v<T, docx::Table>) {
                    for (const auto& it : x.rows)
                        if (const auto* r = std::get_if<docx::Row>(&it.v))
                            for (const auto& ci : r->cells)
                                if (const auto* c = std::get_if<docx::Cell>(&ci.v)) blocks(c->children);
                } else if constexpr (std::is_same_v<T, docx::BlockSdt>) {
                    blocks(x.children);
                } else if constexpr (std::is_same_v<T, docx::UnknownBlock>) {
                    raw(x.node, false, 0);
                }
            },
            b.v);
    }
};

// Spaces and tabs around line feeds go, runs of line feeds become one, none at the ends.
std::string tidy(const std::string& s) {
    // Treats \r like \n. For example, "a \n\n  b\n" becomes "a\nb". A leading line feed is dropped
    // because out is still empty when it arrives.
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n' || c == '\r') {
            while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
            if (!out.empty() && out.back() != '\n') out += '\n';
            ++i;
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
            continue;
        }
        out += c;
        ++i;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // The result is cut again with the same limit.
    return cutCodePoints(out, kMaxChars);
}

}  // namespace

// Dispatches each node by its kind into one shared Collector. pageBreak holds only when the last
// content seen was a page break; text after it clears the flag.
TextPreview textPreview(const std::vector<NodeRef>& nodes) {
    Collector c;
    for (const auto& n : nodes) {
        if (const auto* rc = std::get_if<const docx::RunChild*>(&n)) c.run_child(**rc, false);
        else if (const auto* in = std::get_if<const docx::Inline*>(&n)) c.inline_(**in, false);
        else if (const auto* b = std::get_if<const docx::Block*>(&n)) c.block(**b);
        else if (const auto* x = std::get_if<const xml::Node*>(&n)) c.raw(**x, false, 0);
    }
    TextPreview out;
    out.text = tidy(c.text);
    out.struck = c.struck;
    out.pageBreak = c.last == Collector::PageBreak;
    return out;
}

}  // namespace oru::docxdoc::detail
