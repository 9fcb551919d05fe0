// Writer document -> Markdown text: the body turned into a Markdown tree block by block (code
// paragraphs gathered into fenced blocks, list paragraphs nested by level), rendered by the
// Markdown renderer, with what Markdown cannot express listed as save losses.
#include <string>
#include <vector>

#include "base/utf.h"
#include "markdown/md.h"
#include "mddoc/inline_writer.h"
#include "mddoc/mddoc.h"
#include "mddoc/shared.h"
#include "model/node.h"
#include "text/document.h"

namespace oru::mddoc {

// Matches a font name against the list, ignoring ASCII letter case. Lengths must be equal, then
// each byte pair is compared with bit 0x20 set on both, so 'C' (0x43) and 'c' (0x63) agree and
// "consolas" matches "Consolas".
bool is_monospace(std::string_view font) {
    static constexpr std::string_view kFonts[] = {"Courier New", "Liberation Mono", "Consolas", "Courier",
                                                  "Menlo", "Monaco", "DejaVu Sans Mono", "Cousine"};
    for (std::string_view f : kFonts) {
        if (f.size() != font.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < f.size() && same; ++i)
            same = (f[i] | 0x20) == (font[i] | 0x20);
        if (same) return true;
    }
    return false;
}

namespace {

using markdown::Node;
using markdown::NodeType;
using model::Block;
using model::Value;

// Turns blocks into a Markdown tree in one pass while holding two pieces of open state. One is a
// stack of nested lists that list paragraphs extend. The other is a fenced code block whose lines
// are gathered in codeLines_ and only copied into its literal by endCode. Blocks that cannot
// continue either state close it first. body() must run before render(), which ends any code block
// still open.
class Writer {
public:
    // inlines_ is declared after tree_ and losses, so both are already built when it is handed
    // references to them.
    explicit Writer(const model::Document& doc) : doc_(doc), inlines_(tree_, losses) {}

    void body() { blocks(doc_.stories.body); }

    std::string render() {
        // Without this, a code block still open at the end of the body would be rendered without
        // its lines.
        endCode();
        std::string text = markdown::renderMarkdown(tree_.root);
        // A byte-order mark at the start would be dropped when the text is read back.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.replace(0, 3, "&#xFEFF;");
        // A first line of "+++" would be read back as the start of a front matter block.
        std::size_t i = 0;
        while (i < 3 && i < text.size() && text[i] == '+') ++i;
        // Only three pluses followed by nothing but spaces or tabs up to the line end count.
        // "++++" stops at the fourth character and is left alone, while "+++\n" becomes "\+++\n".
        if (i == 3) {
            std::size_t j = 3;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
            if (j == text.size() || text[j] == '\n') text.insert(0, "\\");
        }
        return text;
    }

    losses::LossRecord losses;

private:
    // One entry per open nesting level, innermost last: the list node, the id of the document list
    // it came from and the level it stands for.
    struct OpenList {
        Node* list;
        std::string listId;
        std::int64_t level;
    };

    void blocks(const model::BlockList& list) {
        for (const auto& b : list) block(*b);
    }

    // Islands and multi-cell tables end any open list or code block. A table of one row and one
    // cell is written as its blocks and returns without closing anything, so a list or fence
    // around it continues through it.
    void block(const Block& b) {
        if (b.type == model::BlockType::Island) {
            losses.add("island." + b.kind);
            closeLists();
            endCode();
        } else if (b.is_table()) {
            if (b.rows.size() == 1 && b.rows[0]->cells.size() == 1) {
                blocks(b.rows[0]->cells[0]->blocks);
                return;
            }
            closeLists();
            endCode();
            table(b);
        } else {
            paragraph(b);
        }
    }

    // The heading level of a paragraph (its own outline level, else its style's), 0 for none.
    int headingLevel(const Block& p) const {
        double level = 0;
        if (const Value* own = p.props.find("outlineLevel"); own && own->is_number()) {
            level = own->as_number();
        } else if (p.style) {
            if (const Value* style = doc_.styles.find(*p.style))
                if (const Value* outline = style->find("outline"); outline && outline->is_number())
                    level = outline->as_number();
        }
        // The negated test also catches NaN. Levels above 6 become 6 and fractions are cut, so an
        // outlineLevel of 8 gives ###### and 2.7 gives ##.
        if (!(level > 0)) return 0;
        return level > 6 ? 6 : static_cast<int>(level);
    }

    static bool isMonospaceText(const model::Inline& in) {
        if (in.type != model::InlineType::Text) return false;
        const Value* font = in.marks.find("font");
        return font && is_monospace(font->as_string());
    }

