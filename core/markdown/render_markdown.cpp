// The Markdown renderer: a tree back to Markdown text that parses to the same tree. Blocks are
// written through one line writer that puts the open containers' prefixes ("> ", a list item's
// indentation) in front of every line; the walk is iterative, so a tree of any depth renders
// without recursion.
#include <string>
#include <unordered_map>
#include <vector>

#include "markdown/common.h"
#include "markdown/md.h"

namespace oru::markdown {
namespace {

// Characters that start Markdown syntax inside a text.
bool needsEscape(char c) {
    // '#', '-', '+' and digits matter only at a line start, where escapeLineStart handles them,
    // and '|' is escaped only in table cells.
    switch (c) {
    case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '>': case '~':
        return true;
    default:
        return false;
    }
}

// Line feeds and carriage returns become numeric references, so they stay in the text node instead
// of becoming line breaks when parsed back.
void escapeText(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (needsEscape(c)) {
            out += '\\';
            out += c;
        } else if (c == '&') {
            // Only where a character reference would be read back.
            std::string scratch;
            // When decodeEntity reads a reference at i (a result above zero), the backslash keeps
            // the '&' as text.
            if (decodeEntity(s, i, scratch) > 0) out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "&#10;";
        } else if (c == '\r') {
            out += "&#13;";
        } else {
            out += c;
        }
    }
}

// The longest run of `c` in s.
std::size_t longestRun(std::string_view s, char c) {
    // Counts the current run and keeps the largest: "a``b`" with '`' gives 2.
    std::size_t best = 0, run = 0;
    for (char x : s) {
        run = x == c ? run + 1 : 0;
        if (run > best) best = run;
    }
    return best;
}

void codeSpan(std::string& out, std::string_view literal) {
    // Line endings in a code span read back as spaces, so they are written as spaces.
    std::string code(literal);
    for (char& c : code)
        if (c == '\n' || c == '\r') c = ' ';
    // The fence is one backtick longer than any run inside: code "a``b" gets fence "```".
    std::string fence(longestRun(code, '`') + 1, '`');
    bool allSpaces = code.find_first_not_of(' ') == std::string::npos;
    // The parser strips one space from each end of a span that is not all spaces, so such code
    // gets a space on each side: "`x" is written "`` `x ``"; all-space code is never stripped and
    // stays unpadded.
    bool pad = !code.empty() && !allSpaces &&
               (code.front() == '`' || code.back() == '`' || isWhitespaceByte(code.front()) ||
                isWhitespaceByte(code.back()));
    out += fence;
    if (pad) out += ' ';
    out += code;
    if (pad) out += ' ';
    out += fence;
}

// A space or control byte would end a bare destination, so those and '<' choose the pointy form,
// where line breaks are percent-encoded and '<', '>' and '\' escaped.
void destination(std::string& out, std::string_view dest) {
    bool pointy = false;
    for (char c : dest) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '<') pointy = true;
    }
    if (pointy) {
        out += '<';
        for (char c : dest) {
            if (c == '\n') out += "%0A";
            else if (c == '\r') out += "%0D";
            else {
                if (c == '<' || c == '>' || c == '\\') out += '\\';
                out += c;
            }
        }
        out += '>';
        return;
    }
    for (std::size_t i = 0; i < dest.size(); ++i) {
        char c = dest[i];
        std::string scratch;
        // In the bare form, parentheses get a backslash so they cannot end or unbalance the link,
        // and '\' and references so they stay literal.
        if (c == '(' || c == ')' || c == '\\' || (c == '&' && decodeEntity(dest, i, scratch) > 0)) out += '\\';
        out += c;
    }
}

// Inline content of one paragraph, heading or table cell.
enum class InlineMode { paragraph, heading, cell };

