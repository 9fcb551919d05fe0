// Markdown text -> writer document: the Markdown tree mapped block by block onto the blank
// document, with what the writer cannot keep listed as open losses.
#include <algorithm>
#include <string>
#include <vector>

#include "base/utf.h"
#include "markdown/md.h"
#include "mddoc/mddoc.h"
#include "mddoc/shared.h"
#include "model/node.h"
#include "model/query.h"

namespace oru::mddoc {
namespace {

using markdown::Node;
using markdown::NodeType;
using model::BlockPtr;
using model::Value;

// Only space and tab count as blanks, so a fence line may carry trailing spaces or tabs but no
// other character after its three marks.
bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

// The line that starts at `pos` (without its line end) and where the next line starts.
std::string_view lineAt(std::string_view text, std::size_t pos, std::size_t& next) {
    // Stops at the first LF or CR. A CRLF pair is skipped as one line end, and a lone CR or LF as
    // one. For "ab\r\ncd" at pos 0 this returns "ab" with next 4. On the last line without a line
    // end, next is text.size().
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    next = end;
    if (end < text.size()) next = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
    return text.substr(pos, end - pos);
}

// The line must begin with exactly the three fence characters, with nothing but blanks after them.
// "--- " passes, "----" fails on its fourth character, and a line shorter than three characters
// never equals the fence.
bool isFence(std::string_view line, std::string_view fence) {
    if (line.substr(0, 3) != fence) return false;
    for (char c : line.substr(3))
        if (!isBlankChar(c)) return false;
    return true;
}

// The text without a front matter block ("---" or "+++", any lines, the same three characters),
// or nothing when it has none.
std::optional<std::string_view> withoutFrontMatter(std::string_view text) {
    // The opening fence must be the very first line, so a byte order mark has to be stripped
    // first. If nothing follows that line (next == first.size(), as for "---" alone), there is no
    // front matter. An unclosed block gives nullopt, so "---\nno closing line\n" is parsed as
    // Markdown and reads as a thematic break.
    std::size_t next = 0;
    std::string_view first = lineAt(text, 0, next);
    std::string_view fence = first.substr(0, 3);
    if ((fence != "---" && fence != "+++") || !isFence(first, fence) || next == first.size()) return std::nullopt;
    std::size_t pos = next;
    while (pos < text.size()) {
        std::string_view line = lineAt(text, pos, next);
        // Everything after the closing fence's line end is returned. The closing fence must use
        // the same characters as the opening one, so "---" never closes "+++".
        if (isFence(line, fence)) return text.substr(next);
        pos = next;
    }
    return std::nullopt;
}

// The deepest level of the 9-level list definitions reading makes.
constexpr std::int64_t kLastLevel = 8;

// The innermost list being read: the definition its items refer to and their level within it, from
// 0 to kLastLevel.
struct ListContext {
    std::string listId;
    std::int64_t level = 0;
};

// Turns a parsed Markdown tree into body blocks. It keeps one id counter for all blocks and a
// second for list definitions, collects the new list definitions in newLists_, and gathers losses
// as it goes. The caller runs blocks() on the root, then document() once, which moves newLists_
// out.
class Reader {
public:
    // used_ holds every id of the blank, so that the ids made here never collide with ids in its
    // headers, footers or other stories.
    explicit Reader(const model::Document& blank) : blank_(blank), used_(model::collect_ids(blank)) {}

    // depth counts the enclosing block quotes. list is the innermost enclosing list, or null at
    // top level; it passes through block quotes unchanged.
    void blocks(const Node* parent, int depth, const ListContext* list, std::vector<BlockPtr>& out) {
        for (const Node* n = parent->firstChild; n; n = n->next) block(n, depth, list, out);
    }

    model::DocPtr document(std::vector<BlockPtr> body) {
        // An empty Markdown text still yields a body of one empty paragraph.
        if (body.empty()) body.push_back(model::paragraph_node({.id = nextId()}));
        model::DocumentOptions options;
        options.format = blank_.format;
        options.body = std::move(body);
        for (const auto& [key, story] : blank_.stories.headers) options.headers.emplace_back(key, story.to_vector());
        for (const auto& [key, story] : blank_.stories.footers) options.footers.emplace_back(key, story.to_vector());
        // A section that starts at a block of the blank's body has nowhere to start now.
        std::vector<model::SectionPtr> sections;
        // Only sections without a start block are kept. When none remain, options.sections keeps
        // its default.
        for (const auto& s : blank_.sections)
            if (!s->start) sections.push_back(s);
        if (!sections.empty()) options.sections = std::move(sections);
        options.styles = {blank_.styles.begin(), blank_.styles.end()};
        options.lists = {blank_.lists.begin(), blank_.lists.end()};
        // New definitions follow the blank's own, in the order the lists were met in the text.
        for (auto& l : newLists_) options.lists.push_back(std::move(l));
        options.assets = {blank_.assets.begin(), blank_.assets.end()};
        options.lang = blank_.lang;
        options.source = blank_.source;
        return model::create_document(std::move(options));
    }

