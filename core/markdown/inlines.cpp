/*
 * Turns the literal text of one block into a tree of inline nodes: text, code spans, emphasis,
 * strong and strikethrough, links and images, autolinks, raw HTML, entities, line breaks and
 * optional smart punctuation. parseInlines resets all per-subject state and then calls parseInline
 * until the subject is used up; parseInline picks a handler from the current byte, and any handler
 * that declines leaves that byte to be emitted as plain text. Emphasis runs are recorded on a
 * delimiter stack and link openers on a bracket stack, both kept in pools. A matching ']' resolves
 * the emphasis inside the link text, and processEmphasis(nullptr) resolves the rest at the end,
 * after which adjacent text nodes are merged. parseReference reuses the label, destination and
 * title scanners on another string by saving and restoring subject_ and pos_.
 */
#include "markdown/inlines.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace oru::markdown::detail {

namespace {

// Strips spaces, tabs, CR and LF from both ends only; whitespace inside the view is kept.
std::string_view trimSubject(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// substr clamps at the end of s, so a tail shorter than what simply compares unequal; pos itself
// must not pass s.size().
bool matchesAt(std::string_view s, std::size_t pos, const char* what) {
    return s.substr(pos, std::strlen(what)) == what;
}

// An e-mail autolink body: local@domain, the domain of labels of up to 63 letters, digits and
// inner hyphens. Returns its length before the closing '>', or 0.
std::size_t scanEmailAutolink(std::string_view s, std::size_t i) {
    std::size_t start = i;
    while (i < s.size() && (isAsciiAlnum(s[i]) || std::strchr(".!#$%&'*+/=?^_`{|}~-", s[i]) != nullptr) && s[i]) ++i;
    // The local part must be non-empty and must be followed directly by '@'.
    if (i == start || i >= s.size() || s[i] != '@') return 0;
    ++i;
    for (;;) {
        std::size_t label = i;
        while (i < s.size() && (isAsciiAlnum(s[i]) || s[i] == '-')) ++i;
        std::size_t n = i - label;
        // Each dot-separated label must be 1 to 63 bytes long and must not start or end with a
        // hyphen; one bad label rejects the whole address.
        if (n == 0 || n > 63 || s[label] == '-' || s[i - 1] == '-') return 0;
        if (i < s.size() && s[i] == '.') {
            ++i;
            continue;
        }
        break;
    }
    return i < s.size() && s[i] == '>' ? i - start : 0;
}

// A URI autolink body: scheme of 2 to 32 characters, ':', no spaces, controls or angle brackets.
std::size_t scanUriAutolink(std::string_view s, std::size_t i) {
    std::size_t start = i;
    // Example: "<ab:x>" has the scheme "ab" (2 bytes), then ':', then "x", then '>', so the result
    // is 4. A one-letter scheme such as "a:" is rejected.
    if (i >= s.size() || !isAsciiAlpha(s[i])) return 0;
    ++i;
    while (i < s.size() && (isAsciiAlnum(s[i]) || s[i] == '.' || s[i] == '+' || s[i] == '-')) ++i;
    std::size_t schemeLen = i - start;
    if (schemeLen < 2 || schemeLen > 32 || i >= s.size() || s[i] != ':') return 0;
    ++i;
    while (i < s.size() && s[i] != '<' && s[i] != '>' && static_cast<unsigned char>(s[i]) > 0x20) ++i;
    return i < s.size() && s[i] == '>' ? i - start : 0;
}

}  // namespace

InlineParser::InlineParser(Tree& tree, const Options& options) : tree_(tree), options_(options) {
    // special_ marks the bytes that end a plain run in parseString. Every byte set here except '-'
    // and '.' has its own case in parseInline.
    for (char c : std::string_view("\n`[]\\!<&*_~")) special_[static_cast<unsigned char>(c)] = true;
    if (options.smart) special_['\''] = special_['"'] = true;
    if (options.smartDashes) special_['-'] = special_['.'] = true;
}

Node* InlineParser::text(std::string_view s) {
    Node* n = tree_.make(NodeType::text);
    n->literal = std::string(s);
    return n;
}

Node* InlineParser::text(std::string s) {
    Node* n = tree_.make(NodeType::text);
    n->literal = std::move(s);
    return n;
}

void InlineParser::parseInlines(Node* block) {
    // subject_ is a view into block->literal, so the parse reads that string in place rather than
    // from a copy.
    subject_ = trimSubject(block->literal);
    pos_ = 0;
    delimiters_ = nullptr;
    brackets_ = nullptr;
    delimiterPool_.clear();
    bracketPool_.clear();
    // The HTML scan memo and the backtick index only describe the current subject, so both are
    // cleared here before any scanning.
    htmlMemo_ = HtmlScanMemo{};
    ticksScanned_ = false;
    lastPlain_ = nullptr;
    lastTickRun_.clear();
    // parseInline returns false only at the end of the subject, so this loop consumes every byte.
    while (parseInline(block)) {
    }
    // A null bottom resolves every delimiter still on the stack, including those outside any link.
    processEmphasis(nullptr);
    // Adjacent text nodes become one (the delimiter runs that stayed text included): the first
    // of a run takes the text of the rest in one allocation, and the walker goes on after it.
    Walker w(block);
    Walker::Event ev;
    while (w.next(ev)) {
        Node* n = ev.node;
        if (!ev.entering || n->type != NodeType::text || !n->next || n->next->type != NodeType::text) continue;
        std::size_t total = n->literal.size();
        for (Node* m = n->next; m && m->type == NodeType::text; m = m->next) total += m->literal.size();
        n->literal.reserve(total);
        while (n->next && n->next->type == NodeType::text) {
            Node* m = n->next;
            n->literal += m->literal;
            tree_.recycle(m);
        }
        w.resumeAt(n, false);
    }
}

void InlineParser::appendText(Node* block, std::string_view s) {
    // Text is extended only while lastPlain_ is still the block's last child. Nodes for delimiters
    // and brackets come from text() directly and stay separate, because processEmphasis and
    // parseCloseBracket later cut or move exactly those nodes.
    if (lastPlain_ && block->lastChild == lastPlain_) {
        lastPlain_->literal.append(s.data(), s.size());
        return;
    }
    lastPlain_ = text(s);
    block->appendChild(lastPlain_);
}

// A handler that returns false leaves pos_ unchanged; the single byte at pos_ then becomes literal
// text, so the loop always advances.
bool InlineParser::parseInline(Node* block) {
    if (atEnd()) return false;
    char c = peek();
    bool res = true;
    switch (c) {
    case '\n': parseNewline(block); break;
    case '\\': parseBackslash(block); break;
    case '`': parseBackticks(block); break;
    case '*': case '_': case '~': res = handleDelim(c, block); break;
    // With smart punctuation off, a quote falls through as a literal byte.
    case '\'': case '"': res = options_.smart && handleDelim(c, block); break;
    case '[': parseOpenBracket(block); break;
    case '!': parseBang(block); break;
    case ']': parseCloseBracket(block); break;
    case '<': res = parseAutolink(block) || parseHtmlTag(block); break;
    case '&': res = parseEntity(block); break;
    default: parseString(block); break;
    }
    if (!res) {
        appendText(block, subject_.substr(pos_, 1));
        ++pos_;
    }
    return true;
}

void InlineParser::parseNewline(Node* block) {
    ++pos_;
    Node* last = block->lastChild;
    // Trailing spaces before a newline are stripped from the text node. Two or more spaces give a
    // hard break and one gives a soft break. Example: "foo␣␣" becomes "foo" followed by a
    // linebreak node, while "foo␣" becomes "foo" followed by a softbreak.
    if (last && last->type == NodeType::text && !last->literal.empty() && last->literal.back() == ' ') {
        std::string& lit = last->literal;
        bool hard = lit.size() >= 2 && lit[lit.size() - 2] == ' ';
        std::size_t end = lit.find_last_not_of(' ');
        lit.erase(end == std::string::npos ? 0 : end + 1);
        block->appendChild(tree_.make(hard ? NodeType::linebreak : NodeType::softbreak));
    } else {
        block->appendChild(tree_.make(NodeType::softbreak));
    }
    while (pos_ < subject_.size() && subject_[pos_] == ' ') ++pos_;
}

void InlineParser::parseBackslash(Node* block) {
    ++pos_;
    // Backslash-newline is a hard break. A backslash before ASCII punctuation emits only that
    // character, so it cannot start a delimiter, link or tag. Any other backslash stays literal,
    // and the next byte is parsed normally.
    if (peek() == '\n') {
        ++pos_;
        block->appendChild(tree_.make(NodeType::linebreak));
        while (pos_ < subject_.size() && subject_[pos_] == ' ') ++pos_;
    } else if (!atEnd() && isAsciiPunct(peek())) {
        appendText(block, subject_.substr(pos_, 1));
        ++pos_;
    } else {
        appendText(block, "\\");
    }
}

void InlineParser::parseBackticks(Node* block) {
    std::size_t start = pos_;
    while (pos_ < subject_.size() && subject_[pos_] == '`') ++pos_;
    std::size_t ticks = pos_ - start;
    // lastTickRun_[len] holds the start of the last run of exactly len backticks seen in the
    // subject. Once the first unmatched opener has scanned to the end, later openers can be
    // rejected without a rescan. Example: in "``a`" the 2-run finds no closer and sets
    // ticksScanned_; at the later single tick, afterOpen is 4 and lastTickRun_[1] is 3, so it
    // becomes text at once.
    std::size_t afterOpen = pos_;
    // Once the whole subject has been scanned, a length with no later run cannot close.
    if (ticksScanned_ && (ticks >= lastTickRun_.size() || lastTickRun_[ticks] == std::string_view::npos ||
                          lastTickRun_[ticks] < afterOpen)) {
        appendText(block, subject_.substr(start, ticks));
        return;
    }
    std::size_t i = afterOpen;
    while (i < subject_.size()) {
        std::size_t runStart = subject_.find('`', i);
        if (runStart == std::string_view::npos) break;
        std::size_t runEnd = runStart;
        while (runEnd < subject_.size() && subject_[runEnd] == '`') ++runEnd;
        std::size_t len = runEnd - runStart;
        if (!ticksScanned_) {
            if (len >= lastTickRun_.size()) lastTickRun_.resize(len + 1, std::string_view::npos);
            lastTickRun_[len] = runStart;
        }
        if (len == ticks) {
            Node* node = tree_.make(NodeType::code);
            std::string contents(subject_.substr(afterOpen, runStart - afterOpen));
            for (char& ch : contents)
                if (ch == '\n') ch = ' ';
            // One leading and one trailing space are dropped only when both are present and the
            // span is not all spaces. Example: "`` `a` ``" yields "`a`", while "`  `" keeps its
            // two spaces.
            if (contents.size() >= 2 && contents.front() == ' ' && contents.back() == ' ' &&
                contents.find_first_not_of(' ') != std::string::npos)
                contents = contents.substr(1, contents.size() - 2);
            node->literal = std::move(contents);
            block->appendChild(node);
            pos_ = runEnd;
            return;
        }
        i = runEnd;
    }
    if (!ticksScanned_) {
        // Reached the end: lastTickRun_ now holds the last run of every length after afterOpen;
        // runs before it cannot matter to later openers.
        ticksScanned_ = true;
    }
    // With no closer, only the opening run becomes text, and parsing resumes just after it, so the
    // span's content is parsed as ordinary inlines.
    pos_ = afterOpen;
    appendText(block, subject_.substr(start, ticks));
}

bool InlineParser::scanDelims(char cc, int& numdelims, bool& canOpen, bool& canClose) {
    std::size_t start = pos_;
    std::size_t i = pos_;
    // A quote delimiter is always exactly one byte long; the other kinds take the whole run of the
    // same byte.
    if (cc == '\'' || cc == '"') {
        ++i;
    } else {
        while (i < subject_.size() && subject_[i] == cc) ++i;
    }
    numdelims = static_cast<int>(i - start);
    if (numdelims == 0) return false;
    // The subject's start and end count as a newline, which is whitespace, for the flanking tests
    // below.
    char32_t before = start == 0 ? U'\n' : decodeBefore(subject_, start);
    std::size_t len = 0;
    char32_t after = i >= subject_.size() ? U'\n' : decodeAt(subject_, i, len);
    bool afterSpace = isUnicodeSpace(after), afterPunct = isUnicodePunct(after);
    bool beforeSpace = isUnicodeSpace(before), beforePunct = isUnicodePunct(before);
    // left and right are the left- and right-flanking tests. Example: in "a*b" both neighbours are
    // letters, so both are true; '*' may then open and close, while '_' may do neither, since
    // neither neighbour is punctuation.
    bool left = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
    bool right = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
    if (cc == '_') {
        canOpen = left && (!right || beforePunct);
        canClose = right && (!left || afterPunct);
    } else if (cc == '\'' || cc == '"') {
        // A quote may open only when it is left- but not right-flanking; any right-flanking quote
        // may close.
        canOpen = left && !right;
        canClose = right;
    } else {
        canOpen = left;
        canClose = right;
    }
    return true;
}

bool InlineParser::handleDelim(char cc, Node* block) {
    int numdelims = 0;
    bool canOpen = false, canClose = false;
    if (!scanDelims(cc, numdelims, canOpen, canClose)) return false;
    std::size_t start = pos_;
    pos_ += static_cast<std::size_t>(numdelims);
    Node* node;
    // A quote node starts with a fixed replacement sequence. processEmphasis overwrites it once it
    // knows which side the quote is on, and a quote that can neither open nor close keeps it.
    if (cc == '\'') node = text(std::string("\xE2\x80\x99"));
    else if (cc == '"') node = text(std::string("\xE2\x80\x9C"));
    else node = text(subject_.substr(start, pos_ - start));
    block->appendChild(node);
    // Three or more tildes are plain text.
    if (cc == '~' && numdelims > 2) return true;
    if (canOpen || canClose) {
        Delimiter& d = delimiterPool_.emplace_back();
        // numdelims counts the delimiter characters still unused, while origdelims keeps the
        // original run length for the rule of three and for the opener-bottom index.
        d = Delimiter{cc, numdelims, numdelims, node, delimiters_, nullptr, canOpen, canClose};
        if (delimiters_) delimiters_->next = &d;
        delimiters_ = &d;
    }
    return true;
}

// Only the links are changed; the pool entry stays allocated until parseInlines clears the pool.
void InlineParser::removeDelimiter(Delimiter* d) {
    if (d->previous) d->previous->next = d->next;
    if (d->next) d->next->previous = d->previous;
    else delimiters_ = d->previous;  // top of stack
}

void InlineParser::processEmphasis(Delimiter* stackBottom) {
    // Lower bounds for opener searches, per closer kind: quotes, then _ and * by
    // (can open, length mod 3), then ~ by length.
    Delimiter* openersBottom[16];
    for (auto& b : openersBottom) b = stackBottom;
    Delimiter* closer = delimiters_;
    while (closer && closer->previous != stackBottom) closer = closer->previous;
    while (closer) {
        char cc = closer->cc;
        if (!closer->canClose) {
            closer = closer->next;
            continue;
        }
        int index = 0;
        switch (cc) {
        case '\'': index = 0; break;
        case '"': index = 1; break;
        case '_': index = 2 + (closer->canOpen ? 3 : 0) + closer->origdelims % 3; break;
        case '*': index = 8 + (closer->canOpen ? 3 : 0) + closer->origdelims % 3; break;
        default: index = 14 + (closer->origdelims - 1); break;
        }
        Delimiter* opener = closer->previous;
        bool found = false;
        while (opener && opener != stackBottom && opener != openersBottom[index]) {
            if (cc == '~') {
                // Strikethrough needs an opener with exactly the same original run length as the
                // closer.
                if (opener->cc == '~' && opener->canOpen && opener->origdelims == closer->origdelims) {
                    found = true;
                    break;
                }
            } else {
                // Rule of three: if either side can both open and close, runs whose lengths sum to
                // a multiple of 3 do not pair unless both lengths are multiples of 3. Example: in
                // "*foo**bar*" the "**" (2) cannot close the "*" (1), since 1 + 2 = 3.
                bool oddMatch = (closer->canOpen || opener->canClose) && closer->origdelims % 3 != 0 &&
                                (opener->origdelims + closer->origdelims) % 3 == 0;
                if (opener->cc == cc && opener->canOpen && !oddMatch) {
                    found = true;
                    break;
                }
            }
            opener = opener->previous;
        }
        Delimiter* oldCloser = closer;
        if (cc == '*' || cc == '_' || cc == '~') {
            if (!found) {
                closer = closer->next;
            } else {
                // Two delimiters each are used when both sides have at least two, giving strong;
                // otherwise one is used, giving emph. Example: "***x***" first uses 2 (strong) and
                // leaves 1 on each side, so the same closer loops again, and an emph wraps the
                // strong.
                int use = cc == '~' ? closer->numdelims
                                    : (closer->numdelims >= 2 && opener->numdelims >= 2 ? 2 : 1);
                Node* openerInl = opener->node;
                Node* closerInl = closer->node;
                opener->numdelims -= use;
                closer->numdelims -= use;
                // The delimiter text nodes shrink by the characters used. A node left empty is
                // recycled below together with its stack entry.
                openerInl->literal.resize(openerInl->literal.size() - static_cast<std::size_t>(use));
                closerInl->literal.resize(closerInl->literal.size() - static_cast<std::size_t>(use));
                Node* emph = tree_.make(cc == '~' ? NodeType::strikethrough
                                                  : use == 1 ? NodeType::emph : NodeType::strong);
                if (cc == '~') emph->delimiterCount = use;
                Node* tmp = openerInl->next;
                // Every sibling between the opener's node and the closer's node moves into the new
                // node, which then goes right after the opener's node.
                while (tmp && tmp != closerInl) {
                    Node* next = tmp->next;
                    emph->appendChild(tmp);
                    tmp = next;
                }
                openerInl->insertAfter(emph);
                // Delimiters between opener and closer are gone.
                if (opener->next != closer) {
                    opener->next = closer;
                    closer->previous = opener;
                }
                if (opener->numdelims == 0) {
                    tree_.recycle(openerInl);
                    removeDelimiter(opener);
                }
                if (closer->numdelims == 0) {
                    tree_.recycle(closerInl);
                    Delimiter* next = closer->next;
                    removeDelimiter(closer);
                    // The closer is kept while it still has characters left, so it is retried
                    // against the next opener down.
                    closer = next;
                }
            }
        } else if (cc == '\'') {
            // Quotes become fixed sequences whether or not they matched; only a matched opener is
            // rewritten here.
            closer->node->literal = "\xE2\x80\x99";
            if (found) opener->node->literal = "\xE2\x80\x98";
            closer = closer->next;
        } else {
            closer->node->literal = "\xE2\x80\x9D";
            if (found) opener->node->literal = "\xE2\x80\x9C";
            closer = closer->next;
        }
        if (!found) {
            // Later closers of this kind never search below this point again, which keeps the pass
            // linear. A closer that cannot open is useless as a future opener, so it is dropped.
            openersBottom[index] = oldCloser->previous;
            if (!oldCloser->canOpen) removeDelimiter(oldCloser);
        }
    }
    while (delimiters_ && delimiters_ != stackBottom) removeDelimiter(delimiters_);
}

void InlineParser::parseOpenBracket(Node* block) {
    std::size_t start = pos_;
    ++pos_;
    Node* node = text(std::string_view("["));
    block->appendChild(node);
    pushBracket(node, start, false);
}

void InlineParser::pushBracket(Node* node, std::size_t index, bool image) {
    if (brackets_) brackets_->bracketAfter = true;
    // previousLink always points to the nearest non-image bracket below, or to null, because image
    // openers pass on their own previousLink.
    Bracket* below = brackets_ && brackets_->image ? brackets_->previousLink : brackets_;
    Bracket& b = bracketPool_.emplace_back();
    b = Bracket{node, brackets_, delimiters_, index, image, true, false, below};
    brackets_ = &b;
}

void InlineParser::parseBang(Node* block) {
    std::size_t start = pos_;
    ++pos_;
    if (peek() == '[') {
        ++pos_;
        Node* node = text(std::string_view("!["));
        block->appendChild(node);
        // index records where '[' sits, one byte past '!', so label extraction works the same for
        // images and links.
        pushBracket(node, start + 1, true);
    } else {
        appendText(block, "!");
    }
}

// Skips spaces and tabs, at most one newline, then spaces and tabs again; it never fails.
bool InlineParser::spnl() {
    while (pos_ < subject_.size() && isSpaceOrTab(subject_[pos_])) ++pos_;
    if (pos_ < subject_.size() && subject_[pos_] == '\n') {
        ++pos_;
        while (pos_ < subject_.size() && isSpaceOrTab(subject_[pos_])) ++pos_;
    }
    return true;
}

// Returns the label length including both brackets and moves pos_ past ']', or returns 0 and
// leaves pos_ unchanged. An unescaped '[' or more than 1000 units rejects the label, and an
// escaped pair counts as one unit. Example: "[foo]" returns 5.
std::size_t InlineParser::parseLinkLabel() {
    if (peek() != '[') return 0;
    std::size_t i = pos_ + 1;
    std::size_t units = 0;
    while (i < subject_.size()) {
        char c = subject_[i];
        if (c == ']') {
            std::size_t n = i + 1 - pos_;
            pos_ = i + 1;
            return n;
        }
        if (c == '[' || units == 1000) return 0;
        if (c == '\\') {
            if (i + 1 >= subject_.size() || subject_[i + 1] == '\n') return 0;
            i += 2;
        } else {
            i += 1;
        }
        ++units;
    }
    return 0;
}

bool InlineParser::parseLinkDestination(std::string& out) {
    if (peek() == '<') {
        std::size_t i = pos_ + 1;
        while (i < subject_.size()) {
            char c = subject_[i];
            if (c == '>') {
                // In the angle-bracket form, the destination is the text between '<' and '>',
                // unescaped and normalized; an unescaped '<' or a newline inside it rejects the
                // form.
                out = normalizeUri(unescapeString(subject_.substr(pos_ + 1, i - pos_ - 1)));
                pos_ = i + 1;
                return true;
            }
            if (c == '<' || c == '\n') return false;
            if (c == '\\' && i + 1 < subject_.size() && subject_[i + 1] != '\n') i += 2;
            else i += 1;
        }
        return false;
    }
    std::size_t start = pos_;
    std::size_t i = pos_;
    int openParens = 0;
    char c = '\0';
    while (i < subject_.size()) {
        c = subject_[i];
        if (c == '\\' && i + 1 < subject_.size() && isAsciiPunct(subject_[i + 1])) {
            i += 2;
        } else if (c == '(') {
            ++i;
            // Deep nesting cannot be a destination here, and bounding it keeps scans short.
            if (++openParens > 32) return false;
        } else if (c == ')') {
            if (openParens < 1) break;
            ++i;
            --openParens;
        } else if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            break;
        } else {
            ++i;
        }
    }
    // An empty bare destination is accepted only right before ')', as in "[a]()", which gives an
    // empty destination.
    if (i == start && !(i < subject_.size() && subject_[i] == ')')) return false;
    // The parentheses must balance. Example: "a(b" fails, while "a(b)" is consumed whole.
    if (openParens != 0) return false;
    out = normalizeUri(unescapeString(subject_.substr(start, i - start)));
    pos_ = i;
    return true;
}

