#include "markdown/gfm.h"

#include <cstring>
#include <vector>

#include "markdown/common.h"

namespace oru::markdown::detail {
namespace {

// Trims from both ends of the view without copying; the bytes it treats as white space include
// '\v'.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isWhitespaceByte(s.front())) s.remove_prefix(1);
    while (!s.empty() && isWhitespaceByte(s.back())) s.remove_suffix(1);
    return s;
}

// Splits a row at unescaped pipes, dropping one leading and one trailing pipe; cells trimmed.
std::vector<std::string_view> splitRow(std::string_view line) {
    // Example: "| a | b |" trims to the same text, skips the leading pipe and yields "a" and "b";
    // the trailing pipe leaves start at the end, so no empty last cell is added. "a||b" yields
    // "a", "" and "b". A backslash skips the next byte, so "\|" stays inside the cell.
    std::vector<std::string_view> cells;
    line = trim(line);
    std::size_t i = 0;
    if (!line.empty() && line[0] == '|') i = 1;
    std::size_t start = i;
    while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            i += 2;
        } else if (line[i] == '|') {
            cells.push_back(trim(line.substr(start, i - start)));
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < line.size()) cells.push_back(trim(line.substr(start)));
    return cells;
}

// A delimiter row: cells of an optional colon, hyphens and an optional colon. Fills `align`.
bool parseDelimiterRow(std::string_view line, std::vector<Align>& align) {
    // Any byte outside space, tab, '|', ':' and '-' rejects the row before it is split. Example:
    // ":--|--:|:-:" gives left, right, center, and "---" gives none. A cell of a lone ":" counts
    // as left only and then has no dashes, so it is rejected; an empty cell from "||" is rejected
    // too.
    for (char c : line)
        if (!(c == ' ' || c == '\t' || c == '|' || c == ':' || c == '-')) return false;
    std::vector<std::string_view> cells = splitRow(line);
    if (cells.empty()) return false;
    align.clear();
    for (std::string_view cell : cells) {
        if (cell.empty()) return false;
        bool left = cell.front() == ':';
        bool right = cell.size() > 1 && cell.back() == ':';
        std::string_view dashes = cell.substr(left ? 1 : 0);
        if (right) dashes.remove_suffix(1);
        if (dashes.empty() || dashes.find_first_not_of('-') != std::string_view::npos) return false;
        align.push_back(left && right ? Align::center : right ? Align::right : left ? Align::left : Align::none);
    }
    return true;
}

// Cell text with "\|" turned into "|" (other escapes stay for the inline phase).
std::string cellText(std::string_view cell) {
    // Only "\|" loses its backslash: "a\|b" becomes "a|b", while "a\*b" stays as it is. A
    // backslash at the very end is kept.
    std::string out;
    out.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size()) {
            if (cell[i + 1] != '|') out += '\\';
            out += cell[++i];
        } else {
            out += cell[i];
        }
    }
    return out;
}

// Always makes exactly align.size() cells: extra cells in the line are dropped, and missing ones
// get an empty literal. Each cell takes the row's whole-line position.
Node* makeRow(Tree& tree, std::string_view line, const std::vector<Align>& align, bool header, int lineNo) {
    Node* row = tree.make(NodeType::table_row);
    row->isHeader = header;
    row->sourcepos = {lineNo, 1, lineNo, static_cast<int>(line.size())};
    std::vector<std::string_view> cells = splitRow(line);
    for (std::size_t c = 0; c < align.size(); ++c) {
        Node* cell = tree.make(NodeType::table_cell);
        cell->isHeader = header;
        cell->cellAlign = align[c];
        cell->sourcepos = row->sourcepos;
        if (c < cells.size()) cell->literal = cellText(cells[c]);
        row->appendChild(cell);
    }
    return row;
}

// Needs at least two lines. The first line holding a pipe whose next line is a delimiter row with
// the same cell count becomes the header. Every later line of the paragraph becomes a body row,
// with or without pipes. Only the first such pair is used.
void tableFromParagraph(Tree& tree, Node* para) {
    const std::string& content = para->literal;
    if (content.find('|') == std::string::npos) return;
    std::vector<std::string_view> lines;
    std::string_view rest = content;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        lines.push_back(rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    std::vector<Align> align;
    for (std::size_t h = 0; h + 1 < lines.size(); ++h) {
        if (lines[h].find('|') == std::string_view::npos) continue;
        if (!parseDelimiterRow(lines[h + 1], align)) continue;
        std::vector<std::string_view> header = splitRow(lines[h]);
        if (header.empty() || header.size() != align.size()) continue;

        Node* table = tree.make(NodeType::table);
        table->details().align = align;
        int first = para->sourcepos.startLine + static_cast<int>(h);
        table->sourcepos = {first, 1, para->sourcepos.endLine, para->sourcepos.endColumn};
        table->appendChild(makeRow(tree, lines[h], align, true, first));
        for (std::size_t r = h + 2; r < lines.size(); ++r)
            table->appendChild(makeRow(tree, lines[r], align, false, first + static_cast<int>(r - h)));
        // All rows are built before the literal is touched, because the line views point into it.
        // The table is inserted before the paragraph is unlinked, so it takes the paragraph's
        // place.
        para->insertAfter(table);
        if (h == 0) {
            para->unlink();
        } else {
            // The lines before the header stay a paragraph.
            std::size_t keep = static_cast<std::size_t>(lines[h].data() - content.data());
            para->literal.resize(keep);
            para->sourcepos.endLine = first - 1;
        }
        return;
    }
}

}  // namespace