    losses::LossRecord losses;

private:
    // The counter is raised before use, so the first id is "m1". Any id the blank already uses is
    // skipped. Blocks, tables, rows and cells all draw on this one counter, so their numbers
    // interleave.
    std::string nextId() {
        std::string id;
        do id = "m" + std::to_string(++counter_);
        while (used_->count(id));
        return id;
    }

    // This counter runs separately from nextId(), and only the blank's list ids are checked, so
    // the first new list is "ml1" unless the blank already has that id.
    std::string nextListId() {
        std::string id;
        do id = "ml" + std::to_string(++listsMade_);
        while (blank_.lists.contains(id));
        return id;
    }

    // The blank's first paragraph style of this outline level.
    std::optional<std::string> headingStyle(int level) const {
        // "First" follows the iteration order of blank_.styles. The outline value must be a
        // number: an outline stored as a string never matches.
        for (const auto& [id, entry] : blank_.styles) {
            const Value* kind = entry.find("kind");
            const Value* outline = entry.find("outline");
            if (kind && kind->as_string() == "paragraph" && outline && outline->is_number() &&
                outline->as_number() == level)
                return id;
        }
        return std::nullopt;
    }

    static Value quoteIndent(int depth) {
        // Each enclosing quote adds 720 to the left indent, so depth 2 gives 1440. Outside quotes
        // the props stay empty.
        if (depth == 0) return Value::empty_object();
        return Value::object({{"indent", Value::object({{"left", Value(720 * depth)}})}});
    }

    // block() and listBlock() recurse once per level of nesting (up to the parser's depth
    // limit), so they keep their frames small: the work on one block is done in helpers that are
    // never inlined into them.
    void block(const Node* n, int depth, const ListContext* list, std::vector<BlockPtr>& out) {
        switch (n->type) {
        case NodeType::heading: heading(n, depth, out); break;
        case NodeType::paragraph: paragraph(n, depth, out); break;
        case NodeType::list: listBlock(n, depth, list, out); break;
        case NodeType::table: table(n, out); break;
        case NodeType::code_block: code(n, depth, out); break;
        // One "quote" loss per quote node. Its children are read one quote level deeper while
        // keeping the enclosing list, so nested quotes widen the indent.
        case NodeType::block_quote:
            losses.add("quote");
            blocks(n, depth + 1, list, out);
            break;
        // Thematic breaks and every node type not handled above are dropped, with a "rule" or
        // "html" loss respectively.
        case NodeType::thematic_break: losses.add("rule"); break;
        default: losses.add("html"); break;
        }
    }

    [[gnu::noinline]] void heading(const Node* n, int depth, std::vector<BlockPtr>& out) {
        // Levels are clamped to 1–6: a level of 0 reads as 1, and 9 as 6.
        int level = n->level < 1 ? 1 : n->level > 6 ? 6 : n->level;
        model::ParagraphArgs args{.id = nextId(), .props = quoteIndent(depth), .inlines = inlines(n)};
        args.style = headingStyle(level);
        // Without such a style in the blank, the level is kept on the paragraph itself.
        if (!args.style) args.props = args.props.with("outlineLevel", Value(level));
        out.push_back(model::paragraph_node(std::move(args)));
    }

    [[gnu::noinline]] void paragraph(const Node* n, int depth, std::vector<BlockPtr>& out) {
        // A paragraph inside a quote keeps the quote's indent, but carries no list reference yet;
        // placeItem() may add one.
        out.push_back(model::paragraph_node({.id = nextId(), .props = quoteIndent(depth), .inlines = inlines(n)}));
    }

