/*
 * Turns plain text into a document and a document back into plain text, recording what the text
 * cannot keep. read_document makes one paragraph per line, with tabs as tab breaks, and copies
 * everything but the body from a blank document. write_document walks the body with Writer, which
 * gathers one line per paragraph or table row and adds losses as it goes. It then adds losses for
 * headers, footers and page setup, encodes the joined lines, and adds an encoding loss when the
 * encoder fell back.
 */
#include "text/document.h"

#include <string>
#include <vector>

#include "model/node.h"

namespace oru::text {

namespace {

using model::Block;
using model::BlockList;
using model::Inline;
using model::InlineType;
using model::Value;

// Splits at CR LF, lone CR and lone LF: "a\r\nb\n" gives "a" and "b", with the trailing empty
// piece dropped. Empty text gives one empty line, and so does "\n".
std::vector<std::u16string_view> split_lines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    // A text ending with a line break has no empty last line.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

std::vector<model::BlockPtr> blocks_of(const model::BlockList& list) { return list.to_vector(); }

std::vector<std::pair<std::string, std::vector<model::BlockPtr>>> stories_of(const model::StoryMap& map) {
    std::vector<std::pair<std::string, std::vector<model::BlockPtr>>> out;
    for (const auto& [key, blocks] : map) out.emplace_back(key, blocks_of(blocks));
    return out;
}

template <class T>
std::vector<std::pair<std::string, T>> entries_of(const model::OrderedMap<T>& map) {
    return {map.begin(), map.end()};
}

// Gathers the lines of the body and what they cannot keep.
class Writer {
public:
    Writer(const model::Document& doc, const TextFileDescription& description)
        : doc_(doc), eol_(eol_chars(description.eol)) {}

    void blocks(const BlockList& list) {
        for (const auto& b : list) block(*b);
    }

    // Every line, the last included, is followed by the end of line, so the text ends with a line
    // break unless there are no lines.
    std::u16string text() const {
        std::u16string out;
        for (const auto& line : lines) {
            out += line;
            out += eol_;
        }
        return out;
    }

    std::vector<std::u16string> lines;
    losses::LossRecord losses;

private:
    void block(const Block& b) {
        if (b.type == model::BlockType::Island) {
            losses.add("island." + b.kind);
        } else if (b.is_table()) {
            table(b);
        } else {
            paragraph(b);
        }
    }

    // A heading, a defined style, a list and any own paragraph property are each reported as
    // losses, and the text is kept as one line.
    void paragraph(const Block& p) {
        if (is_heading(p) || has_defined_style(p)) losses.add("formatting");
        if (p.list) losses.add("list");
        if (p.props.size() > 0) losses.add("paragraphLayout");
        lines.push_back(inline_text(p));
    }

    void table(const Block& t) {
        // One row of one cell is only a frame: its blocks are written as if in the body.
        if (t.rows.size() == 1 && t.rows[0]->cells.size() == 1) {
            blocks(t.rows[0]->cells[0]->blocks);
            return;
        }
        // Any other table becomes one line per row with cells separated by a tab, so a row of "a"
        // and "b" writes "a\tb".
        losses.add("table");
        for (const auto& row : t.rows) {
            std::u16string line;
            for (std::size_t i = 0; i < row->cells.size(); ++i) {
                if (i) line += u'\t';
                line += cell_text(*row->cells[i]);
            }
            lines.push_back(std::move(line));
        }
    }

    // The texts of a cell's paragraphs and nested tables' cells, in order, the empty ones left
    // out, joined by one space. Inside a table only inline losses count.
    std::u16string cell_text(const model::Cell& cell) {
        std::u16string out;
        // Empty pieces are skipped, so no doubled or leading spaces appear: pieces "a", "" and "b"
        // give "a b".
        auto add = [&](std::u16string piece) {
            if (piece.empty()) return;
            if (!out.empty()) out += u' ';
            out += piece;
        };
        for (const auto& b : cell.blocks) {
            if (b->is_paragraph()) {
                add(inline_text(*b));
            } else if (b->is_table()) {
                for (const auto& row : b->rows)
                    for (const auto& c : row->cells) add(cell_text(*c));
            }
        }
        return out;
    }