// Emphasis, strikethrough, sub- and superscript and highlight write their marker both entering and
// leaving, since those cases ignore the direction, so each wraps its content: emph around "a"
// gives "*a*".
std::string renderInlines(const Node* parent, InlineMode mode) {
    std::string out;
    Walker w(const_cast<Node*>(parent));
    Walker::Event ev;
    while (w.next(ev)) {
        const Node* n = ev.node;
        if (n == parent) continue;
        bool in = ev.entering;
        switch (n->type) {
        case NodeType::text:
            escapeText(out, n->literal);
            break;
        case NodeType::softbreak:
            // A line break would end a heading or a table row, so breaks become spaces there.
            out += mode == InlineMode::paragraph ? "\n" : " ";
            break;
        case NodeType::linebreak:
            out += mode == InlineMode::paragraph ? "\\\n" : " ";
            break;
        case NodeType::code:
            codeSpan(out, n->literal);
            break;
        case NodeType::html_inline:
            out += n->literal;
            break;
        case NodeType::emph:
        case NodeType::strong: {
            // The same emphasis directly inside itself would merge with its delimiters.
            int same = 0;
            // Counts the unbroken run of same-type ancestors: emph in emph gets '_', three deep
            // gets '*' again, so neighbouring delimiters never merge.
            for (const Node* a = n->parent; a && a->type == n->type; a = a->parent) ++same;
            bool nested = same % 2 == 1;
            char d = nested ? '_' : '*';
            out += d;
            if (n->type == NodeType::strong) out += d;
            break;
        }
        case NodeType::strikethrough:
            out += n->delimiterCount == 1 ? "~" : "~~";
            break;
        case NodeType::subscript:
            out += '~';
            break;
        case NodeType::superscript:
            out += '^';
            break;
        case NodeType::highlight:
            out += "==";
            break;
        case NodeType::link:
        case NodeType::image:
            if (in) {
                // A "!" just before a link would make it an image.
                if (n->type == NodeType::link && !out.empty() && out.back() == '!') out.insert(out.size() - 1, 1, '\\');
                out += n->type == NodeType::image ? "![" : "[";
            } else {
                out += "](";
                destination(out, n->details().destination);
                if (!n->details().title.empty()) {
                    out += " \"";
                    for (char c : n->details().title) {
                        if (c == '"' || c == '\\') out += '\\';
                        out += c;
                    }
                    out += '"';
                }
                out += ')';
            }
            break;
        case NodeType::math_inline:
            out += '$';
            out += n->literal;
            out += '$';
            break;
        default:
            if (!isContainer(n->type)) out += n->literal;
            break;
        }
    }
    // Every '|' gets a backslash, including those in code spans, since a table row is split into
    // cells before inlines are read; line feeds left by raw HTML become spaces.
    if (mode == InlineMode::cell) {
        std::string cell;
        cell.reserve(out.size());
        for (char c : out) {
            if (c == '|') cell += '\\';
            cell += c == '\n' ? ' ' : c;
        }
        return cell;
    }
    return out;
}

bool onlyOf(std::string_view line, std::string_view chars) {
    // Trailing spaces and tabs are ignored and an empty or blank line is false: "- - " matches "-
    // \t", "  " does not.
    std::size_t end = line.find_last_not_of(" \t");
    if (end == std::string_view::npos) return false;
    return line.substr(0, end + 1).find_first_not_of(chars) == std::string_view::npos;
}

// A backslash where a paragraph line would otherwise begin another block.
std::string escapeLineStart(std::string_view line) {
    // White space at the start of a line would be dropped or make code.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        // A numeric reference keeps the leading space or tab as text.
        std::string out = line[0] == ' ' ? "&#32;" : "&#9;";
        out += line.substr(1);
        return out;
    }
    std::size_t i = 0;
    while (i < line.size() && i < 3 && line[i] == ' ') ++i;
    std::string_view rest = line.substr(i);
    auto endOrSpace = [&](std::size_t at) { return at >= rest.size() || rest[at] == ' ' || rest[at] == '\t'; };
    std::string out(line.substr(0, i));
    // An empty line is returned as it is.
    if (rest.empty()) return std::string(line);
    char c = rest[0];
    bool front = false;
    // Dashes (with or without spaces between) underline a heading or make a rule.
    if (onlyOf(rest, "- \t") || onlyOf(rest, "=")) front = true;
    else if ((c == '-' || c == '+' || c == '*') && endOrSpace(1)) front = true;
    else if (c == '>') front = true;
    else if (c == '#') {
        // Only one to six '#' followed by the end or a space open a heading, so "#tag" and
        // "#######" stay unescaped.
        std::size_t k = 0;
        while (k < rest.size() && rest[k] == '#') ++k;
        front = k <= 6 && endOrSpace(k);
    } else if (isAsciiDigit(c)) {
        std::size_t k = 0;
        while (k < rest.size() && isAsciiDigit(rest[k])) ++k;
        // An ordered marker is up to nine digits, then '.' or ')', then the end or a space; the
        // backslash goes before the delimiter: "1. a" becomes "1\. a".
        if (k <= 9 && k < rest.size() && (rest[k] == '.' || rest[k] == ')') && endOrSpace(k + 1)) {
            out += rest.substr(0, k);
            out += '\\';
            out += rest.substr(k);
            return out;
        }
    } else if ((c == '|' || c == ':' || c == '-') && onlyOf(rest, "|:- \t") && rest.find('|') != std::string_view::npos) {
        // A line that a table would take for its delimiter row.
        front = true;
    }
    // Other starts get the backslash in front: "- a" becomes "\- a", "+ a" becomes "\+ a".
    if (front) out += '\\';
    out += rest;
    return out;
}

