/*
 * Computes the plain text of a DOCX block list by walking the tree recursively. blocks_text joins
 * the text-bearing blocks of a list with a separator, and block_text renders one paragraph, table
 * or block control. inline_text appends the characters of runs and of the containers that wrap
 * them. Body paragraphs are joined by line feeds, paragraphs within one cell by a space, cells by
 * tabs and rows by line feeds.
 */
#include "docx/text.h"

namespace oru::docx {

namespace {

// Appends in document order. Any break kind gives a line feed. Other run children (drawings, field
// codes, deleted text) add nothing, and neither do markers, equations or unknown inlines.
void inline_text(const Inlines& list, std::string& out) {
    for (const auto& in : list)
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, Run>) {
                    for (const auto& c : x.children) {
                        if (const auto* t = std::get_if<Text>(&c)) out += t->value;
                        else if (std::holds_alternative<Tab>(c)) out += '\t';
                        else if (std::holds_alternative<Break>(c)) out += '\n';
                        else if (std::holds_alternative<NoBreakHyphen>(c)) out += "\u2011";
                    }
                } else if constexpr (std::is_same_v<T, Change>) {
                    // Deleted and moved-away text is not part of the document's text.
                    if (x.kind == "ins" || x.kind == "moveTo") inline_text(x.children, out);
                } else if constexpr (std::is_same_v<T, Hyperlink> || std::is_same_v<T, SmartTag> ||
                                     std::is_same_v<T, InlineSdt> || std::is_same_v<T, FldSimple>) {
                    inline_text(x.children, out);
                }
            },
            in.v);
}

// Declared ahead because blocks_text and block_text call each other for cells and block controls.
std::string block_text(const Block& b, std::string_view paragraphJoin);

std::string blocks_text(const Blocks& blocks, std::string_view join) {
    std::string out;
    bool first = true;
    for (const auto& b : blocks) {
        // Equations, markers and unknown blocks are skipped without a separator. An empty
        // paragraph or table still counts and adds one.
        bool text = std::holds_alternative<Paragraph>(b.v) || std::holds_alternative<Table>(b.v) ||
                    std::holds_alternative<BlockSdt>(b.v);
        if (!text) continue;
        if (!first) out += join;
        first = false;
        out += block_text(b, join);
    }
    return out;
}

std::string block_text(const Block& b, std::string_view join) {
    std::string out;
    if (const auto* p = std::get_if<Paragraph>(&b.v)) {
        inline_text(p->children, out);
    } else if (const auto* t = std::get_if<Table>(&b.v)) {
        bool firstRow = true;
        for (const auto& it : t->rows) {
            // Markers between rows add nothing, not even a line feed.
            const auto* r = std::get_if<Row>(&it.v);
            if (!r) continue;
            if (!firstRow) out += '\n';
            firstRow = false;
            bool firstCell = true;
            for (const auto& ci : r->cells) {
                const auto* c = std::get_if<Cell>(&ci.v);
                if (!c) continue;
                if (!firstCell) out += '\t';
                firstCell = false;
                // Paragraphs and nested tables within a cell are joined by a space, whatever the
                // caller's separator.
                out += blocks_text(c->children, " ");
            }
        }
    } else if (const auto* s = std::get_if<BlockSdt>(&b.v)) {
        // A block control passes its caller's separator down, so its paragraphs read like body
        // paragraphs.
        out += blocks_text(s->children, join);
    }
    return out;
}

}  // namespace

// Body-level blocks are joined by line feeds. An empty list gives "".
std::string toText(const Blocks& body) { return blocks_text(body, "\n"); }

}  // namespace oru::docx