    // Inlines that write nothing at the edge of a paragraph: breaks, white space, pictures and
    // islands.
    static bool writesNothingAtEdge(const model::Inline& in) {
        if (in.type != model::InlineType::Text) return true;
        // White space in a monospace font is code content, so a paragraph of two code-font spaces
        // still counts as code.
        if (isMonospaceText(in)) return false;
        for (char16_t c : in.text)
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f' && c != u'\v') return false;
        return true;
    }

    // The inlines of a code paragraph: between what writes nothing at its edges, monospace text
    // only (and at least one). Empty when the paragraph is no code.
    static std::pair<std::size_t, std::size_t> codeSpan(const Block& p) {
        // Trims edge inlines from both ends, then requires every inline left to be monospace text.
        // Example: a tab break, "int a;" in Consolas and a plain space give {1, 2}. A plain letter
        // anywhere inside gives {0, 0}. A paragraph trimmed away entirely gives an empty range
        // that need not start at 0.
        std::size_t from = 0, to = p.inlines.size();
        while (from < to && writesNothingAtEdge(*p.inlines[from])) ++from;
        while (to > from && writesNothingAtEdge(*p.inlines[to - 1])) --to;
        for (std::size_t i = from; i < to; ++i)
            if (!isMonospaceText(*p.inlines[i])) return {0, 0};
        return {from, to};
    }

    static bool isCode(const Block& p) {
        auto [from, to] = codeSpan(p);
        return to > from;
    }

    // Layout that Markdown drops: alignment other than left, a non-empty indent or spacing object,
    // or a true keep or page-break-before flag.
    bool hasLayout(const Block& p) const {
        const Value& props = p.props;
        if (const Value* align = props.find("align"); align && !align->is_null() && align->as_string() != "left")
            return true;
        for (const char* key : {"indent", "spacing"})
            if (const Value* v = props.find(key); v && !v->is_null() && !(v->is_object() && v->size() == 0))
                return true;
        for (const char* key : {"keepNext", "keepLines", "pageBreakBefore"})
            if (const Value* v = props.find(key); v && v->as_bool()) return true;
        return false;
    }

    void paragraph(const Block& p) {
        int level = headingLevel(p);
        bool inList = p.list && level == 0;
        // An empty paragraph only joins a fence that is already open, so empty paragraphs outside
        // code write nothing instead of opening one.
        if (!inList && level == 0 && (isCode(p) || (p.inlines.empty() && code_))) {
            // Code, and empty lines inside or after it, go into one fenced block.
            closeLists();
            if (!code_) {
                code_ = tree_.make(NodeType::code_block);
                code_->details().isFenced = true;
                tree_.root->appendChild(code_);
                codeLines_.clear();
            }
            std::string line;
            auto [from, to] = codeSpan(p);
            // Every inline is checked for losses, but only text inside the code span reaches the
            // line, so white space and breaks at the edges are dropped.
            for (std::size_t i = 0; i < p.inlines.size(); ++i) {
                const model::Inline& in = *p.inlines[i];
                if (in.type == model::InlineType::Image) losses.add("image");
                else if (in.type == model::InlineType::Island) losses.add("island." + in.kind);
                else if (in.type == model::InlineType::Break && in.kind != "line" && in.kind != "tab") losses.add("pageBreak");
                if (in.type != model::InlineType::Text) continue;
                inlines_.reportMarks(in);
                if (i >= from && i < to) line += utf16_to_utf8(in.text);
            }
            // One line per paragraph; an empty paragraph adds an empty line inside the fence.
            codeLines_.push_back(std::move(line));
            return;
        }
        Node* node = tree_.make(level > 0 ? NodeType::heading : NodeType::paragraph);
        node->level = level;
        inlines_.write(p.inlines, node, level > 0 ? InlineMode::heading : InlineMode::paragraph);
        // A paragraph with nothing Markdown can hold (an empty list item, white space) is left
        // out as if it were not there.
        if (level == 0 && !node->firstChild) return;
        endCode();
        if (!inList) closeLists();
        if (hasLayout(p)) losses.add("paragraphLayout");
        if (inList) listItem(*p.list, node);
        else tree_.root->appendChild(node);
    }