// prefix_ holds the joined prefixes of the open quotes and items, prefixes_ where each begins so
// popPrefix removes exactly the last one, and lineStart_ whether the next character begins a line
// and needs the prefix first.
class MarkdownWriter {
public:
    std::string run(const Node* root);

private:
    // Writes text, putting the container prefix in front of each line; an empty line gets the
    // prefix without its trailing spaces.
    void lit(std::string_view s) {
        for (char c : s) {
            if (c == '\n') {
                if (lineStart_) {
                    // Inside a quote an empty line gets ">" instead of "> "; a prefix of item
                    // spaces alone writes nothing.
                    std::size_t end = prefix_.find_last_not_of(' ');
                    out_.append(prefix_, 0, end == std::string::npos ? 0 : end + 1);
                }
                out_ += '\n';
                lineStart_ = true;
                continue;
            }
            if (lineStart_) {
                out_ += prefix_;
                lineStart_ = false;
            }
            out_ += c;
        }
    }
    void endLine() {
        if (!lineStart_) lit("\n");
    }
    void pushPrefix(std::string_view p) {
        prefixes_.push_back(prefix_.size());
        prefix_ += p;
    }
    void popPrefix() {
        prefix_.resize(prefixes_.back());
        prefixes_.pop_back();
    }
    void separate(const Node* n);
    void enter(Walker& w, const Node* n);
    void leave(const Node* n);
    void paragraph(const Node* n);
    void heading(const Node* n);
    void codeBlock(const Node* n);
    void table(const Node* n);
    std::string itemMarker(const Node* item);

    std::string out_;
    std::string prefix_;
    std::vector<std::size_t> prefixes_;
    bool lineStart_ = true;
    // The marker character each list was written with (two adjacent lists need different ones).
    std::unordered_map<const Node*, char> listChar_;
};

// Nothing is written before a first child; otherwise the line is ended and an empty line added,
// except between items of a tight list and between blocks inside such an item, so the same
// tightness is read back.
void MarkdownWriter::separate(const Node* n) {
    if (!n->prev) return;
    endLine();
    const Node* parent = n->parent;
    bool tightItem = parent && parent->type == NodeType::item && parent->parent &&
                     parent->parent->type == NodeType::list && parent->parent->details().listTight;
    if (parent && parent->type == NodeType::list) {
        if (!parent->details().listTight) lit("\n");
    } else if (!tightItem) {
        lit("\n");
    }
}

std::string MarkdownWriter::itemMarker(const Node* item) {
    const Node* list = item->parent;
    // An item uses the character its list chose on entering, or '-' when the list has none
    // recorded.
    char c = listChar_.count(list) ? listChar_[list] : '-';
    if (list && list->type == NodeType::list && list->details().listType == ListType::ordered) {
        int index = 0;
        // Ordered items number from listStart by position: the third item of a list starting at 5
        // is "7. ".
        for (const Node* s = list->firstChild; s && s != item; s = s->next) ++index;
        return std::to_string(static_cast<long long>(list->details().listStart) + index) + c + " ";
    }
    return std::string(1, c) + " ";
}

