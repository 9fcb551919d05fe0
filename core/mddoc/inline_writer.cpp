#include "mddoc/inline_writer.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/utf.h"
#include "markdown/common.h"
#include "markdown/md.h"
#include "mddoc/shared.h"

namespace oru::mddoc {
namespace {

using markdown::Node;
using markdown::NodeType;
using model::Value;

// One stretch of inline content with the marks Markdown can write.
struct Piece {
    enum class Kind { text, code, hardBreak } kind = Kind::text;
    std::string text;  // UTF-8
    bool bold = false, italic = false, strike = false;
    Value link;  // { href } or { anchor }, or null
};

Piece textPiece(std::string text) {
    Piece p;
    p.text = std::move(text);
    return p;
}

// The nesting levels of the marks, outermost first; past the last come the pieces themselves.
constexpr int kLink = 0, kBold = 1, kItalic = 2, kStrike = 3, kLeaves = 4;

bool on(const Piece& p, int level) {
    switch (level) {
    case kLink: return !p.link.is_null();
    case kBold: return p.bold;
    case kItalic: return p.italic;
    case kStrike: return p.strike;
    default: return false;
    }
}

bool sameKey(const Piece& a, const Piece& b, int level) {
    switch (level) {
    case kLink: return a.link == b.link;
    case kBold: return a.bold == b.bold;
    case kItalic: return a.italic == b.italic;
    case kStrike: return a.strike == b.strike;
    default: return false;
    }
}

char32_t delimiter(int level, bool front) {
    if (level == kLink) return front ? U'[' : U')';
    return level == kStrike ? U'~' : U'*';
}

// What a Markdown reader drops at the ends of a line (a paragraph of nothing else is no paragraph).
bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool allAsciiSpace(const Piece& p) {
    if (p.kind != Piece::Kind::text) return false;
    for (char c : p.text)
        if (!isAsciiSpace(c)) return false;
    return true;
}

// A text of white space only (Unicode), which emphasis never begins or ends with.
bool allSpace(const Piece& p) {
    if (p.kind != Piece::Kind::text) return false;
    std::size_t i = 0;
    while (i < p.text.size()) {
        std::size_t len = 0;
        char32_t c = markdown::decodeAt(p.text, i, len);
        if (!markdown::isUnicodeSpace(c) && c != U'\n') return false;
        i += len;
    }
    return true;
}

bool needsEscape(char32_t c) {
    switch (c) {
    case U'\\': case U'`': case U'*': case U'_': case U'[': case U']': case U'<': case U'>': case U'~':
        return true;
    default:
        return false;
    }
}

// The first or last character of a piece as the renderer writes it.
char32_t ownEdge(const Piece& p, bool front) {
    if (p.kind == Piece::Kind::code) return U'`';
    if (p.kind == Piece::Kind::hardBreak) return U'\n';
    if (p.text.empty()) return 0;
    std::size_t len = 0;
    char32_t c = front ? markdown::decodeAt(p.text, 0, len) : markdown::decodeBefore(p.text, p.text.size());
    if (c == U'\n' || c == U'\r') return front ? U'&' : U';';
    if (front && (needsEscape(c) || c == U'&')) return U'\\';
    return c;
}

// The first or last character of a stretch whose marks from `level` on are still to be written:
// the delimiter of the outermost of those marks the edge piece has, else the piece's own.
char32_t edge(const Piece& p, int level, bool front) {
    if (allSpace(p)) return ownEdge(p, front);
    for (int k = level; k < kLeaves; ++k)
        if (on(p, k)) return delimiter(k, front);
    return ownEdge(p, front);
}

bool isSpace(char32_t c) { return c == 0 || c == U'\n' || markdown::isUnicodeSpace(c); }

// Whether delimiters around a stretch that begins with `first` and ends with `last`, between
// `before` and `after` (0 at the start or end), are read back as delimiters.
bool flanks(char32_t before, char32_t first, char32_t last, char32_t after) {
    if (first == 0 || isSpace(first) || isSpace(last)) return false;
    auto free = [](char32_t c) { return c == 0 || isSpace(c) || markdown::isUnicodePunct(c); };
    if (markdown::isUnicodePunct(first) && !free(before)) return false;
    if (markdown::isUnicodePunct(last) && !free(after)) return false;
    return true;
}

// A run of pieces with the same state of one mark.
struct Segment {
    std::size_t from, to;
    bool on;
};

// The runs of one mark; white space at the ends of a marked run (other than a link) is left out
// of it, so that emphasis never begins or ends with white space.
std::vector<Segment> segmentsOf(std::span<const Piece> pieces, int level) {
    std::vector<Segment> segments;
    std::size_t i = 0;
    while (i < pieces.size()) {
        std::size_t j = i + 1;
        while (j < pieces.size() && sameKey(pieces[i], pieces[j], level)) ++j;
        bool marked = on(pieces[i], level);
        std::size_t from = i, to = j;
        if (marked && level != kLink) {
            while (from < to && allSpace(pieces[from])) ++from;
            while (to > from && allSpace(pieces[to - 1])) --to;
        }
        if (from > i) segments.push_back({i, from, false});
        if (to > from) segments.push_back({from, to, marked});
        if (j > to) segments.push_back({to, j, false});
        i = j;
    }
    // Neighbouring runs without the mark are one run.
    std::vector<Segment> joined;
    for (const Segment& s : segments) {
        if (!joined.empty() && !s.on && !joined.back().on) joined.back().to = s.to;
        else joined.push_back(s);
    }
    return joined;
}

// The character written at one end of a run: the mark's delimiter, or what is inside.
char32_t segEdge(std::span<const Piece> pieces, const Segment& s, int level, bool front) {
    if (s.on) return delimiter(level, front);
    return edge(pieces[front ? s.from : s.to - 1], level + 1, front);
}

void clear(Piece& p, int level) {
    if (level == kBold) p.bold = false;
    else if (level == kItalic) p.italic = false;
    else if (level == kStrike) p.strike = false;
}

class Nester {
public:
    Nester(markdown::Tree& tree, losses::LossRecord& losses) : tree_(tree), losses_(losses) {}