    // A list paragraph as an item of the list of its level, opening and closing lists on the way.
    void listItem(const model::ListRef& ref, Node* para) {
        while (!open_.empty() && open_.back().level > ref.level) open_.pop_back();
        if (!open_.empty() && open_.back().level == ref.level && open_.back().listId != ref.listId) open_.pop_back();
        if (open_.empty() || open_.back().level < ref.level) {
            Node* list = tree_.make(NodeType::list);
            markdown::NodeDetails& d = list->details();
            const Value* def = doc_.lists.find(ref.listId);
            const Value* kind = def ? def->find("kind") : nullptr;
            // A missing definition or kind, or any kind other than number, gives a bullet list.
            bool ordered = kind && kind->as_string() == "number";
            d.listType = ordered ? markdown::ListType::ordered : markdown::ListType::bullet;
            d.listStart = 1;
            d.listDelimiter = '.';
            d.listBulletChar = '-';
            d.listTight = true;
            // A nested list goes into the last item of the enclosing list. That item always
            // exists, because an item is appended right after every list is opened.
            Node* parent = open_.empty() ? tree_.root : open_.back().list->lastChild;
            parent->appendChild(list);
            open_.push_back({list, ref.listId, ref.level});
        }
        Node* item = tree_.make(NodeType::item);
        item->appendChild(para);
        open_.back().list->appendChild(item);
    }

    // Only forgets the stack; lists already in the tree stay as written.
    void closeLists() { open_.clear(); }

    // Joins the gathered lines, ending each with a newline: "int a;", "" and "```" become "int
    // a;\n\n```\n".
    void endCode() {
        if (!code_) return;
        std::string literal;
        for (const auto& line : codeLines_) {
            literal += line;
            literal += '\n';
        }
        code_->literal = std::move(literal);
        code_ = nullptr;
        codeLines_.clear();
    }

    // A nested table's uncovered cells' paragraphs, in order, into one cell's content.
    void cellContent(const model::Cell& cell, std::vector<const Block*>& paragraphs) {
        for (const auto& b : cell.blocks) {
            if (b->is_paragraph()) {
                paragraphs.push_back(b.get());
            } else if (b->is_table()) {
                losses.add("nestedTable");
                for (const auto& row : b->rows)
                    for (const auto& c : row->cells)
                        if (!c->props.get("covered").as_bool()) cellContent(*c, paragraphs);
            } else {
                losses.add("island." + b->kind);
            }
        }
    }

    void table(const Block& t) {
        // The column count is that of the longest row; shorter rows are padded with empty cells,
        // and a table with no cells writes nothing. The first row is always the header row, since
        // a Markdown table needs one.
        std::size_t columns = 0;
        for (const auto& row : t.rows) columns = std::max(columns, row->cells.size());
        if (columns == 0) return;
        Node* table = tree_.make(NodeType::table);
        table->details().align.assign(columns, markdown::Align::none);
        bool header = true;
        for (const auto& row : t.rows) {
            Node* r = tree_.make(NodeType::table_row);
            r->isHeader = header;
            for (std::size_t c = 0; c < columns; ++c) {
                Node* cell = tree_.make(NodeType::table_cell);
                cell->isHeader = header;
                r->appendChild(cell);
                if (c >= row->cells.size()) continue;
                const model::Cell& source = *row->cells[c];
                // A covered cell stays an empty cell so the column count holds, as in "| a |  |".
                if (source.props.get("covered").as_bool()) continue;
                // Each spanning cell records its own merged entry.
                if (source.props.get("colSpan").as_number() > 1 || source.props.get("rowSpan").as_number() > 1)
                    losses.add("merged");
                std::vector<const Block*> paragraphs;
                cellContent(source, paragraphs);
                model::Inlines joined;
                for (const Block* p : paragraphs) {
                    // Empty paragraphs are skipped and the rest are joined by single spaces, since
                    // a Markdown cell holds one line: b plus a nested x and y give "b x y".
                    if (p->inlines.empty()) continue;
                    if (!joined.empty()) joined.push_back(model::text_node(u" "));
                    joined.insert(joined.end(), p->inlines.begin(), p->inlines.end());
                }
                inlines_.write(joined, cell, InlineMode::cell);
            }
            table->appendChild(r);
            header = false;
        }
        tree_.root->appendChild(table);
    }

    const model::Document& doc_;
    markdown::Tree tree_;
    InlineWriter inlines_;
    std::vector<OpenList> open_;
    Node* code_ = nullptr;
    std::vector<std::string> codeLines_;
};

}  // namespace

// Losses from outside the body are added only after the body is written and rendered, so they
// follow the body's entries.
WriteResult write(const model::Document& doc) {
    Writer w(doc);
    w.body();
    std::string text = w.render();
    text::add_outside_body_losses(doc, w.losses);
    return {std::move(text), std::move(w.losses)};
}

}  // namespace oru::mddoc