bool InlineParser::parseLinkTitle(std::string& out) {
    char open = peek();
    char close;
    if (open == '"' || open == '\'') close = open;
    else if (open == '(') close = ')';
    else return false;
    std::size_t i = pos_ + 1;
    while (i < subject_.size()) {
        char c = subject_[i];
        if (c == close) {
            out = unescapeString(subject_.substr(pos_ + 1, i - pos_ - 1));
            pos_ = i + 1;
            return true;
        }
        // A title in parentheses may not contain an unescaped '('. The quoted forms end only at
        // the same quote character.
        if (open == '(' && c == '(') return false;
        if (c == '\\' && i + 1 < subject_.size()) i += 2;
        else i += 1;
    }
    return false;
}

void InlineParser::parseCloseBracket(Node* block) {
    ++pos_;
    std::size_t startpos = pos_;
    Bracket* opener = brackets_;
    if (!opener) {
        appendText(block, "]");
        return;
    }
    // An inactive opener lies inside a link that has already been built; it is popped, and this
    // ']' stays text.
    if (!opener->active) {
        appendText(block, "]");
        brackets_ = opener->previous;
        return;
    }
    bool isImage = opener->image;
    std::string dest, title;
    bool matched = false;
    std::size_t savepos = pos_;
    if (peek() == '(') {
        ++pos_;
        spnl();
        if (parseLinkDestination(dest)) {
            std::size_t beforeTitle = pos_;
            spnl();
            // A title is tried only when whitespace separates it from the destination; if it
            // fails, the closing ')' check below decides the match.
            if (pos_ > beforeTitle && isWhitespaceByte(subject_[pos_ - 1])) {
                if (!parseLinkTitle(title)) title.clear();
            }
            spnl();
            if (peek() == ')') {
                ++pos_;
                matched = true;
            }
        }
        if (!matched) {
            pos_ = savepos;
            dest.clear();
            title.clear();
        }
    }
    if (!matched) {
        std::size_t beforeLabel = pos_;
        std::size_t n = parseLinkLabel();
        std::string_view reflabel;
        bool haveLabel = false;
        // The three reference forms: "[text][label]" uses label; "[text][]" (n == 2) and "[text]"
        // (n == 0) use the opener's own text, but only when it held no other bracket.
        if (n > 2) {
            reflabel = subject_.substr(beforeLabel + 1, n - 2);
            haveLabel = true;
        } else if (!opener->bracketAfter) {
            std::size_t from = opener->index + 1;
            // Example: for "[foo]", opener->index is 0 and startpos is 5, so from is 1 and the
            // label is the 3 bytes "foo".
            reflabel = subject_.substr(from, startpos - 1 - from);
            haveLabel = true;
        }
        // Only a missing second label restores the position; a consumed "[]" stays consumed.
        if (n == 0) pos_ = savepos;
        if (haveLabel && reflabel.size() <= 1000) {
            auto it = tree_.refmap.find(normalizeLabel(reflabel));
            if (it != tree_.refmap.end()) {
                dest = it->second.destination;
                title = it->second.title;
                matched = true;
            }
        }
    }
    // On failure the opener is popped, and parsing resumes right after ']', which becomes text;
    // the '[' text node stays in place.
    if (!matched) {
        brackets_ = opener->previous;
        pos_ = startpos;
        appendText(block, "]");
        return;
    }
    Node* node = tree_.make(isImage ? NodeType::image : NodeType::link);
    node->details().destination = std::move(dest);
    node->details().title = std::move(title);
    // Everything after the opener's "[" or "![" node is now link text. Resolving emphasis down to
    // the opener's saved delimiter keeps emphasis from pairing across the link boundary.
    Node* tmp = opener->node->next;
    while (tmp) {
        Node* next = tmp->next;
        node->appendChild(tmp);
        tmp = next;
    }
    block->appendChild(node);
    processEmphasis(opener->previousDelimiter);
    brackets_ = opener->previous;
    tree_.recycle(opener->node);
    if (!isImage) {
        // No links in links: earlier link openers are dead. Once one is found already dead, all
        // before it were deactivated together with it. Image openers stay alive and are stepped
        // over at once, so text with many of them stays linear.
        Bracket* b = brackets_ && brackets_->image ? brackets_->previousLink : brackets_;
        for (; b && b->active; b = b->previousLink) b->active = false;
    }
}