void findTables(Tree& tree) {
    // Collected first because tableFromParagraph inserts and unlinks nodes.
    std::vector<Node*> paragraphs;
    Walker w(tree.root);
    Walker::Event ev;
    while (w.next(ev))
        if (ev.entering && ev.node->type == NodeType::paragraph) paragraphs.push_back(ev.node);
    for (Node* p : paragraphs) tableFromParagraph(tree, p);
}

// Only an item whose first child is a paragraph is looked at. Example: "[x] done" sets checked to
// true and leaves "done". "[y] x" leaves checked unset and the text unchanged. Only the literal
// changes here, so editing during the walk is fine.
void findTaskItems(Tree& tree) {
    Walker w(tree.root);
    Walker::Event ev;
    while (w.next(ev)) {
        Node* item = ev.node;
        if (!ev.entering || item->type != NodeType::item) continue;
        Node* para = item->firstChild;
        if (!para || para->type != NodeType::paragraph) continue;
        const std::string& s = para->literal;
        if (s.size() < 4 || s[0] != '[' || s[2] != ']' || !(s[3] == ' ' || s[3] == '\t')) continue;
        if (s[1] == ' ') item->checked = false;
        else if (s[1] == 'x' || s[1] == 'X') item->checked = true;
        else continue;
        para->literal.erase(0, 4);
    }
}

namespace {

bool isBoundary(char c) {
    return isWhitespaceByte(c) || c == '*' || c == '_' || c == '~' || c == '(';
}

// Trims trailing punctuation from a URL or "www." candidate s[start, end); returns the new end.
std::size_t trimUrlEnd(std::string_view s, std::size_t start, std::size_t end) {
    // Parentheses are counted once; trimming a ')' lowers the count, so long runs stay linear.
    std::size_t open = 0, close = 0;
    for (std::size_t k = start; k < end; ++k) {
        if (s[k] == '(') ++open;
        else if (s[k] == ')') ++close;
    }
    while (end > start) {
        char c = s[end - 1];
        // A zero byte is excluded because strchr would match the string's terminator.
        if (c != 0 && std::strchr("?!.,:*_~\"'", c)) {
            --end;
        } else if (c == ';') {
            // An entity-like tail such as "&amp;" is removed whole: k moves back over "amp" and
            // finds '&'. Without the '&', or with no letters or digits before the ';', only the
            // ';' is dropped.
            std::size_t k = end - 1;
            while (k > start && isAsciiAlnum(s[k - 1])) --k;
            if (k > start && k < end - 1 && s[k - 1] == '&') end = k - 1;
            else --end;
        } else if (c == ')' && close > open) {
            --end;
            --close;
        } else {
            break;
        }
    }
    return end;
}

// A domain: labels of letters, digits, '-' and '_' separated by dots. Returns its length.
std::size_t scanDomain(std::string_view s, std::size_t i) {
    // Bytes of 0x80 and above count as domain characters, so non-ASCII names pass; dots are not
    // checked here.
    std::size_t start = i;
    while (i < s.size() && (isAsciiAlnum(s[i]) || s[i] == '-' || s[i] == '_' || s[i] == '.' ||
                            static_cast<unsigned char>(s[i]) >= 0x80))
        ++i;
    return i - start;
}

// Half-open byte range [start, end) in the text; end == 0 means no match.
struct Match {
    std::size_t start, end;
    std::string destination;
};

// A URL or "www." name starting at i (a boundary has been checked), or end == 0.
Match matchUrl(std::string_view s, std::size_t i) {
    Match m{i, 0, {}};
    std::size_t bodyStart;
    bool www = false;
    if (s.compare(i, 7, "http://") == 0) bodyStart = i + 7;
    else if (s.compare(i, 8, "https://") == 0) bodyStart = i + 8;
    else if (s.compare(i, 6, "ftp://") == 0) bodyStart = i + 6;
    else if (s.compare(i, 4, "www.") == 0) {
        bodyStart = i;
        www = true;
    } else return m;
    std::size_t domain = scanDomain(s, bodyStart);
    if (domain == 0) return m;
    if (www) {
        // at least one character that is not a dot, a dot, and one more character
        std::string_view d = s.substr(bodyStart + 4, domain - 4);
        std::size_t dot = d.find('.');
        if (d.empty() || d[0] == '.' || dot == std::string_view::npos || dot + 1 >= d.size()) return m;
    }
    std::size_t end = bodyStart + domain;
    while (end < s.size() && !isWhitespaceByte(s[end]) && s[end] != '<') ++end;
    end = trimUrlEnd(s, i, end);
    if (end <= bodyStart + (www ? 4 : 0)) return m;
    m.end = end;
    std::string text(s.substr(i, end - i));
    m.destination = normalizeUri(www ? "http://" + text : text);
    return m;
}

bool isLocalChar(char c) { return isAsciiAlnum(c) || c == '.' || c == '_' || c == '+' || c == '-'; }

// An e-mail address around the '@' at `at`, its local part starting no earlier than `from`.
Match matchEmail(std::string_view s, std::size_t at, std::size_t from) {
    // The local part walks left from '@' but never before `from`, the end of the previous match,
    // so matches cannot overlap.
    Match m{at, 0, {}};
    std::size_t start = at;
    while (start > from && isLocalChar(s[start - 1])) --start;
    if (start == at) return m;
    if (start > 0 && !(isBoundary(s[start - 1]) || s[start - 1] == '<')) return m;
    std::size_t end = at + 1;
    bool dot = false;
    while (end < s.size() && (isAsciiAlnum(s[end]) || s[end] == '-' || s[end] == '_' || s[end] == '.')) {
        if (s[end] == '.') {
            // a dot must be followed by a letter or digit to stay in the address
            if (end + 1 >= s.size() || !isAsciiAlnum(s[end + 1])) break;
            dot = true;
        }
        ++end;
    }
    if (!dot || end == at + 1) return m;
    char last = s[end - 1];
    if (last == '-' || last == '_') return m;
    // labels of at most 63 characters, not starting with a hyphen
    std::size_t label = at + 1;
    for (std::size_t k = at + 1; k <= end; ++k) {
        if (k == end || s[k] == '.') {
            if (k - label == 0 || k - label > 63 || s[label] == '-') return m;
            label = k + 1;
        }
    }
    m.start = start;
    m.end = end;
    m.destination = normalizeUri("mailto:" + std::string(s.substr(start, end - start)));
    return m;
}

std::vector<Match> findMatches(std::string_view s) {
    std::vector<Match> out;
    std::size_t from = 0;  // matches may not overlap earlier ones
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // A "www." name follows white space, '*', '_', '~' or '('; a URL with a scheme may also
        // follow other punctuation such as a quote, as long as no letter or digit runs into it.
        bool boundary = i == 0 || isBoundary(s[i - 1]) || (c != 'w' && !isAsciiAlnum(s[i - 1]));
        if ((c == 'h' || c == 'f' || c == 'w') && boundary && i >= from) {
            Match m = matchUrl(s, i);
            if (m.end) {
                out.push_back(std::move(m));
                // i is set to the match end and then lowered, so the loop's ++i resumes right
                // after the URL.
                from = i = out.back().end;
                if (i >= s.size()) break;
                --i;
                continue;
            }
        }
        if (c == '@') {
            Match m = matchEmail(s, i, from);
            if (m.end) {
                out.push_back(std::move(m));
                from = out.back().end;
                // Resumes scanning just after the address.
                i = from - 1;
            }
        }
    }
    return out;
}