void MarkdownWriter::enter(Walker& w, const Node* n) {
    switch (n->type) {
    case NodeType::document:
        return;
    case NodeType::item: {
        separate(n);
        std::string marker = itemMarker(n);
        // An empty item without a check box gets its marker without the trailing space: "-"
        // instead of "- ".
        if (!n->firstChild && !n->checked) {
            lit(std::string_view(marker).substr(0, marker.size() - 1));
        } else {
            lit(marker);
            if (n->checked) lit(*n->checked ? "[x] " : "[ ] ");
        }
        // Continuation lines are indented by the marker's width: "10. " gives four spaces.
        pushPrefix(std::string(marker.size(), ' '));
        return;
    }
    case NodeType::list: {
        separate(n);
        const NodeDetails& d = n->details();
        bool ordered = d.listType == ListType::ordered;
        char c = ordered ? (d.listDelimiter ? d.listDelimiter : '.') : (d.listBulletChar ? d.listBulletChar : '-');
        const Node* prev = n->prev;
        // Two adjacent lists of the same type and marker would merge into one, so the second
        // switches: '-' to '*', '*' or '+' to '-', '.' to ')' and back.
        if (prev && prev->type == NodeType::list && prev->details().listType == d.listType && listChar_.count(prev) &&
            listChar_[prev] == c)
            c = ordered ? (c == '.' ? ')' : '.') : (c == '-' ? '*' : '-');
        listChar_[n] = c;
        return;
    }
    case NodeType::block_quote:
        separate(n);
        if (!lineStart_) lit("> ");  // right after a list item's marker
        pushPrefix("> ");
        return;
    default:
        break;
    }
    separate(n);
    switch (n->type) {
    case NodeType::paragraph: paragraph(n); break;
    case NodeType::heading: heading(n); break;
    case NodeType::code_block: codeBlock(n); break;
    case NodeType::table: table(n); break;
    case NodeType::thematic_break:
        // "---" under a paragraph line would underline it as a heading, and "- ---" or "* ***"
        // is itself a rule; asterisks serve everywhere except straight after a "*" marker.
        lit(!lineStart_ && n->parent && n->parent->type == NodeType::item && listChar_.count(n->parent->parent) &&
                    listChar_[n->parent->parent] == '*'
                ? "---\n"
                : "***\n");
        break;
    case NodeType::html_block:
    case NodeType::math_block:
        lit(n->literal);
        lit("\n");
        break;
    default:
        // Inline content outside a block, or a block this renderer has no form for: its text.
        if (isContainer(n->type)) {
            lit(renderInlines(n, InlineMode::paragraph));
            lit("\n");
        } else if (!n->literal.empty()) {
            std::string s;
            escapeText(s, n->literal);
            lit(s);
            lit("\n");
        }
        break;
    }
    // These blocks wrote their own content, so the walker is told to leave them next instead of
    // walking their children.
    if (isContainer(n->type)) w.resumeAt(const_cast<Node*>(n), false);
}

void MarkdownWriter::leave(const Node* n) {
    switch (n->type) {
    case NodeType::item:
        // The item's last line is ended before its indentation is dropped.
        endLine();
        popPrefix();
        break;
    case NodeType::block_quote:
        if (!n->firstChild) lit("\n");  // an empty quote is one ">" line
        endLine();
        popPrefix();
        break;
    default:
        break;
    }
}

void MarkdownWriter::paragraph(const Node* n) {
    // Each line goes through escapeLineStart, since any line of a paragraph could otherwise start
    // another block.
    std::string text = renderInlines(n, InlineMode::paragraph);
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        lit(escapeLineStart(line));
        lit("\n");
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void MarkdownWriter::heading(const Node* n) {
    std::string text = renderInlines(n, InlineMode::heading);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    // A closing run of "#" after a space would be taken for the heading's closing sequence.
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '#') --end;
    // "C #" becomes "C \#" and "###" becomes "\###"; "C#" stays, since a closing sequence needs
    // white space before it.
    if (end < text.size() && (end == 0 || text[end - 1] == ' ' || text[end - 1] == '\t')) text.insert(end, 1, '\\');
    // Levels are clamped to 1 through 6, so the "#" run is always a valid heading.
    int level = n->level < 1 ? 1 : n->level > 6 ? 6 : n->level;
    lit(std::string(static_cast<std::size_t>(level), '#'));
    if (!text.empty()) {
        lit(" ");
        lit(text);
    }
    lit("\n");
}