    [[gnu::noinline]] void code(const Node* n, int depth, std::vector<BlockPtr>& out) {
        std::string_view code = n->literal;
        // Only one trailing line feed is dropped, so "let a;\n\nb\n" splits into three paragraphs,
        // the middle one empty. An empty literal gives one empty paragraph.
        if (!code.empty() && code.back() == '\n') code.remove_suffix(1);
        std::size_t start = 0;
        while (true) {
            std::size_t nl = code.find('\n', start);
            std::string_view line = code.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            model::Inlines ins;
            // An empty line gets no inlines rather than an empty text node. Every non-empty line
            // is one text run in kCodeFont.
            if (!line.empty())
                ins.push_back(model::text_node(utf8_to_utf16(line), Value::object({{"font", Value(kCodeFont)}})));
            out.push_back(model::paragraph_node({.id = nextId(), .props = quoteIndent(depth), .inlines = std::move(ins)}));
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
    }

    // Every list node gets its own new definition, nested lists included: "- a\n\n1. b\n   - c\n"
    // makes ml1, ml2 and ml3. The level comes from the enclosing list, even across block quotes.
    void listBlock(const Node* n, int depth, const ListContext* enclosing, std::vector<BlockPtr>& out) {
        // A list definition has 9 levels: lists nested deeper stay at the last one.
        ListContext list{newList(n), enclosing ? std::min<std::int64_t>(enclosing->level + 1, kLastLevel) : 0};
        for (const Node* item = n->firstChild; item; item = item->next) {
            // Both "[ ]" and "[x]" items count, as the read test's task(2) case shows; only the
            // text is kept.
            if (item->checked) losses.add("task");
            std::vector<BlockPtr> blocks;
            // The item's blocks are collected on their own so that placeItem() can give one of
            // them the list reference before they join out.
            this->blocks(item, depth, &list, blocks);
            placeItem(list, depth, blocks, out);
        }
    }

    [[gnu::noinline]] std::string newList(const Node* n) {
        bool ordered = n->details().listType == markdown::ListType::ordered;
        std::string id = nextListId();
        // Every definition made here declares 9 levels, which is why nesting stops at kLastLevel.
        newLists_.emplace_back(id, Value::object({{"levels", Value(9)}, {"kind", Value(ordered ? "number" : "bullet")}}));
        return id;
    }

    // An item's blocks: its first paragraph without a list reference gets one, or an empty list
    // paragraph goes in front.
    [[gnu::noinline]] void placeItem(const ListContext& list, int depth, std::vector<BlockPtr>& blocks,
                                     std::vector<BlockPtr>& out) {
        // Paragraphs of nested lists already carry a reference and are skipped. Only the first
        // plain paragraph is rebuilt with every field copied and the reference added, so an item's
        // second paragraph stays out of the list. An item holding no such paragraph, such as an
        // empty item or one holding only a table, gets a new empty list paragraph in front of its
        // blocks.
        model::ListRef ref{list.listId, list.level};
        bool placed = false;
        for (auto& b : blocks) {
            if (!b->is_paragraph() || b->list) continue;
            model::ParagraphArgs args{.id = b->id, .style = b->style, .props = b->props, .list = ref,
                                      .inlines = b->inlines, .lang = b->lang, .src = b->src};
            b = model::paragraph_node(std::move(args));
            placed = true;
            break;
        }
        if (!placed) out.push_back(model::paragraph_node({.id = nextId(), .props = quoteIndent(depth), .list = ref}));
        for (auto& b : blocks) out.push_back(std::move(b));
    }

    [[gnu::noinline]] void table(const Node* n, std::vector<BlockPtr>& out) {
        std::vector<std::vector<const Node*>> rows;
        std::size_t width = 0;
        // Rows without cells are skipped. The widest row sets the width for all rows.
        for (const Node* row = n->firstChild; row; row = row->next) {
            std::vector<const Node*> cells;
            for (const Node* cell = row->firstChild; cell; cell = cell->next) cells.push_back(cell);
            if (cells.empty()) continue;
            width = std::max(width, cells.size());
            rows.push_back(std::move(cells));
        }
        // A table without cells adds no block and uses no id.
        if (rows.empty()) return;
        // The table's id is drawn before its rows' ids, and each cell's id before its paragraph's.
        std::string tableId = nextId();
        std::vector<model::RowPtr> made;
        for (const auto& cells : rows) {
            std::string rowId = nextId();
            std::vector<model::CellPtr> madeCells;
            for (std::size_t c = 0; c < width; ++c) {
                std::string cellId = nextId();
                // Shorter rows are padded with empty cells: "| c |" under a two-column header
                // gives "c" and an empty cell. Tables take neither the quote indent nor a list
                // reference.
                model::Inlines ins = c < cells.size() ? inlines(cells[c]) : model::Inlines{};
                std::vector<BlockPtr> content{model::paragraph_node({.id = nextId(), .inlines = std::move(ins)})};
                madeCells.push_back(model::cell_node({.id = cellId, .blocks = model::BlockList(std::move(content))}));
            }
            made.push_back(model::row_node({.id = rowId, .cells = std::move(madeCells)}));
        }
        out.push_back(model::table_node(
            {.id = tableId, .props = Value::object({{"borders", Value("all")}}), .rows = std::move(made)}));
    }

    // The text of a node's descendants (an image's alternative text).
    static std::string plainText(const Node* n) {
        // Only text and code literals are kept, with breaks read as spaces. Other nodes such as
        // emphasis add only their children's text, so "alt *x*" gives "alt x".
        std::string out;
        markdown::Walker w(const_cast<Node*>(n));
        markdown::Walker::Event ev;
        while (w.next(ev)) {
            if (!ev.entering || ev.node == n) continue;
            NodeType t = ev.node->type;
            if (t == NodeType::softbreak || t == NodeType::linebreak) out += ' ';
            else if (t == NodeType::text || t == NodeType::code) out += ev.node->literal;
        }
        return out;
    }

    // The inline content of a paragraph, heading or table cell, marks accumulating down the tree.
    model::Inlines inlines(const Node* parent) {
        model::Inlines out;
        // A stack of marks: the bottom entry is the empty object. Each container pushes the marks
        // its content gets, and its exit event pops them, so the stack stays in step with the
        // nesting.
        std::vector<Value> marks{Value::empty_object()};
        auto text = [&](std::string_view s, const Value& m) {
            if (!s.empty()) out.push_back(model::text_node(utf8_to_utf16(s), m));
        };
        markdown::Walker w(const_cast<Node*>(parent));
        markdown::Walker::Event ev;
        while (w.next(ev)) {
            const Node* n = ev.node;
            if (n == parent) continue;
            if (!ev.entering) {
                marks.pop_back();
                continue;
            }
            const Value& m = marks.back();
            switch (n->type) {
            case NodeType::text: text(n->literal, m); break;
            case NodeType::softbreak: text(" ", m); break;
            // A line break is a node of its own and carries no marks.
            case NodeType::linebreak: out.push_back(model::break_node("line")); break;
            // The code font is added to this span only; the stack is unchanged, since a code span
            // has no children.
            case NodeType::code: text(n->literal, m.with("font", Value(kCodeFont))); break;
            case NodeType::emph: marks.push_back(m.with("italic", Value(true))); break;
            case NodeType::strong: marks.push_back(m.with("bold", Value(true))); break;
            case NodeType::strikethrough: marks.push_back(m.with("strike", Value(true))); break;
            case NodeType::link: {
                const std::string& dest = n->details().destination;
                // An empty destination keeps the text without a link. A destination starting with
                // '#' becomes an anchor without the '#', so "#top" gives anchor "top". A lone "#"
                // is written as an href.
                if (dest.empty()) marks.push_back(m);
                else if (dest.size() > 1 && dest[0] == '#')
                    marks.push_back(m.with("link", Value::object({{"anchor", Value(dest.substr(1))}})));
                else marks.push_back(m.with("link", Value::object({{"href", Value(dest)}})));
                break;
            }
            case NodeType::image:
                losses.add("image");
                // The alternative text is written as plain text with the current marks. The walk
                // then jumps to the image's exit event, whose pop the push below balances, so the
                // image's children are not read a second time.
                text(plainText(n), m);
                w.resumeAt(const_cast<Node*>(n), false);
                marks.push_back(m);
                break;
            // Each inline HTML tag counts separately, so "a <b>c</b>" adds two "html" losses.
            case NodeType::html_inline: losses.add("html"); break;
            default:
                // Other containers pass the current marks on unchanged. Other leaves keep their
                // literal text.
                if (markdown::isContainer(n->type)) marks.push_back(m);
                else text(n->literal, m);
                break;
            }
        }
        return out;
    }

    const model::Document& blank_;
    std::shared_ptr<const model::IdSet> used_;
    int counter_ = 0;
    int listsMade_ = 0;
    std::vector<std::pair<std::string, Value>> newLists_;
};

}  // namespace

ReadResult read(std::string_view text, const model::Document& blank) {
    losses::LossRecord front;
    // The byte order mark is stripped before the front matter check, so a front matter block right
    // after it is still found.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (auto rest = withoutFrontMatter(text)) {
        text = *rest;
        front.add("frontMatter");
    }
    // The parser's limit error propagates from here, before any reader exists, so a failed read
    // returns nothing.
    markdown::Tree tree = markdown::parse(text);
    Reader reader(blank);
    // Front matter is recorded in its own record and merged before any block is read, so its loss
    // comes first.
    reader.losses.add_all(front);
    std::vector<BlockPtr> body;
    reader.blocks(tree.root, 0, nullptr, body);
    ReadResult result{reader.document(std::move(body)), std::move(reader.losses)};
    return result;
}

}  // namespace oru::mddoc