// A cheap test before findMatches: "http" and "ftp" cover all three schemes.
bool mayHoldLink(std::string_view s) {
    return s.find('@') != std::string_view::npos || s.find("www.") != std::string_view::npos ||
           s.find("http") != std::string_view::npos || s.find("ftp") != std::string_view::npos;
}

}  // namespace

void linkBareUrls(Tree& tree, Node* block) {
    std::vector<Node*> texts;
    Walker w(block);
    Walker::Event ev;
    // Nesting depth of links and images, so text already inside one is never linked again.
    int inLink = 0;
    while (w.next(ev)) {
        Node* n = ev.node;
        if (n->type == NodeType::link || n->type == NodeType::image) {
            inLink += ev.entering ? 1 : -1;
            continue;
        }
        if (ev.entering && n->type == NodeType::text && inLink == 0 && mayHoldLink(n->literal))
            texts.push_back(n);
    }
    for (Node* t : texts) {
        std::vector<Match> matches = findMatches(t->literal);
        if (matches.empty()) continue;
        std::string whole = std::move(t->literal);
        std::size_t pos = 0;
        Node* after = t;
        // t keeps the text before the first match. That is why a "between" node is made only for
        // gaps after later matches (after != t); adjacent matches add no node.
        t->literal = whole.substr(0, matches[0].start);
        for (Match& m : matches) {
            if (m.start > pos && after != t) {
                Node* between = tree.make(NodeType::text);
                between->literal = whole.substr(pos, m.start - pos);
                after->insertAfter(between);
                after = between;
            }
            Node* link = tree.make(NodeType::link);
            link->details().destination = std::move(m.destination);
            // Each new link takes the original text node's position.
            link->sourcepos = t->sourcepos;
            Node* label = tree.make(NodeType::text);
            label->literal = whole.substr(m.start, m.end - m.start);
            link->appendChild(label);
            after->insertAfter(link);
            after = link;
            pos = m.end;
        }
        if (pos < whole.size()) {
            Node* tail = tree.make(NodeType::text);
            tail->literal = whole.substr(pos);
            after->insertAfter(tail);
        }
        // When the first match starts at 0, t is left empty and is recycled after the new nodes
        // were linked in after it.
        if (t->literal.empty()) tree.recycle(t);
    }
}

}  // namespace oru::markdown::detail
