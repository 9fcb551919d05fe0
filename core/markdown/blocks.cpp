/*
 * Builds the block tree from the text in one pass over its lines. For each line, incorporateLine
 * first walks down the open blocks from the root with continueBlock. It then tries blockStart to
 * open new containers or one leaf, and finally appends the rest of the line to the tip or starts a
 * paragraph. offset_, column_, nextNonspace_, indent_ and blank_ describe the current line;
 * findNextNonspace refreshes them before each decision, and advanceOffset moves through the line
 * with tabs at four-column stops. Blocks left unmatched stay open until closeUnmatchedBlocks
 * finalizes them, so a lazy paragraph line can still join. finalize then settles each block: its
 * reference definitions, fence info, trailing blank lines, list tightness and end positions.
 */
#include "markdown/blocks.h"

#include <algorithm>
#include <cstring>

#include "markdown/common.h"

namespace oru::markdown::detail {
namespace {

// Columns of indent at which a line counts as indented, so that it cannot start a block quote,
// heading, fence, HTML block or break.
constexpr int kCodeIndent = 4;

// Compares ASCII letters without case; other bytes must match exactly. Strings of different length
// never match.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Case-insensitive search for `what` (lower-case ASCII) in s.
bool containsNoCase(std::string_view s, std::string_view what) {
    if (what.size() > s.size()) return false;
    // Tries each start position where `what` still fits, comparing the slice there without case.
    for (std::size_t i = 0; i + what.size() <= s.size(); ++i)
        if (equalsNoCase(s.substr(i, what.size()), what)) return true;
    return false;
}

// Tag names that open a kind 6 block. They are searched linearly and compared without case, so
// their order does not matter.
const char* const kBlockTags[] = {
    "address", "article", "aside", "base", "basefont", "blockquote", "body", "caption", "center",
    "col", "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset",
    "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5",
    "h6", "head", "header", "hr", "html", "iframe", "legend", "li", "link", "main", "menu",
    "menuitem", "nav", "noframes", "ol", "optgroup", "option", "p", "param", "search", "section",
    "summary", "table", "tbody", "td", "tfoot", "th", "thead", "title", "tr", "track", "ul"};

// The HTML block kind (1 to 7) that `s` (starting with '<') opens, or 0.
int htmlBlockStart(std::string_view s, bool canBeType7) {
    if (s.size() < 2) return 0;
    // 1: script, pre, textarea, style
    std::size_t i = 1;
    while (i < s.size() && isAsciiAlpha(s[i])) ++i;
    // The letters after '<' form the candidate name for kind 1. '<pre>' gives "pre" with i on '>',
    // so endOk holds; '<prefix>' fails because the loop runs past "pre".
    std::string_view name = s.substr(1, i - 1);
    bool endOk = i == s.size() || isWhitespaceByte(s[i]) || s[i] == '>';
    if (endOk) {
        for (const char* t : {"script", "pre", "textarea", "style"})
            if (equalsNoCase(name, t)) return 1;
    }
    // Kinds 2, 3 and 5 are told apart by their fixed openers; kind 4 needs a letter right after
    // '<!'.
    if (s.substr(0, 4) == "<!--") return 2;
    if (s[1] == '?') return 3;
    if (s.substr(0, 9) == "<![CDATA[") return 5;
    if (s[1] == '!' && s.size() > 2 && isAsciiAlpha(s[2])) return 4;
    // 6: block-level tag names, opening or closing
    std::size_t j = s[1] == '/' ? 2 : 1;
    std::size_t k = j;
    while (k < s.size() && isAsciiAlnum(s[k])) ++k;
    std::string_view tag = s.substr(j, k - j);
    // The name must end the string or be followed by white space, '>' or '/>'. This keeps '<divx>'
    // from matching "div", while '<h1>' matches because digits are scanned too.
    if (!tag.empty() && (k == s.size() || isWhitespaceByte(s[k]) || s[k] == '>' ||
                         (s[k] == '/' && k + 1 < s.size() && s[k + 1] == '>'))) {
        for (const char* t : kBlockTags)
            if (equalsNoCase(tag, t)) return 6;
    }
    // 7: any complete open or closing tag alone on its line
    if (canBeType7) {
        // Kind 7 needs one whole tag as measured by the scanners, with only white space after it
        // on the line; for example '<span>text' is not kind 7.
        std::size_t n = s[1] == '/' ? scanCloseTag(s, 0) : scanOpenTag(s, 0);
        if (n && s.substr(0, n).find('\n') == std::string_view::npos) {
            std::size_t m = n;
            while (m < s.size() && isWhitespaceByte(s[m])) ++m;
            if (m == s.size()) return 7;
        }
    }
    return 0;
}

// Tells whether a line ends an HTML block of kinds 1 to 5, found anywhere in the line. Kinds 6 and
// 7 end only at a blank line, in continueBlock, so they give false here.
bool htmlBlockEnds(int type, std::string_view line) {
    switch (type) {
    case 1:
        return containsNoCase(line, "</script>") || containsNoCase(line, "</pre>") ||
               containsNoCase(line, "</textarea>") || containsNoCase(line, "</style>");
    case 2: return line.find("-->") != std::string_view::npos;
    case 3: return line.find("?>") != std::string_view::npos;
    case 4: return line.find('>') != std::string_view::npos;
    case 5: return line.find("]]>") != std::string_view::npos;
    default: return false;
    }
}

// A thematic break: three or more of the same of *, - or _, with only spaces or tabs between.
bool isThematicBreak(std::string_view s) {
    // s starts at the first non-space of the line. For example, '- - -' counts three dashes and
    // passes, '-- x' fails at 'x', and '**' fails with a count of 2.
    if (s.empty()) return false;
    char c = s[0];
    if (c != '*' && c != '-' && c != '_') return false;
    int count = 0;
    for (char d : s) {
        if (d == c) ++count;
        else if (!isSpaceOrTab(d)) return false;
    }
    return count >= 3;
}

// Removes trailing blank lines (lines of spaces) keeping the final line feed when `keepNewline`.
void stripTrailingBlankLines(std::string& s, bool keepNewline) {
    // Walks back over groups of spaces each preceded by a line feed. For "a\n  \n\n", cut steps
    // from 5 to 4 to 1, leaving "a", and keepNewline adds back "\n". Without keepNewline, even
    // "<div>\n" loses its last line feed. Trailing spaces with no line feed before them are left
    // alone.
    std::size_t end = s.size();
    std::size_t cut = end;
    // Walk back over "\n *" groups.
    std::size_t i = end;
    while (i > 0) {
        std::size_t j = i;
        while (j > 0 && s[j - 1] == ' ') --j;
        if (j > 0 && s[j - 1] == '\n') {
            cut = j - 1;
            i = j - 1;
        } else {
            break;
        }
    }
    if (cut == end) return;
    s.resize(cut);
    if (keepNewline) s += '\n';
}

class BlockParser {
public:
    BlockParser(Tree& tree, const Options& options, InlineParser& inlines)
        : tree_(tree), options_(options), inlines_(inlines) {}