bool InlineParser::parseAutolink(Node* block) {
    std::size_t n = scanEmailAutolink(subject_, pos_ + 1);
    bool email = n > 0;
    if (!email) n = scanUriAutolink(subject_, pos_ + 1);
    if (!n) return false;
    std::string_view target = subject_.substr(pos_ + 1, n);
    Node* link = tree_.make(NodeType::link);
    // An e-mail target gets a "mailto:" prefix in the destination, while the link text stays the
    // raw target.
    link->details().destination = normalizeUri(email ? "mailto:" + std::string(target) : std::string(target));
    link->appendChild(text(target));
    block->appendChild(link);
    pos_ += n + 2;
    return true;
}

bool InlineParser::parseHtmlTag(Node* block) {
    // htmlMemo_ lets repeated scans within one subject reuse earlier results; parseInlines resets
    // it for each block.
    std::size_t n = scanInlineHtml(subject_, pos_, &htmlMemo_);
    if (!n) return false;
    Node* node = tree_.make(NodeType::html_inline);
    node->literal.assign(subject_.substr(pos_, n));
    block->appendChild(node);
    pos_ += n;
    return true;
}

bool InlineParser::parseEntity(Node* block) {
    std::string out;
    // decodeEntity returns the number of bytes consumed, and 0 sends '&' through as a literal
    // byte.
    std::size_t n = decodeEntity(subject_, pos_, out);
    if (!n) return false;
    appendText(block, out);
    pos_ += n;
    return true;
}