void MarkdownWriter::codeBlock(const Node* n) {
    std::string_view code = n->literal;
    if (!code.empty() && code.back() == '\n') code.remove_suffix(1);
    const std::string& info = n->details().info;
    // An info string after a backtick fence may not contain a backtick, so such info gets a tilde
    // fence.
    char f = info.find('`') == std::string::npos ? '`' : '~';
    // The fence must be longer than any fence-like run at the start of a line of the code.
    std::size_t longest = 0;
    std::size_t pos = 0;
    // Measures the fence-character run after up to three spaces on each line; the fence is one
    // longer than the longest run of three or more, else three: a code line "````" gives "`````".
    while (pos <= code.size()) {
        std::size_t i = pos, spaces = 0;
        while (i < code.size() && code[i] == ' ' && spaces < 3) ++i, ++spaces;
        std::size_t run = 0;
        while (i + run < code.size() && code[i + run] == f) ++run;
        if (run >= 3 && run > longest) longest = run;
        std::size_t nl = code.find('\n', pos);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    std::string fence(longest >= 3 ? longest + 1 : 3, f);
    lit(fence);
    std::string escapedInfo;
    for (std::size_t i = 0; i < info.size(); ++i) {
        char c = info[i];
        std::string scratch;
        if (c == '\n') escapedInfo += "&#10;";
        else if (c == '\r') escapedInfo += "&#13;";
        else {
            // '\' and a readable reference get a backslash so the info reads back unchanged.
            if (c == '\\' || (c == '&' && decodeEntity(info, i, scratch) > 0)) escapedInfo += '\\';
            escapedInfo += c;
        }
    }
    lit(escapedInfo);
    lit("\n");
    // Empty code puts the closing fence straight after the opening line.
    if (!code.empty()) {
        lit(code);
        lit("\n");
    }
    lit(fence);
    lit("\n");
}

void MarkdownWriter::table(const Node* n) {
    std::size_t columns = 0;
    bool first = true;
    // Each row is written as "| a | b |"; the delimiter row follows the first row, takes that
    // row's cell count and an alignment per column, with none past the align entries.
    for (const Node* row = n->firstChild; row; row = row->next) {
        std::string line = "|";
        std::size_t cells = 0;
        for (const Node* cell = row->firstChild; cell; cell = cell->next, ++cells) {
            line += ' ';
            line += renderInlines(cell, InlineMode::cell);
            line += " |";
        }
        lit(line);
        lit("\n");
        if (first) {
            columns = cells;
            std::string delim = "|";
            const std::vector<Align>& align = n->details().align;
            for (std::size_t c = 0; c < columns; ++c) {
                Align a = c < align.size() ? align[c] : Align::none;
                delim += a == Align::left ? " :--- |" : a == Align::right ? " ---: |" : a == Align::center ? " :---: |" : " --- |";
            }
            lit(delim);
            lit("\n");
            first = false;
        }
    }
}

std::string MarkdownWriter::run(const Node* root) {
    Walker w(const_cast<Node*>(root));
    Walker::Event ev;
    while (w.next(ev)) {
        if (ev.entering) enter(w, ev.node);
        else leave(ev.node);
    }
    // Output always ends with a line feed, even when the last block left its line open.
    endLine();
    return out_;
}

}  // namespace

std::string renderMarkdown(const Node* root) {
    // Only a document node is accepted; a null root is named "null" in the message.
    if (!root || root->type != NodeType::document)
        throw RenderError("md/render-invalid-root", std::string("renderMarkdown: invalid AST root (expected document node, got ") +
                                                         (root ? typeName(root->type) : "null") + ")");
    MarkdownWriter writer;
    return writer.run(root);
}

std::string renderMarkdown(std::string_view text, const Options& options) {
    // Limit and parse errors from parse propagate and nothing is rendered.
    Tree tree = parse(text, options);
    return renderMarkdown(tree.root);
}

}  // namespace oru::markdown