    void run(std::string_view text);

private:
    // What parseListMarker reads from one marker; it is copied onto both the list and the item
    // nodes. padding is the marker width plus the spaces up to the content column.
    struct ListData {
        ListType type;
        char bulletChar = 0, delimiter = 0;
        int start = 1, padding = 0, markerOffset = 0;
    };

    void incorporateLine(std::string_view line);
    void findNextNonspace();
    void advanceOffset(int count, bool columns);
    void advanceNextNonspace();
    void addLine();
    Node* addChild(NodeType type, std::size_t offset);
    void closeUnmatchedBlocks();
    void finalize(Node* block, int lineNumber);
    int continueBlock(Node* container);
    // Only these leaves take whole lines through addLine. Headings and thematic breaks get all
    // their text when they start and never continue.
    bool acceptsLines(NodeType t) const {
        return t == NodeType::paragraph || t == NodeType::code_block || t == NodeType::html_block;
    }
    bool canContain(NodeType parent, NodeType child) const;
    // Block starts: 0 no match, 1 matched a container, 2 matched a leaf.
    int blockStart(Node*& container);
    bool parseListMarker(Node* container, ListData& data);
    std::size_t stripReferences(Node* paragraph);
    // Reads past the end give '\0', which matches no marker character, so callers can peek without
    // bounds checks.
    char charAt(std::size_t i) const { return i < line_.size() ? line_[i] : '\0'; }