    // Appends the pieces to `parent` with the marks from `level` on, `before` and `after` being
    // the characters written just outside them. A mark that would not be read back where it
    // stands is taken off those pieces (and counted as lost emphasis) before anything is made, so
    // that its pieces join their neighbours.
    void emit(Node* parent, std::span<Piece> pieces, int level, char32_t before, char32_t after) {
        if (level == kLeaves) {
            for (const Piece& p : pieces) leaf(parent, p);
            return;
        }
        std::vector<Segment> segments;
        while (true) {
            segments = segmentsOf(pieces, level);
            bool dropped = false;
            for (std::size_t k = 0; k < segments.size() && !dropped; ++k) {
                const Segment& s = segments[k];
                if (!s.on || level == kLink) continue;
                char32_t b = k == 0 ? before : segEdge(pieces, segments[k - 1], level, false);
                char32_t a = k + 1 == segments.size() ? after : segEdge(pieces, segments[k + 1], level, true);
                if (flanks(b, edge(pieces[s.from], level + 1, true), edge(pieces[s.to - 1], level + 1, false), a))
                    continue;
                losses_.add("emphasis");
                for (std::size_t i = s.from; i < s.to; ++i) clear(pieces[i], level);
                dropped = true;
            }
            if (!dropped) break;
        }
        for (const Segment& s : segments) {
            std::span<Piece> run = pieces.subspan(s.from, s.to - s.from);
            if (!s.on) {
                std::size_t k = &s - segments.data();
                char32_t b = k == 0 ? before : segEdge(pieces, segments[k - 1], level, false);
                char32_t a = k + 1 == segments.size() ? after : segEdge(pieces, segments[k + 1], level, true);
                emit(parent, run, level + 1, b, a);
            } else if (level == kLink) {
                Node* link = tree_.make(NodeType::link);
                const Value& v = run.front().link;
                if (const Value* href = v.find("href")) link->details().destination = href->as_string();
                else if (const Value* anchor = v.find("anchor")) link->details().destination = "#" + anchor->as_string();
                parent->appendChild(link);
                emit(link, run, level + 1, U'[', U']');
            } else {
                Node* node = tree_.make(level == kBold ? NodeType::strong : level == kItalic ? NodeType::emph
                                                                                          : NodeType::strikethrough);
                if (level == kStrike) node->delimiterCount = 2;
                parent->appendChild(node);
                char32_t d = delimiter(level, true);
                emit(node, run, level + 1, d, d);
            }
        }
    }

private:
    void leaf(Node* parent, const Piece& p) {
        Node* n = nullptr;
        switch (p.kind) {
        case Piece::Kind::text:
            n = tree_.make(NodeType::text);
            n->literal = p.text;
            break;
        case Piece::Kind::code:
            n = tree_.make(NodeType::code);
            n->literal = p.text;
            break;
        case Piece::Kind::hardBreak:
            n = tree_.make(NodeType::linebreak);
            break;
        }
        parent->appendChild(n);
    }