void InlineParser::parseString(Node* block) {
    std::size_t start = pos_;
    while (pos_ < subject_.size() && !special_[static_cast<unsigned char>(subject_[pos_])]) ++pos_;
    // With the table from the constructor, an empty run happens only at '-' or '.', which
    // smartDashes marks as special; every other special byte has its own case in parseInline.
    if (pos_ == start) {
        // A smart dash or ellipsis character.
        char c = subject_[pos_];
        if (c == '.' ) {
            if (matchesAt(subject_, pos_, "...")) {
                pos_ += 3;
                block->appendChild(text(std::string("\xE2\x80\xA6")));
                return;
            }
            ++pos_;
            block->appendChild(text(std::string_view(".")));
            return;
        }
        // A run of hyphens: em dashes where it divides by 3, else en dashes, mixed as needed.
        std::size_t s = pos_;
        while (pos_ < subject_.size() && subject_[pos_] == '-') ++pos_;
        std::size_t n = pos_ - s;
        if (n == 1) {
            block->appendChild(text(std::string_view("-")));
            return;
        }
        // Examples: n = 4 is divisible by 2, giving two en dashes; n = 5 leaves 2 mod 3, giving
        // one em and one en; n = 7 leaves 1 mod 3, giving (7 − 4) / 3 = 1 em and two en. These
        // nodes are merged with their neighbours at the end of parseInlines.
        std::size_t em = 0, en = 0;
        if (n % 3 == 0) em = n / 3;
        else if (n % 2 == 0) en = n / 2;
        else if (n % 3 == 2) {
            em = (n - 2) / 3;
            en = 1;
        } else {
            em = (n - 4) / 3;
            en = 2;
        }
        std::string out;
        for (std::size_t k = 0; k < em; ++k) out += "\xE2\x80\x94";
        for (std::size_t k = 0; k < en; ++k) out += "\xE2\x80\x93";
        block->appendChild(text(std::move(out)));
        return;
    }
    appendText(block, subject_.substr(start, pos_ - start));
}