    Tree& tree_;
    const Options& options_;
    InlineParser& inlines_;
    // tip_ is the deepest open block, where addLine appends. oldtip_ is its value at the start of
    // the current line, before any matching.
    Node* tip_ = nullptr;
    Node* oldtip_ = nullptr;
    // The deepest open block that continueBlock accepted on this line. closeUnmatchedBlocks
    // finalizes every open block below it.
    Node* lastMatchedContainer_ = nullptr;
    std::string_view line_;
    // Holds a copy of a line whose NUL bytes were replaced. line_ points into it until the next
    // line.
    std::string nulFree_;
    int lineNumber_ = 0;
    // offset_ is the byte position and column_ the visual column in line_. They drift apart after
    // tabs, which move column_ to the next multiple of 4.
    std::size_t offset_ = 0;
    int column_ = 0;
    // Set by findNextNonspace without moving offset_; blockStart and continueBlock decide from
    // these values.
    std::size_t nextNonspace_ = 0;
    int nextNonspaceColumn_ = 0;
    int indent_ = 0;
    bool indented_ = false;
    bool blank_ = false;
    // Set when advanceOffset stopped inside a tab's columns. offset_ then still points at the tab,
    // and addLine writes spaces for the columns that remain.
    bool partiallyConsumedTab_ = false;
    // False while open blocks below lastMatchedContainer_ wait to be closed; in that state a
    // non-blank line can continue the paragraph lazily.
    bool allClosed_ = true;
    // Length of the last line incorporated. finalize uses it as the end column, so a block closed
    // while the next line is matched ends on the previous line's length.
    int lastLineLength_ = 0;
    std::uint64_t depth_ = 0;  // of tip_
};

// Only the document, block quotes and items hold blocks other than items, and lists hold only
// items. Leaves hold nothing, so addChild finalizes upward until a parent fits.
bool BlockParser::canContain(NodeType parent, NodeType child) const {
    switch (parent) {
    case NodeType::document:
    case NodeType::block_quote:
    case NodeType::item:
        return child != NodeType::item;
    case NodeType::list:
        return child == NodeType::item;
    default:
        return false;
    }
}

// With column_ 0 and the line "\t  x", the tab takes cols to 4 and the two spaces to 6, so indent_
// is 6 and indented_ is true. A line of only spaces and tabs sets blank_.
void BlockParser::findNextNonspace() {
    std::size_t i = offset_;
    int cols = column_;
    char c = '\0';
    while (i < line_.size()) {
        c = line_[i];
        if (c == ' ') {
            ++i;
            ++cols;
        } else if (c == '\t') {
            ++i;
            cols += 4 - (cols % 4);
        } else {
            break;
        }
    }
    blank_ = i >= line_.size();
    nextNonspace_ = i;
    nextNonspaceColumn_ = cols;
    indent_ = nextNonspaceColumn_ - column_;
    indented_ = indent_ >= kCodeIndent;
}

// Moves count columns when columns is true, otherwise count characters. In column mode a tab may
// be only partly consumed. At column 2 a tab spans 2 columns, so advancing 1 column leaves offset_
// on the tab, makes column_ 3 and sets partiallyConsumedTab_.
void BlockParser::advanceOffset(int count, bool columns) {
    while (count > 0 && offset_ < line_.size()) {
        char c = line_[offset_];
        if (c == '\t') {
            int charsToTab = 4 - (column_ % 4);
            if (columns) {
                partiallyConsumedTab_ = charsToTab > count;
                int charsToAdvance = charsToTab > count ? count : charsToTab;
                column_ += charsToAdvance;
                offset_ += partiallyConsumedTab_ ? 0 : 1;
                count -= charsToAdvance;
            } else {
                partiallyConsumedTab_ = false;
                column_ += charsToTab;
                offset_ += 1;
                count -= 1;
            }
        } else {
            partiallyConsumedTab_ = false;
            offset_ += 1;
            column_ += 1;
            count -= 1;
        }
    }
}

void BlockParser::advanceNextNonspace() {
    // Jumps to the place findNextNonspace computed. Any tabs skipped are passed whole, so no
    // partial tab remains.
    offset_ = nextNonspace_;
    column_ = nextNonspaceColumn_;
    partiallyConsumedTab_ = false;
}

void BlockParser::addLine() {
    // A partly consumed tab becomes spaces for its remaining columns; at column 5 that is 3
    // spaces. This keeps the relative indent of content inside list items and block quotes.
    if (partiallyConsumedTab_) {
        offset_ += 1;  // skip over the tab, adding the columns it still stands for
        int charsToTab = 4 - (column_ % 4);
        tip_->literal.append(static_cast<std::size_t>(charsToTab), ' ');
    }
    std::string_view rest = offset_ < line_.size() ? line_.substr(offset_) : std::string_view();
    std::string& content = tip_->literal;
    content.reserve(content.size() + rest.size() + 1);  // one allocation for the line and its end
    content.append(rest);
    content += '\n';
}

Node* BlockParser::addChild(NodeType type, std::size_t offset) {
    while (!canContain(tip_->type, type)) finalize(tip_, lineNumber_ - 1);
    if (depth_ + 1 > options_.maxDepth)
        throw ContractError("md/limit-exceeded",
                            "md.parse: nesting depth exceeded limit (" + std::to_string(options_.maxDepth) + ")",
                            {"maxDepth", options_.maxDepth, depth_ + 1});
    Node* block = tree_.make(type);
    block->sourcepos.startLine = lineNumber_;
    block->sourcepos.startColumn = static_cast<int>(offset) + 1;
    tip_->appendChild(block);
    tip_ = block;
    ++depth_;
    return block;
}

void BlockParser::closeUnmatchedBlocks() {
    // Finalizes from the old tip up to, but not including, the last matched container. It runs
    // only once a new block start or a non-lazy line is certain, so a lazy paragraph line can
    // still keep these blocks open.
    if (!allClosed_) {
        while (oldtip_ != lastMatchedContainer_) {
            Node* parent = oldtip_->parent;
            finalize(oldtip_, lineNumber_ - 1);
            oldtip_ = parent;
        }
        allClosed_ = true;
    }
}

// Consumes link reference definitions from the start of a paragraph through
// inlines_.parseReference, which gives the length consumed or 0, and stops at the first text that
// is not a definition. Returns the bytes removed; a paragraph made only of definitions is left
// empty.
std::size_t BlockParser::stripReferences(Node* paragraph) {
    const std::string& s = paragraph->literal;
    std::size_t pos = 0;
    while (pos < s.size() && s[pos] == '[') {
        std::size_t n = inlines_.parseReference(s, pos);
        if (!n) break;
        pos += n;
    }
    if (pos) paragraph->literal.erase(0, pos);
    return pos;
}

// A block is followed by a blank line when the next sibling does not start on the next line.
bool endsWithBlankLine(const Node* block) {
    return block->next && block->sourcepos.endLine != block->next->sourcepos.startLine - 1;
}

void BlockParser::finalize(Node* block, int lineNumber) {
    Node* above = block->parent;
    block->open = false;
    block->sourcepos.endLine = lineNumber;
    block->sourcepos.endColumn = lastLineLength_;
    switch (block->type) {
    case NodeType::paragraph: {
        stripReferences(block);
        // A paragraph with nothing but white space left, for example after its definitions were
        // stripped, is dropped from the tree.
        bool blank = std::all_of(block->literal.begin(), block->literal.end(),
                                 [](char c) { return isWhitespaceByte(c); });
        if (blank) block->unlink();
        break;
    }
    case NodeType::code_block:
        if (block->details().isFenced) {
            // The first stored line of a fenced block is the text after the opening fence. Trimmed
            // and unescaped, it becomes the info string, and the rest is the content. For example,
            // " python\nprint(1)\n" gives the info "python" and the literal "print(1)\n".
            std::string content = std::move(block->literal);
            std::size_t nl = content.find('\n');
            std::string_view first = std::string_view(content).substr(0, nl);
            while (!first.empty() && isWhitespaceByte(first.front())) first.remove_prefix(1);
            while (!first.empty() && isWhitespaceByte(first.back())) first.remove_suffix(1);
            block->details().info = unescapeString(first);
            content.erase(0, nl == std::string::npos ? content.size() : nl + 1);
            block->literal = std::move(content);
        } else {
            // Indented code keeps one final line feed, while an HTML block loses its last one.
            stripTrailingBlankLines(block->literal, true);
        }
        break;
    case NodeType::html_block:
        stripTrailingBlankLines(block->literal, false);
        break;
    case NodeType::item:
        // An item ends where its last child ends. An empty item ends at the column just past its
        // marker and padding.
        if (block->lastChild) {
            block->sourcepos.endLine = block->lastChild->sourcepos.endLine;
            block->sourcepos.endColumn = block->lastChild->sourcepos.endColumn;
        } else {
            block->sourcepos.endLine = block->sourcepos.startLine;
            block->sourcepos.endColumn = block->details().listMarkerOffset + block->details().listPadding;
        }
        break;
    case NodeType::list: {
        // A list is loose if any item but the last is followed by a blank line, or if blank lines
        // separate the children inside any item. The outer loop stops as soon as listTight turns
        // false.
        for (Node* item = block->firstChild; item && block->details().listTight; item = item->next) {
            if (item->next && endsWithBlankLine(item)) {
                block->details().listTight = false;
                break;
            }
            for (Node* sub = item->firstChild; sub; sub = sub->next) {
                if (sub->next && endsWithBlankLine(sub)) {
                    block->details().listTight = false;
                    break;
                }
            }
        }
        if (block->lastChild) {
            block->sourcepos.endLine = block->lastChild->sourcepos.endLine;
            block->sourcepos.endColumn = block->lastChild->sourcepos.endColumn;
        }
        break;
    }
    default:
        break;
    }
    if (tip_ == block) {
        tip_ = above;
        --depth_;
    } else {
        tip_ = above;
        // Recount: only the block parser's own closing order reaches here, always from the tip.
        depth_ = 0;
        for (Node* n = above; n && n->parent; n = n->parent) ++depth_;
    }
}

// 0: the container continues on this line; 1: it does not; 2: the line was consumed whole
// (a closing code fence).
int BlockParser::continueBlock(Node* container) {
    switch (container->type) {
    case NodeType::document:
    case NodeType::list:
        return 0;
    case NodeType::block_quote:
        // Consumes '>' and one optional space or tab. The space or tab is taken by column, so a
        // tab after '>' is split and its remaining columns are kept.
        if (!indented_ && charAt(nextNonspace_) == '>') {
            advanceNextNonspace();
            advanceOffset(1, false);
            if (isSpaceOrTab(charAt(offset_))) advanceOffset(1, true);
            return 0;
        }
        return 1;
    case NodeType::item:
        if (blank_) {
            // A blank line keeps a non-empty item open and skips its white space.
            if (!container->firstChild) return 1;  // a blank line after an empty item ends it
            advanceNextNonspace();
        } else if (indent_ >= container->details().listMarkerOffset + container->details().listPadding) {
            advanceOffset(container->details().listMarkerOffset + container->details().listPadding, true);
        } else {
            return 1;
        }
        return 0;
    case NodeType::heading:
    case NodeType::thematic_break:
        return 1;
    case NodeType::code_block:
        if (container->details().isFenced) {
            // A closing fence has at most 3 spaces of indent, uses the same character, is at least
            // as long as the opening and has only spaces or tabs after it. A fence opened with 4
            // backticks is not closed by 3.
            if (indent_ <= 3 && charAt(nextNonspace_) == container->details().fenceChar) {
                std::size_t i = nextNonspace_;
                while (i < line_.size() && line_[i] == container->details().fenceChar) ++i;
                int len = static_cast<int>(i - nextNonspace_);
                std::size_t j = i;
                while (j < line_.size() && isSpaceOrTab(line_[j])) ++j;
                if (len >= container->details().fenceLength && j == line_.size()) {
                    lastLineLength_ = static_cast<int>(line_.size());
                    finalize(container, lineNumber_);
                    return 2;
                }
            }
            // Inside the fence, each line loses at most as much indent as the opening fence had.
            for (int i = container->details().fenceOffset; i > 0 && isSpaceOrTab(charAt(offset_)); --i)
                advanceOffset(1, true);
        } else {
            // Indented code continues on lines with 4 columns of indent, or on blank lines, whose
            // white space is skipped.
            if (indent_ >= kCodeIndent) advanceOffset(kCodeIndent, true);
            else if (blank_) advanceNextNonspace();
            else return 1;
        }
        return 0;
    case NodeType::html_block:
        // Kinds 6 and 7 close at a blank line. Kinds 1 to 5 close only through htmlBlockEnds, in
        // incorporateLine.
        return blank_ && (container->htmlBlockType == 6 || container->htmlBlockType == 7) ? 1 : 0;
    case NodeType::paragraph:
        return blank_ ? 1 : 0;
    default:
        throw ParseError("md/parse-error", "continue returned illegal value");
    }
}

bool BlockParser::parseListMarker(Node* container, ListData& data) {
    // Marker checks run in this order: indent, marker characters, the character after the marker,
    // then a paragraph-interruption check.
    if (indent_ >= 4) return false;
    std::string_view rest = line_.substr(nextNonspace_);
    std::size_t markerLen = 0;
    data.markerOffset = indent_;
    if (!rest.empty() && (rest[0] == '*' || rest[0] == '+' || rest[0] == '-')) {
        data.type = ListType::bullet;
        data.bulletChar = rest[0];
        markerLen = 1;
    } else {
        std::size_t d = 0;
        while (d < rest.size() && d < 10 && isAsciiDigit(rest[d])) ++d;
        // An ordered marker needs 1 to 9 digits followed by '.' or ')'. Ten digits fail, because d
        // then reaches 10.
        if (d == 0 || d > 9 || d >= rest.size() || (rest[d] != '.' && rest[d] != ')')) return false;
        int start = 0;
        for (std::size_t k = 0; k < d; ++k) start = start * 10 + (rest[k] - '0');
        // A list that interrupts a paragraph must start at 1 and, as checked below, must have
        // content after the marker.
        if (container->type == NodeType::paragraph && start != 1) return false;
        data.type = ListType::ordered;
        data.start = start;
        data.delimiter = rest[d];
        markerLen = d + 1;
    }
    // The marker must be followed by a space, a tab or the end of the line; '-x' and '1.x' are not
    // markers.
    char nextc = markerLen < rest.size() ? rest[markerLen] : '\0';
    if (!(nextc == '\0' || nextc == '\t' || nextc == ' ')) return false;
    if (container->type == NodeType::paragraph) {
        std::string_view after = rest.substr(markerLen);
        if (std::all_of(after.begin(), after.end(), [](char c) { return isWhitespaceByte(c); })) return false;
    }
    advanceNextNonspace();
    advanceOffset(static_cast<int>(markerLen), true);
    int spacesStartCol = column_;
    std::size_t spacesStartOffset = offset_;
    // Counts the columns of space after the marker, up to 5. With 5 or more (the content would be
    // indented code), with none, or on a blank item, the padding is the marker width plus 1, and
    // the position rewinds to just past one space. For example, '1.  x' gives a padding of 4, and
    // '-      code' gives 2.
    do {
        advanceOffset(1, true);
    } while (column_ - spacesStartCol < 5 && isSpaceOrTab(charAt(offset_)));
    bool blankItem = offset_ >= line_.size();
    int spacesAfterMarker = column_ - spacesStartCol;
    if (spacesAfterMarker >= 5 || spacesAfterMarker < 1 || blankItem) {
        data.padding = static_cast<int>(markerLen) + 1;
        column_ = spacesStartCol;
        offset_ = spacesStartOffset;
        partiallyConsumedTab_ = false;
        if (isSpaceOrTab(charAt(offset_))) advanceOffset(1, true);
    } else {
        data.padding = static_cast<int>(markerLen) + spacesAfterMarker;
    }
    return true;
}

int BlockParser::blockStart(Node*& container) {
    char c = charAt(nextNonspace_);
    // rest starts at the first non-space character; the std::min keeps substr from throwing when
    // nextNonspace_ is at the end of the line.
    std::string_view rest = line_.substr(std::min(nextNonspace_, line_.size()));
    if (!indented_) {
        // block quote
        if (c == '>') {
            advanceNextNonspace();
            advanceOffset(1, false);
            if (isSpaceOrTab(charAt(offset_))) advanceOffset(1, true);
            closeUnmatchedBlocks();
            container = addChild(NodeType::block_quote, nextNonspace_);
            return 1;
        }
        // ATX heading
        if (c == '#') {
            // Only 1 to 6 '#' followed by a space, a tab or the end of the line make a heading;
            // '#5' and '#######' fall through.
            std::size_t n = 0;
            while (n < rest.size() && rest[n] == '#') ++n;
            if (n <= 6 && (n == rest.size() || isSpaceOrTab(rest[n]))) {
                advanceNextNonspace();
                std::size_t m = n;
                while (m < rest.size() && isSpaceOrTab(rest[m])) ++m;
                advanceOffset(static_cast<int>(m), false);
                closeUnmatchedBlocks();
                container = addChild(NodeType::heading, nextNonspace_);
                container->level = static_cast<int>(n);
                // Content without the optional closing sequence of #s.
                std::string_view content = offset_ < line_.size() ? line_.substr(offset_) : std::string_view();
                while (!content.empty() && isSpaceOrTab(content.back())) content.remove_suffix(1);
                // A trailing run of '#' is dropped only when white space precedes it or it is the
                // whole content. So '# foo#' keeps "foo#", '# foo ##' gives "foo", and '# ##'
                // gives "".
                std::size_t k = content.size();
                while (k > 0 && content[k - 1] == '#') --k;
                if (k < content.size() && (k == 0 || isSpaceOrTab(content[k - 1]))) {
                    content = content.substr(0, k);
                    while (!content.empty() && isSpaceOrTab(content.back())) content.remove_suffix(1);
                }
                container->literal = std::string(content);
                // Consumes the rest of the line, so incorporateLine adds no text and starts no
                // paragraph from it.
                advanceOffset(static_cast<int>(line_.size() - offset_), false);
                return 2;
            }
        }
        // fenced code
        if (c == '`' || c == '~') {
            std::size_t n = 0;
            while (n < rest.size() && rest[n] == c) ++n;
            // The info string of a backtick fence may not contain backticks, while a tilde fence
            // allows them. fenceOffset records the indent to strip from the content lines.
            if (n >= 3 && (c == '~' || rest.find('`', n) == std::string_view::npos)) {
                closeUnmatchedBlocks();
                container = addChild(NodeType::code_block, nextNonspace_);
                container->details().isFenced = true;
                container->details().fenceLength = static_cast<int>(n);
                container->details().fenceChar = c;
                container->details().fenceOffset = indent_;
                advanceNextNonspace();
                advanceOffset(static_cast<int>(n), false);
                return 2;
            }
        }
        // HTML block
        if (c == '<') {
            // Kind 7 may not interrupt a paragraph, and that includes a paragraph being continued
            // lazily.
            bool canBe7 = container->type != NodeType::paragraph &&
                          !(!allClosed_ && !blank_ && tip_->type == NodeType::paragraph);
            int type = htmlBlockStart(rest, canBe7);
            if (type) {
                closeUnmatchedBlocks();
                // Added at offset_, without skipping the indent, so addLine keeps the whole line,
                // leading spaces included.
                container = addChild(NodeType::html_block, offset_);
                container->htmlBlockType = type;
                return 2;
            }
        }
        // setext heading underline
        if ((c == '=' || c == '-') && container->type == NodeType::paragraph) {
            std::size_t n = 0;
            while (n < rest.size() && rest[n] == c) ++n;
            std::size_t m = n;
            while (m < rest.size() && isSpaceOrTab(rest[m])) ++m;
            if (m == rest.size()) {
                closeUnmatchedBlocks();
                stripReferences(container);
                if (!container->literal.empty()) {
                    Node* heading = tree_.make(NodeType::heading);
                    heading->sourcepos = container->sourcepos;
                    heading->level = c == '=' ? 1 : 2;
                    heading->literal = std::move(container->literal);
                    // The heading takes the paragraph's place at the same depth, so tip_ is set
                    // directly and depth_ stays the same.
                    container->insertAfter(heading);
                    container->unlink();
                    tip_ = heading;
                    container = heading;
                    advanceOffset(static_cast<int>(line_.size() - offset_), false);
                    return 2;
                }
                // Nothing but definitions: the line is read again as something else.
            }
        }
        // thematic break
        if ((c == '*' || c == '-' || c == '_') && isThematicBreak(rest)) {
            closeUnmatchedBlocks();
            container = addChild(NodeType::thematic_break, nextNonspace_);
            advanceOffset(static_cast<int>(line_.size() - offset_), false);
            return 2;
        }
    }
    // list item
    if ((!indented_ || container->type == NodeType::list) &&
        (c == '*' || c == '+' || c == '-' || isAsciiDigit(c))) {
        ListData data;
        if (parseListMarker(container, data)) {
            closeUnmatchedBlocks();
            // A new list starts unless the tip is a list of the same type, delimiter and bullet.
            // For example, '-' items followed by '+' items make two lists.
            if (tip_->type != NodeType::list || tip_->details().listType != data.type ||
                tip_->details().listDelimiter != data.delimiter || tip_->details().listBulletChar != data.bulletChar) {
                container = addChild(NodeType::list, nextNonspace_);
                container->details().listType = data.type;
                container->details().listStart = data.start;
                container->details().listDelimiter = data.delimiter;
                container->details().listBulletChar = data.bulletChar;
                container->details().listPadding = data.padding;
                container->details().listMarkerOffset = data.markerOffset;
            }
            container = addChild(NodeType::item, nextNonspace_);
            container->details().listType = data.type;
            container->details().listStart = data.start;
            container->details().listDelimiter = data.delimiter;
            container->details().listBulletChar = data.bulletChar;
            container->details().listPadding = data.padding;
            container->details().listMarkerOffset = data.markerOffset;
            return 1;
        }
    }
    // indented code
    if (indented_ && tip_->type != NodeType::paragraph && !blank_) {
        advanceOffset(kCodeIndent, true);
        closeUnmatchedBlocks();
        container = addChild(NodeType::code_block, offset_);
        return 2;
    }
    return 0;
}

void BlockParser::incorporateLine(std::string_view line) {
    // Each NUL byte is replaced by a fixed three-byte sequence before any parsing, so later steps
    // never see '\0' inside a line.
    if (line.find('\0') != std::string_view::npos) {
        nulFree_.clear();
        for (char c : line) {
            if (c == '\0') nulFree_ += "\xEF\xBF\xBD";
            else nulFree_ += c;
        }
        line = nulFree_;
    }
    bool allMatched = true;
    Node* container = tree_.root;
    oldtip_ = tip_;
    offset_ = 0;
    column_ = 0;
    blank_ = false;
    partiallyConsumedTab_ = false;
    ++lineNumber_;
    line_ = line;

    // Follows the chain of open last children from the root and asks each to continue on this
    // line.
    while (container->lastChild && container->lastChild->open) {
        container = container->lastChild;
        findNextNonspace();
        int res = continueBlock(container);
        // A closing code fence consumed the line whole and already finalized the block.
        if (res == 2) {
            lastLineLength_ = static_cast<int>(line.size());
            return;
        }
        if (res == 1) {
            allMatched = false;
            // The first block that fails to continue stops the walk, and its parent becomes the
            // last matched container.
            container = container->parent;
            break;
        }
    }
    (void)allMatched;
    allClosed_ = container == oldtip_;
    lastMatchedContainer_ = container;

    // When the matched container is an open code or HTML block, no block starts are tried and the
    // line is its content.
    bool matchedLeaf = container->type != NodeType::paragraph && acceptsLines(container->type);
    while (!matchedLeaf) {
        findNextNonspace();
        // Lines that cannot start a block skip the block starts.
        char c = charAt(nextNonspace_);
        // Lines whose first character starts no block skip blockStart. A '\0' from the end of the
        // line is mapped to 'x', because std::strchr would otherwise match the string's
        // terminator.
        if (!indented_ && !std::strchr("#`~*+_=<>-0123456789", c == '\0' ? 'x' : c)) {
            advanceNextNonspace();
            break;
        }
        int res = blockStart(container);
        if (res == 1) {
            container = tip_;
            continue;
        }
        if (res == 2) {
            container = tip_;
            matchedLeaf = true;
            break;
        }
        advanceNextNonspace();
        break;
    }

    // Lazy continuation: the unmatched blocks stay open and the line joins the paragraph at the
    // tip.
    if (!allClosed_ && !blank_ && tip_->type == NodeType::paragraph) {
        addLine();  // lazy paragraph continuation
    } else {
        closeUnmatchedBlocks();
        NodeType t = container->type;
        if (acceptsLines(t)) {
            addLine();
            // Kinds 1 to 5 end on the line holding their end marker. The check comes after
            // addLine, so that line is part of the block.
            if (t == NodeType::html_block && container->htmlBlockType >= 1 && container->htmlBlockType <= 5 &&
                htmlBlockEnds(container->htmlBlockType, line_.substr(std::min(offset_, line_.size())))) {
                lastLineLength_ = static_cast<int>(line.size());
                finalize(container, lineNumber_);
            }
        } else if (offset_ < line_.size() && !blank_) {
            container = addChild(NodeType::paragraph, offset_);
            advanceNextNonspace();
            addLine();
        }
    }
    lastLineLength_ = static_cast<int>(line.size());
}

void BlockParser::run(std::string_view text) {
    tip_ = tree_.root;
    tree_.root->sourcepos.startLine = 1;
    tree_.root->sourcepos.startColumn = 1;
    std::size_t pos = 0;
    // The next line feed and the next carriage return, each found with one memchr and looked for
    // again only once passed: lines end at either, and a search per line for both characters at
    // once would test every byte against the set.
    auto findFrom = [&](char c, std::size_t from) {
        if (from >= text.size()) return std::string_view::npos;
        const void* p = std::memchr(text.data() + from, c, text.size() - from);
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : std::string_view::npos;
    };
    std::size_t nextLf = findFrom('\n', 0), nextCr = findFrom('\r', 0);
    // Text ending in a line feed yields no extra empty line, since pos then reaches the end.
    while (pos < text.size()) {
        if (nextLf < pos) nextLf = findFrom('\n', pos);
        if (nextCr < pos) nextCr = findFrom('\r', pos);
        std::size_t end = std::min(nextLf, nextCr);
        if (end == std::string_view::npos) {
            incorporateLine(text.substr(pos));
            pos = text.size();
            break;
        }
        incorporateLine(text.substr(pos, end - pos));
        // A carriage return followed by a line feed is one line end; a lone carriage return or a
        // lone line feed is also one.
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    while (tip_) finalize(tip_, lineNumber_);
}

}  // namespace

// A fresh BlockParser per call, so no line state survives between parses.
void parseBlocks(Tree& tree, std::string_view text, const Options& options, InlineParser& inlines) {
    BlockParser(tree, options, inlines).run(text);
}

}  // namespace oru::markdown::detail
