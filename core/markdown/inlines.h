#pragma once
// The inline phase: turns the raw text of a paragraph, heading or table cell into inline nodes,
// and reads link reference definitions for the block phase.
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/common.h"
#include "markdown/md.h"

namespace oru::markdown::detail {

class InlineParser {
public:
    InlineParser(Tree& tree, const Options& options);

    // A link reference definition at s[pos]: records it (the first of a label wins) and returns
    // the bytes it spans, or 0 when there is none.
    std::size_t parseReference(std::string_view s, std::size_t pos);

    // Replaces the block's children by the inlines of its raw text (`literal`, gathered by the
    // block phase).
    void parseInlines(Node* block);

private:
    struct Delimiter {
        char cc;
        int numdelims, origdelims;
        Node* node;
        Delimiter* previous;
        Delimiter* next;
        bool canOpen, canClose;
    };
    struct Bracket {
        Node* node;
        Bracket* previous;
        Delimiter* previousDelimiter;
        std::size_t index;
        bool image, active, bracketAfter;
        // The nearest link (not image) opener below this one: deactivating the link openers
        // after a link skips the image openers in one step instead of walking over each.
        Bracket* previousLink;
    };
    void pushBracket(Node* node, std::size_t index, bool image);

    bool parseInline(Node* block);
    Node* text(std::string_view s);
    Node* text(std::string s);
    // Plain text: joins the block's last node when that is plain text made here too (never a
    // delimiter run or bracket, whose nodes the emphasis and link steps still change).
    void appendText(Node* block, std::string_view s);
    void parseNewline(Node* block);
    void parseBackslash(Node* block);
    void parseBackticks(Node* block);
    bool handleDelim(char cc, Node* block);
    void parseOpenBracket(Node* block);
    void parseBang(Node* block);
    void parseCloseBracket(Node* block);
    bool parseAutolink(Node* block);
    bool parseHtmlTag(Node* block);
    bool parseEntity(Node* block);
    void parseString(Node* block);
    void processEmphasis(Delimiter* stackBottom);
    void removeDelimiter(Delimiter* d);
    bool scanDelims(char cc, int& numdelims, bool& canOpen, bool& canClose);

    std::size_t parseLinkLabel();
    bool parseLinkDestination(std::string& out);
    bool parseLinkTitle(std::string& out);
    bool spnl();
    char peek() const { return pos_ < subject_.size() ? subject_[pos_] : '\0'; }
    bool atEnd() const { return pos_ >= subject_.size(); }

    Tree& tree_;
    const Options& options_;
    // Bytes that may start something other than plain text (with these options).
    std::array<bool, 256> special_{};
    std::string_view subject_;
    std::size_t pos_ = 0;
    Delimiter* delimiters_ = nullptr;
    Bracket* brackets_ = nullptr;
    std::deque<Delimiter> delimiterPool_;
    std::deque<Bracket> bracketPool_;
    HtmlScanMemo htmlMemo_;
    Node* lastPlain_ = nullptr;
    // Backtick runs: where the last run of each length starts (index = length), complete once
    // the rest of the subject has been scanned; lets an opener without a closer fail at once.
    std::vector<std::size_t> lastTickRun_;
    bool ticksScanned_ = false;
};

}  // namespace oru::markdown::detail
