#include "xml/parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "xml/entities.h"

namespace oru::xml {

namespace {

// Character classes: whitespace (names end there, end-tag names are trimmed of it) and the
// characters that end the search for a start tag's ">" or begin a quoted value.
enum : std::uint8_t { kSpace = 1, kTagStop = 2, kNameStop = 4 };

struct CharTable {
    std::uint8_t t[256] = {};
    constexpr CharTable() {
        for (char c : {' ', '\t', '\n', '\r', '\f', '\v'}) t[static_cast<unsigned char>(c)] |= kSpace;
        for (char c : {'>', '"', '\''}) t[static_cast<unsigned char>(c)] |= kTagStop;
        for (char c : {' ', '\t', '\n', '\r', '\f', '\v', '>', '"', '\'', '/', '='}) t[static_cast<unsigned char>(c)] |= kNameStop;
    }
};
constexpr CharTable kChars;

inline bool is_space(char c) { return kChars.t[static_cast<unsigned char>(c)] & kSpace; }

// An element whose end tag has not been met yet: its record so far, where its children begin on
// the scratch stack, and where its start tag is (for messages).
struct Open {
    Node node;
    std::size_t mark;
    const char* start;
};

// Working memory of the parser, kept per thread so that parsing many parts reuses it.
struct Scratch {
    std::vector<Node> children;  // children of all open elements, innermost last
    std::vector<Open> open;
    std::vector<Attr> attrs;
    std::vector<std::uint32_t> order;
    std::vector<bool> dropped;
};

// A repeated attribute keeps its first place and its last value. Few attributes: compare each
// with those kept. Many (hostile input): sort their indices by name, so the work stays
// O(n log n) whatever the names are.
void dedupe_attrs(Scratch& s) {
    auto& at = s.attrs;
    std::size_t n = at.size();
    if (n < 2) return;
    if (n <= 32) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            bool repeated = false;
            for (std::size_t j = 0; j < kept; ++j) {
                if (at[j].name == at[i].name) {
                    at[j].value = at[i].value;
                    repeated = true;
                    break;
                }
            }
            if (!repeated) at[kept++] = at[i];
        }
        at.resize(kept);
        return;
    }
    s.order.resize(n);
    for (std::size_t i = 0; i < n; ++i) s.order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(s.order.begin(), s.order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return at[a].name < at[b].name; });
    s.dropped.assign(n, false);
    for (std::size_t g = 0; g < n;) {
        std::size_t h = g + 1;
        while (h < n && at[s.order[h]].name == at[s.order[g]].name) ++h;
        if (h - g > 1) {
            at[s.order[g]].value = at[s.order[h - 1]].value;
            for (std::size_t k = g + 1; k < h; ++k) s.dropped[s.order[k]] = true;
        }
        g = h;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!s.dropped[i]) at[kept++] = at[i];
    at.resize(kept);
}

}  // namespace

class Parser {
public:
    Parser(std::string_view text, const ParseOptions& options, bool shortcuts = true)
        : text_(text), options_(options), shortcuts_(shortcuts) {}

    Document run();

private:
    [[noreturn]] void fail(const std::string& message, const char* at) const;
    const char* find(const char* from, std::string_view needle) const {
        std::string_view rest(from, static_cast<std::size_t>(end_ - from));
        std::size_t i = rest.find(needle);
        return i == std::string_view::npos ? nullptr : from + i;
    }

    void text_run(char* from, char* to);
    char* start_tag(char* p);
    char* start_tag_fast(char* p);
    char* start_tag_general(char* p);
    char* finish_start_tag(char* p, std::string_view name, bool self_closing, char* after);
    char* end_tag(char* p);
    void add_element(const Node& element);
    void close_element();

    std::string_view text_;
    const ParseOptions& options_;
    Document doc_;
    Scratch* s_ = nullptr;
    char* base_ = nullptr;
    char* end_ = nullptr;
    bool have_root_ = false;
    bool shortcuts_;
};