    std::u16string inline_text(const Block& p) {
        std::u16string out;
        for (const auto& in : p.inlines) {
            switch (in->type) {
            case InlineType::Text:
                out += in->text;
                if (in->marks.size() > 0) losses.add("formatting");
                break;
            // A tab break writes a tab. Any other break writes the end of line inside the line,
            // splitting it in the file, and only a kind other than line counts as a page break
            // loss.
            case InlineType::Break:
                if (in->kind == "tab") {
                    out += u'\t';
                } else {
                    out += eol_;
                    if (in->kind != "line") losses.add("pageBreak");
                }
                break;
            case InlineType::Image:
                losses.add("image");
                break;
            case InlineType::Island:
                losses.add("island." + in->kind);
                break;
            }
        }
        return out;
    }

    // A paragraph is a heading when its own outlineLevel is above zero, or failing that, when its
    // style in the document's styles map has an outline above zero.
    bool is_heading(const Block& p) const {
        if (const Value* own = p.props.find("outlineLevel"); own && own->as_number() > 0) return true;
        if (!p.style) return false;
        const Value* style = doc_.styles.find(*p.style);
        if (!style) return false;
        const Value* outline = style->find("outline");
        return outline && outline->as_number() > 0;
    }

    // Normal and Standard are not counted; any other style name found in the document's styles map
    // is.
    bool has_defined_style(const Block& p) const {
        return p.style && *p.style != "Normal" && *p.style != "Standard" && doc_.styles.contains(*p.style);
    }

    const model::Document& doc_;
    std::u16string_view eol_;
};

}  // namespace

model::DocPtr read_document(std::u16string_view text, const model::Document& blank) {
    std::vector<model::BlockPtr> body;
    std::size_t counter = 0;
    for (std::u16string_view line : split_lines(text)) {
        model::Inlines inlines;
        std::size_t start = 0;
        // Runs to one past the end so the last piece is flushed: "a\t\tb" gives text a, tab, tab,
        // text b. The empty piece between the tabs adds no text node.
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != u'\t') continue;
            if (i > start) inlines.push_back(model::text_node(std::u16string(line.substr(start, i - start))));
            if (i < line.size()) inlines.push_back(model::break_node("tab"));
            start = i + 1;
        }
        // Paragraph ids count up from t1 in line order.
        body.push_back(model::paragraph_node({.id = "t" + std::to_string(++counter), .inlines = std::move(inlines)}));
    }
    model::DocumentOptions options;
    options.format = blank.format;
    options.body = std::move(body);
    options.headers = stories_of(blank.stories.headers);
    options.footers = stories_of(blank.stories.footers);
    options.sections = blank.sections;
    options.styles = entries_of(blank.styles);
    options.lists = entries_of(blank.lists);
    options.assets = entries_of(blank.assets);
    options.lang = blank.lang;
    options.source = blank.source;
    return model::create_document(std::move(options));
}

// Losses from the body come first, then those from outside it, and the encoding loss last, once
// encode has reported fell_back.
Written write_document(const model::Document& doc, const TextFileDescription& description) {
    Writer w(doc, description);
    w.blocks(doc.stories.body);
    add_outside_body_losses(doc, w.losses);
    Encoded encoded = encode(w.text(), description);
    Written out{std::move(encoded.bytes), std::move(w.losses)};
    if (encoded.fell_back) out.losses.add("encoding");
    return out;
}

namespace {

// A story holds content when any block is not a paragraph or a paragraph has inlines, so a story
// of only empty paragraphs counts as empty.
bool holds_content(const model::BlockList& story) {
    for (const auto& b : story)
        if (!b->is_paragraph() || !b->inlines.empty()) return true;
    return false;
}

}  // namespace

void add_outside_body_losses(const model::Document& doc, losses::LossRecord& losses) {
    for (const auto& [key, story] : doc.stories.headers)
        if (holds_content(story)) losses.add("headers");
    for (const auto& [key, story] : doc.stories.footers)
        if (holds_content(story)) losses.add("footers");

    // More than one section is a page loss. Otherwise the first section's page size and margins
    // are compared with fixed values. A margin side that is missing or null, or a missing width or
    // height, is not compared.
    bool changed = doc.sections.size() > 1;
    if (!changed && !doc.sections.empty()) {
        const model::Value& props = doc.sections.front()->props;
        if (const model::Value* size = props.find("pageSize")) {
            const model::Value* w = size->find("w");
            const model::Value* h = size->find("h");
            if ((w && w->as_number() != 11906) || (h && h->as_number() != 16838)) changed = true;
        }
        if (const model::Value* margin = props.find("pageMargin")) {
            for (const char* side : {"top", "right", "bottom", "left"}) {
                const model::Value* m = margin->find(side);
                if (m && !m->is_null() && m->as_number() != 1417) changed = true;
            }
        }
    }
    if (changed) losses.add("page");
}

}  // namespace oru::text