    markdown::Tree& tree_;
    losses::LossRecord& losses_;
};

// Leading and trailing white space (Unicode), so that emphasis never begins or ends with it.
std::size_t leadingSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len = 0;
        char32_t c = markdown::decodeAt(s, i, len);
        if (!markdown::isUnicodeSpace(c) && c != U'\n') break;
        i += len;
    }
    return i;
}

std::size_t trailingSpaceStart(std::string_view s) {
    std::size_t i = s.size();
    while (i > 0) {
        char32_t c = markdown::decodeBefore(s, i);
        if (!markdown::isUnicodeSpace(c) && c != U'\n') break;
        std::size_t j = i - 1;
        while (j > 0 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
        i = j;
    }
    return i;
}

// Drops breaks and white-space-only texts at both ends and after each hard break, and trims the
// texts they leave at the edges (a Markdown reader drops that white space too).
std::vector<Piece> trimmed(std::vector<Piece> pieces) {
    std::vector<Piece> out;
    bool lineStart = true;
    for (Piece& p : pieces) {
        if (lineStart) {
            if (p.kind == Piece::Kind::hardBreak || allAsciiSpace(p)) continue;
            if (p.kind == Piece::Kind::text) {
                std::size_t k = 0;
                while (k < p.text.size() && isAsciiSpace(p.text[k])) ++k;
                p.text.erase(0, k);
            }
        }
        lineStart = p.kind == Piece::Kind::hardBreak;
        out.push_back(std::move(p));
    }
    while (!out.empty()) {
        Piece& last = out.back();
        if (last.kind == Piece::Kind::hardBreak || allAsciiSpace(last)) {
            out.pop_back();
            continue;
        }
        if (last.kind == Piece::Kind::text) {
            std::size_t end = last.text.size();
            while (end > 0 && isAsciiSpace(last.text[end - 1])) --end;
            last.text.resize(end);
        }
        break;
    }
    return out;
}

// What a reader sees of inline content: runs of text, code and breaks with their marks.
struct Seen {
    Piece::Kind kind;
    std::string text;
    bool bold, italic, strike, link;
    bool operator==(const Seen&) const = default;
};

void see(std::vector<Seen>& out, Seen s) {
    if (!out.empty() && s.kind == Piece::Kind::text && out.back().kind == Piece::Kind::text &&
        out.back().bold == s.bold && out.back().italic == s.italic && out.back().strike == s.strike &&
        out.back().link == s.link) {
        out.back().text += s.text;
        return;
    }
    if (s.kind != Piece::Kind::hardBreak && s.text.empty()) return;
    out.push_back(std::move(s));
}

// The runs of a paragraph's inline nodes; false when it holds a node no run stands for.
bool runsOf(const Node* para, std::vector<Seen>& seen) {
    std::vector<std::array<bool, 4>> marks{{false, false, false, false}};
    markdown::Walker w(const_cast<Node*>(para));
    markdown::Walker::Event ev;
    while (w.next(ev)) {
        const Node* n = ev.node;
        if (n == para) continue;
        if (!ev.entering) {
            marks.pop_back();
            continue;
        }
        auto m = marks.back();
        std::string text = n->literal;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A reader turns NUL into U+FFFD, and line ends in code spans into spaces.
            if (text[i] == '\0') text.replace(i, 1, "\xEF\xBF\xBD");
            else if (n->type == NodeType::code && (text[i] == '\n' || text[i] == '\r')) text[i] = ' ';
        }
        switch (n->type) {
        case NodeType::text: see(seen, {Piece::Kind::text, std::move(text), m[0], m[1], m[2], m[3]}); break;
        case NodeType::code: see(seen, {Piece::Kind::code, std::move(text), m[0], m[1], m[2], m[3]}); break;
        case NodeType::linebreak: see(seen, {Piece::Kind::hardBreak, {}, false, false, false, false}); break;
        case NodeType::softbreak: see(seen, {Piece::Kind::text, " ", m[0], m[1], m[2], m[3]}); break;
        case NodeType::strong: m[0] = true; marks.push_back(m); break;
        case NodeType::emph: m[1] = true; marks.push_back(m); break;
        case NodeType::strikethrough: m[2] = true; marks.push_back(m); break;
        case NodeType::link: m[3] = true; marks.push_back(m); break;
        default:
            if (!markdown::isContainer(n->type)) return false;
            marks.push_back(m);
            break;
        }
    }
    return true;
}