void Parser::fail(const std::string& message, const char* at) const {
    std::size_t offset = static_cast<std::size_t>(at - base_);
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
        auto c = static_cast<unsigned char>(text_[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    throw XmlParseError(message, offset, line, column);
}

void Parser::add_element(const Node& element) {
    if (s_->open.empty())
        doc_.root_ = element;
    else
        s_->children.push_back(element);
}

void Parser::close_element() {
    Open o = s_->open.back();
    s_->open.pop_back();
    Node e = o.node;
    std::size_t count = s_->children.size() - o.mark;
    if (count) {
        Node* kids = doc_.arena_.allocate_array<Node>(count);
        std::memcpy(static_cast<void*>(kids), s_->children.data() + o.mark, count * sizeof(Node));
        s_->children.resize(o.mark);
        e.children_ = kids;
        e.n_children_ = static_cast<std::uint32_t>(count);
    }
    add_element(e);
}

void Parser::text_run(char* from, char* to) {
    if (s_->open.empty()) return;  // text outside the root is dropped, whatever it holds
    std::size_t n = decode_entities_in_place(from, static_cast<std::size_t>(to - from));
    Node t;
    t.kind_ = Kind::text;
    t.str_ = std::string_view(from, n);
    s_->children.push_back(t);
}

// p is at "</". Returns the position after the end tag.
char* Parser::end_tag(char* p) {
    char* from = p + 2;
    if (shortcuts_ && !s_->open.empty()) {
        // The usual case: exactly the expected name, then ">".
        std::string_view expected = s_->open.back().node.str_;
        std::size_t room = static_cast<std::size_t>(end_ - from);
        if (room > expected.size() && from[expected.size()] == '>' &&
            std::memcmp(from, expected.data(), expected.size()) == 0) {
            close_element();
            return from + expected.size() + 1;
        }
    }
    auto* gt = static_cast<char*>(std::memchr(from, '>', static_cast<std::size_t>(end_ - from)));
    if (!gt) fail("XML: unterminated end tag", p);
    char* a = from;
    char* b = gt;
    while (a < b && is_space(*a)) ++a;
    while (b > a && is_space(b[-1])) --b;
    std::string_view name(a, static_cast<std::size_t>(b - a));
    if (s_->open.empty()) fail("XML: mismatched end tag </" + std::string(name) + "> (expected </\xE2\x88\x85>)", p);
    std::string_view expected = s_->open.back().node.str_;
    if (name != expected)
        fail("XML: mismatched end tag </" + std::string(name) + "> (expected </" + std::string(expected) + ">)", p);
    close_element();
    return gt + 1;
}

// p is at "<" of a start tag. Returns the position after the tag.
char* Parser::start_tag(char* p) {
    char* after = shortcuts_ ? start_tag_fast(p) : nullptr;
    return after ? after : start_tag_general(p);
}

// The common shape in one pass: a name, then name="value" pairs with quoted values, then ">" or
// "/>". Anything else (a quote or "/" inside a name, an attribute without value, a missing quote)
// returns nullptr before anything is changed, and the general reading below decides, exactly as
// it would for any tag. Both readings give the same result wherever this one succeeds.
char* Parser::start_tag_fast(char* p) {
    char* a = p + 1;
    while (a < end_ && !(kChars.t[static_cast<unsigned char>(*a)] & kNameStop)) ++a;
    if (a >= end_ || *a == '"' || *a == '\'' || *a == '=') return nullptr;
    std::string_view name(p + 1, static_cast<std::size_t>(a - (p + 1)));
    auto& attrs = s_->attrs;
    attrs.clear();
    for (;;) {
        while (a < end_ && is_space(*a)) ++a;
        if (a >= end_) return nullptr;
        if (*a == '>') break;
        if (*a == '/') {
            if (a + 1 < end_ && a[1] == '>') break;
            return nullptr;
        }
        char* an = a;
        while (a < end_ && !(kChars.t[static_cast<unsigned char>(*a)] & kNameStop)) ++a;
        if (a == an || a >= end_) return nullptr;
        std::string_view attr_name(an, static_cast<std::size_t>(a - an));
        while (a < end_ && is_space(*a)) ++a;
        if (a >= end_ || *a != '=') return nullptr;
        ++a;
        while (a < end_ && is_space(*a)) ++a;
        if (a >= end_ || (*a != '"' && *a != '\'')) return nullptr;
        char* v = a + 1;
        auto* v_end = static_cast<char*>(std::memchr(v, *a, static_cast<std::size_t>(end_ - v)));
        if (!v_end) return nullptr;
        attrs.push_back({attr_name, std::string_view(v, static_cast<std::size_t>(v_end - v))});
        a = v_end + 1;
    }
    // Only now that the tag is known to have this shape are values decoded in place.
    for (Attr& at : attrs) {
        char* v = const_cast<char*>(at.value.data());
        at.value = std::string_view(v, decode_entities_in_place(v, at.value.size()));
    }
    bool self_closing = *a == '/';
    return finish_start_tag(p, name, self_closing, a + (self_closing ? 2 : 1));
}

// Any tag: it ends at the first ">" outside single or double quotes; a "/" just before that ">"
// makes it self-closing; the name runs to the first whitespace; attributes follow.
char* Parser::start_tag_general(char* p) {
    char* t = p + 1;
    for (;;) {
        while (t < end_ && !(kChars.t[static_cast<unsigned char>(*t)] & kTagStop)) ++t;
        if (t >= end_) fail("XML: unterminated start tag", p);
        if (*t == '>') break;
        auto* close = static_cast<char*>(std::memchr(t + 1, *t, static_cast<std::size_t>(end_ - t - 1)));
        if (!close) fail("XML: unterminated start tag", p);
        t = close + 1;
    }
    char* gt = t;
    char* inner_end = gt;
    bool self_closing = gt > p + 1 && gt[-1] == '/';
    if (self_closing) --inner_end;

    char* a = p + 1;
    while (a < inner_end && !is_space(*a)) ++a;
    std::string_view name(p + 1, static_cast<std::size_t>(a - (p + 1)));

    auto& attrs = s_->attrs;
    attrs.clear();
    for (;;) {
        while (a < inner_end && is_space(*a)) ++a;
        if (a >= inner_end) break;
        char* an = a;
        while (a < inner_end && *a != '=' && !is_space(*a)) ++a;
        std::string_view attr_name(an, static_cast<std::size_t>(a - an));
        char* b = a;
        while (b < inner_end && is_space(*b)) ++b;
        if (b < inner_end && *b == '=') {
            ++b;
            while (b < inner_end && is_space(*b)) ++b;
            if (b >= inner_end || (*b != '"' && *b != '\''))
                fail("XML: unquoted attribute \"" + std::string(attr_name) + "\"", an);
            char* v = b + 1;
            auto* v_end = static_cast<char*>(std::memchr(v, *b, static_cast<std::size_t>(inner_end - v)));
            if (!v_end) fail("XML: unterminated attribute \"" + std::string(attr_name) + "\"", an);
            std::size_t len = decode_entities_in_place(v, static_cast<std::size_t>(v_end - v));
            attrs.push_back({attr_name, std::string_view(v, len)});
            a = v_end + 1;
        } else {
            attrs.push_back({attr_name, std::string_view(a, 0)});
            a = b;
        }
    }
    return finish_start_tag(p, name, self_closing, gt + 1);
}

// Makes the element of a read start tag (its attributes in the scratch list) and places it.
char* Parser::finish_start_tag(char* p, std::string_view name, bool self_closing, char* after) {
    auto& attrs = s_->attrs;
    dedupe_attrs(*s_);
    if (s_->open.empty()) {
        if (have_root_) fail("XML: multiple root elements", p);
        have_root_ = true;
    }
    Node e;
    e.kind_ = Kind::element;
    e.str_ = name;
    if (!attrs.empty()) {
        Attr* copy = doc_.arena_.allocate_array<Attr>(attrs.size());
        std::memcpy(static_cast<void*>(copy), attrs.data(), attrs.size() * sizeof(Attr));
        e.attrs_ = copy;
        e.n_attrs_ = static_cast<std::uint32_t>(attrs.size());
    }
    if (self_closing) {
        add_element(e);
    } else {
        if (options_.max_depth && s_->open.size() >= options_.max_depth)
            fail("XML: elements nested deeper than " + std::to_string(options_.max_depth), p);
        s_->open.push_back({e, s_->children.size(), p});
    }
    return after;
}

Document Parser::run() {
    // Lengths and counts in records are 32-bit.
    if (text_.size() >= UINT32_MAX) throw XmlParseError("XML: document too large", 0, 1, 1);
    static thread_local Scratch scratch;
    s_ = &scratch;
    s_->children.clear();
    s_->open.clear();

    // Names, values and text are decoded in place in the document's own copy of the text, so the
    // records point into it and the parse allocates almost nothing else.
    base_ = doc_.arena_.allocate_array<char>(text_.size() + 1);
    if (!text_.empty()) std::memcpy(base_, text_.data(), text_.size());
    base_[text_.size()] = '\0';
    end_ = base_ + text_.size();

    char* p = base_;
    if (text_.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    while (p < end_) {
        if (*p != '<') {
            auto* lt = static_cast<char*>(std::memchr(p, '<', static_cast<std::size_t>(end_ - p)));
            if (!lt) lt = end_;
            text_run(p, lt);
            p = lt;
            continue;
        }
        char next = p + 1 < end_ ? p[1] : '\0';
        if (next == '?') {
            const char* e = find(p + 2, "?>");
            if (!e) fail("XML: unterminated processing instruction", p);
            p = const_cast<char*>(e) + 2;
        } else if (next == '!') {
            std::string_view rest(p, static_cast<std::size_t>(end_ - p));
            if (rest.substr(0, 4) == "<!--") {
                const char* e = find(p + 4, "-->");
                if (!e) fail("XML: unterminated comment", p);
                p = const_cast<char*>(e) + 3;
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                const char* e = find(p + 9, "]]>");
                if (!e) fail("XML: unterminated CDATA", p);
                if (!s_->open.empty()) {
                    Node t;
                    t.kind_ = Kind::text;
                    t.str_ = std::string_view(p + 9, static_cast<std::size_t>(e - (p + 9)));
                    s_->children.push_back(t);
                }
                p = const_cast<char*>(e) + 3;
            } else {
                // A document type declaration: its internal subset is skipped, never interpreted.
                char* t = p + 2;
                while (t < end_ && *t != '[' && *t != '>') ++t;
                if (t >= end_) fail("XML: unterminated declaration", p);
                if (*t == '[') {
                    const char* e = find(t + 1, "]>");
                    if (!e) fail("XML: unterminated declaration", p);
                    p = const_cast<char*>(e) + 2;
                } else {
                    p = t + 1;
                }
            }
        } else if (next == '/') {
            p = end_tag(p);
        } else {
            p = start_tag(p);
        }
    }
    if (!s_->open.empty())
        fail("XML: unclosed element <" + std::string(s_->open.back().node.str_) + ">", s_->open.back().start);
    if (!have_root_) fail("XML: no root element", end_);
    return std::move(doc_);
}

Document parse(std::string_view text, const ParseOptions& options) {
    return Parser(text, options).run();
}

namespace detail {
Document parse_without_shortcuts(std::string_view text, const ParseOptions& options) {
    return Parser(text, options, false).run();
}
}  // namespace detail

}  // namespace oru::xml