// Parses one "[label]: destination title" definition starting at pos in s and returns the bytes
// consumed, through the line end, or 0. subject_ and pos_ are restored on every path, so it can
// run between or during inline parses.
std::size_t InlineParser::parseReference(std::string_view s, std::size_t pos) {
    std::string_view savedSubject = subject_;
    std::size_t savedPos = pos_;
    subject_ = s;
    pos_ = pos;
    std::size_t result = 0;
    do {
        std::size_t labelLen = parseLinkLabel();
        if (labelLen == 0) break;
        std::string_view rawLabel = s.substr(pos + 1, labelLen - 2);
        if (peek() != ':') break;
        ++pos_;
        spnl();
        std::string dest;
        if (!parseLinkDestination(dest)) break;
        std::size_t beforeTitle = pos_;
        spnl();
        std::string title;
        bool haveTitle = false;
        // A title is tried only if spnl moved past whitespace after the destination.
        if (pos_ != beforeTitle) haveTitle = parseLinkTitle(title);
        if (!haveTitle) {
            title.clear();
            pos_ = beforeTitle;
        }
        auto atLineEnd = [&]() {
            std::size_t i = pos_;
            while (i < s.size() && isSpaceOrTab(s[i])) ++i;
            if (i == s.size() || s[i] == '\n') {
                pos_ = i < s.size() ? i + 1 : i;
                return true;
            }
            return false;
        };
        // If text follows the title on its line, the title is dropped and the definition ends
        // after the destination, provided only blanks remain on that line. Example: "[a]: /u\n't'
        // x" defines only "/u" and consumes the first line.
        if (!atLineEnd()) {
            if (!haveTitle) break;
            title.clear();
            pos_ = beforeTitle;
            if (!atLineEnd()) break;
        }
        std::string label = normalizeLabel(rawLabel);
        // A label that normalizes to nothing defines no reference.
        if (label.empty()) break;
        tree_.refmap.emplace(std::move(label), LinkRef{std::move(dest), std::move(title)});
        result = pos_ - pos;
    } while (false);
    subject_ = savedSubject;
    pos_ = savedPos;
    return result;
}

}  // namespace oru::markdown::detail