// Whether the pieces, written as a paragraph and read back, give the marks they were written
// with. Emphasis delimiters pair up by rules that look far along the line, so the written text
// is read again to be sure.
bool readsBack(std::vector<Piece> pieces) {
    markdown::Tree scratch;
    losses::LossRecord ignored;
    Node* para = scratch.make(NodeType::paragraph);
    scratch.root->appendChild(para);
    Nester(scratch, ignored).emit(para, pieces, kLink, 0, 0);
    markdown::Options options;
    options.maxNodes = options.maxDepth = options.maxUrlLength = markdown::kUnlimited;
    markdown::Tree back = markdown::parse(markdown::renderMarkdown(scratch.root), options);
    const Node* read = back.root->firstChild;
    if (!read || read->next || read->type != NodeType::paragraph) return false;
    std::vector<Seen> meant, seen;
    return runsOf(para, meant) && runsOf(read, seen) && seen == meant;
}

}  // namespace

void InlineWriter::reportMarks(const model::Inline& text) {
    const Value& marks = text.marks;
    auto set = [&](const char* key) {
        const Value* v = marks.find(key);
        return v && !v->is_null() && !(v->is_bool() && !v->as_bool());
    };
    if (set("underline") && marks.get("underline").as_string() != "none") losses_.add("underline");
    if (set("color")) losses_.add("color");
    if (set("highlight")) losses_.add("highlight");
    if (set("font") && !is_monospace(marks.get("font").as_string())) losses_.add("font");
    if (set("size")) losses_.add("size");
    if (set("sub") || set("sup")) losses_.add("subSup");
    if (set("charStyle")) losses_.add("charStyle");
}

void InlineWriter::write(const model::Inlines& inlines, Node* parent, InlineMode mode) {
    std::vector<Piece> pieces;
    for (const auto& in : inlines) {
        switch (in->type) {
        case model::InlineType::Text: {
            reportMarks(*in);
            Piece p;
            p.text = utf16_to_utf8(in->text);
            const Value* font = in->marks.find("font");
            p.kind = font && is_monospace(font->as_string()) ? Piece::Kind::code : Piece::Kind::text;
            p.bold = in->marks.get("bold").as_bool();
            p.italic = in->marks.get("italic").as_bool();
            p.strike = in->marks.get("strike").as_bool();
            if (const Value* link = in->marks.find("link"); link && link->is_object()) p.link = *link;
            pieces.push_back(std::move(p));
            break;
        }
        case model::InlineType::Break:
            if (in->kind == "tab") {
                pieces.push_back(textPiece("\t"));
                break;
            }
            if (in->kind != "line") losses_.add("pageBreak");
            if (mode == InlineMode::paragraph) {
                Piece br;
                br.kind = Piece::Kind::hardBreak;
                pieces.push_back(std::move(br));
            } else {
                pieces.push_back(textPiece(" "));
            }
            break;
        case model::InlineType::Image:
            losses_.add("image");
            break;
        case model::InlineType::Island:
            losses_.add("island." + in->kind);
            break;
        }
    }
    pieces = trimmed(std::move(pieces));
    // Code spans side by side (monospace runs of different fonts) are one span: their backticks
    // would otherwise run together.
    std::vector<Piece> merged;
    for (Piece& p : pieces) {
        if (!merged.empty() && p.kind == Piece::Kind::code && merged.back().kind == Piece::Kind::code &&
            merged.back().bold == p.bold && merged.back().italic == p.italic && merged.back().strike == p.strike &&
            merged.back().link == p.link) {
            merged.back().text += p.text;
            continue;
        }
        merged.push_back(std::move(p));
    }
    pieces = std::move(merged);

    // White space at the ends of a marked text keeps its link but not its emphasis.
    std::vector<Piece> split;
    for (Piece& p : pieces) {
        if (p.kind != Piece::Kind::text || !(p.bold || p.italic || p.strike)) {
            split.push_back(std::move(p));
            continue;
        }
        std::size_t lead = leadingSpace(p.text);
        std::size_t trail = lead == p.text.size() ? lead : trailingSpaceStart(p.text);
        Piece plain = textPiece("");
        plain.link = p.link;
        if (lead > 0) {
            plain.text = p.text.substr(0, lead);
            split.push_back(plain);
        }
        if (trail > lead) {
            Piece core = p;
            core.text = p.text.substr(lead, trail - lead);
            split.push_back(std::move(core));
        }
        if (trail < p.text.size() && trail >= lead) {
            plain.text = p.text.substr(trail);
            split.push_back(plain);
        }
    }
    // White space between two pieces that share a mark takes it, so that the mark is one stretch.
    for (std::size_t k = 0; k < split.size(); ++k) {
        if (!allSpace(split[k])) continue;
        std::size_t before = k, after = k;
        while (before > 0 && allSpace(split[before - 1])) --before;
        while (after + 1 < split.size() && allSpace(split[after + 1])) ++after;
        if (before == 0 || after + 1 >= split.size()) continue;
        const Piece& p = split[before - 1];
        const Piece& n = split[after + 1];
        if (!(p.link == split[k].link) || !(n.link == split[k].link)) continue;
        split[k].bold = p.bold && n.bold;
        split[k].italic = p.italic && n.italic;
        split[k].strike = p.strike && n.strike;
    }
    bool emphasis = false;
    for (const Piece& p : split) emphasis = emphasis || p.bold || p.italic || p.strike;
    if (emphasis && !readsBack(split)) {
        // The delimiters would pair up otherwise than meant: the stretch goes without emphasis.
        losses_.add("emphasis");
        for (Piece& p : split) p.bold = p.italic = p.strike = false;
    }
    Nester(tree_, losses_).emit(parent, split, kLink, 0, 0);
}

}  // namespace oru::mddoc
