// The HTML renderer, in the form of the reference implementations (the form the CommonMark and
// GFM examples are written in). Iterative, so a tree of any depth renders without recursion.
#include <string>

#include "markdown/common.h"
#include "markdown/md.h"

namespace oru::markdown {
namespace {

// Writes one tree as HTML, reacting to each enter and leave event from a Walker. run moves the
// buffer out, so one writer produces one document.
class HtmlWriter {
public:
    explicit HtmlWriter(const Options& options) : options_(options) {}

    std::string run(const Node* root, std::size_t sizeHint = 0);

private:
    // Adds a newline only when output exists and does not already end in one. Block boundaries
    // therefore never stack blank lines, and the output never starts with a newline.
    void cr() {
        if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    }
    void lit(std::string_view s) { out_ += s; }
    void esc(std::string_view s) { escapeHtml(out_, s); }
    void sourcepos(const Node* n) {
        // A start line of 0 marks a node without a position; otherwise the attribute reads
        // "line:col-line:col".
        if (!options_.sourcepos || n->sourcepos.startLine == 0) return;
        out_ += " data-sourcepos=\"" + std::to_string(n->sourcepos.startLine) + ":" +
                std::to_string(n->sourcepos.startColumn) + "-" + std::to_string(n->sourcepos.endLine) + ":" +
                std::to_string(n->sourcepos.endColumn) + "\"";
    }
    void rawHtml(std::string_view s);
    void alignAttr(Align a) {
        switch (a) {
        case Align::left: lit(" align=\"left\""); break;
        case Align::right: lit(" align=\"right\""); break;
        case Align::center: lit(" align=\"center\""); break;
        default: break;
        }
    }
    void node(const Node* n, bool entering);

    const Options& options_;
    std::string out_;
    int plain_ = 0;  // > 0 inside an image: only text is written (its alternative text)
};

// Raw HTML, with the tags that change how a page parses ("title", "textarea", "style", "xmp",
// "iframe", "noembed", "noframes", "script", "plaintext") neutralised when tagfilter is on.
void HtmlWriter::rawHtml(std::string_view s) {
    // Only the '<' of a filtered tag becomes "&lt;"; run marks the start of the bytes not yet
    // copied. The name is matched without regard to case and must be followed by white space, '>'
    // or "/>". Example: "<SCRIPT>" gives "&lt;SCRIPT>", and "</style >" gives "&lt;/style >",
    // while "<scripts>" is kept.
    if (!options_.tagfilter) {
        lit(s);
        return;
    }
    static const char* const kTags[] = {"title", "textarea", "style", "xmp", "iframe",
                                        "noembed", "noframes", "script", "plaintext"};
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '<') continue;
        std::size_t j = i + 1;
        if (j < s.size() && s[j] == '/') ++j;
        std::size_t k = j;
        while (k < s.size() && isAsciiAlpha(s[k])) ++k;
        std::string name(s.substr(j, k - j));
        for (char& c : name) c = static_cast<char>(c | 0x20);
        bool filtered = false;
        if (k < s.size() && (isWhitespaceByte(s[k]) || s[k] == '>' || (s[k] == '/' && k + 1 < s.size() && s[k + 1] == '>'))) {
            for (const char* t : kTags)
                if (name == t) filtered = true;
        }
        if (filtered) {
            out_.append(s.data() + run, i - run);
            out_ += "&lt;";
            run = i + 1;
        }
    }
    out_.append(s.data() + run, s.size() - run);
}

void HtmlWriter::node(const Node* n, bool entering) {
    // Plain mode writes alternative text. Emphasis, links and similar wrappers hit the default and
    // add nothing, so ![a *b*](x) gives alt="a b". A nested image raises the counter, so only the
    // outer image's leave event brings it to 0 and writes the closing quote, the title and " />".
    if (plain_ > 0) {
        switch (n->type) {
        case NodeType::text: case NodeType::code: case NodeType::html_inline:
            esc(n->literal);
            return;
        case NodeType::softbreak: case NodeType::linebreak:
            lit(" ");
            return;
        case NodeType::image:
            if (!entering) {
                if (--plain_ == 0) {
                    lit("\"");
                    if (!n->details().title.empty()) {
                        lit(" title=\"");
                        esc(n->details().title);
                        lit("\"");
                    }
                    lit(" />");
                }
            } else {
                ++plain_;
            }
            return;
        default:
            return;
        }
    }
    switch (n->type) {
    case NodeType::document:
        break;
    case NodeType::paragraph: {
        // A paragraph whose grandparent is a tight list (its parent being the item) gets no <p>
        // tags on either event; its inline content goes straight into the <li>.
        const Node* grand = n->parent ? n->parent->parent : nullptr;
        if (grand && grand->type == NodeType::list && grand->details().listTight) break;
        if (entering) {
            cr();
            lit("<p");
            sourcepos(n);
            lit(">");
        } else {
            lit("</p>");
            cr();
        }
        break;
    }
    case NodeType::block_quote:
        if (entering) {
            cr();
            lit("<blockquote");
            sourcepos(n);
            lit(">");
            cr();
        } else {
            cr();
            lit("</blockquote>");
            cr();
        }
        break;
    case NodeType::list:
        if (entering) {
            cr();
            if (n->details().listType == ListType::bullet) {
                lit("<ul");
            } else {
                lit("<ol");
                if (n->details().listStart != 1) lit(" start=\"" + std::to_string(n->details().listStart) + "\"");
            }
            sourcepos(n);
            lit(">");
            cr();
        } else {
            cr();
            lit(n->details().listType == ListType::bullet ? "</ul>" : "</ol>");
            cr();
        }
        break;
    case NodeType::item:
        if (entering) {
            cr();
            lit("<li");
            sourcepos(n);
            lit(">");
            // checked is set only by findTaskItems; unset means an ordinary item.
            if (n->checked.has_value())
                lit(*n->checked ? "<input type=\"checkbox\" checked=\"\" disabled=\"\" /> "
                                : "<input type=\"checkbox\" disabled=\"\" /> ");
        } else {
            lit("</li>");
            cr();
        }
        break;
    case NodeType::heading: {
        // The tag is one digit, so this relies on levels 1 to 9.
        const char digit = static_cast<char>('0' + n->level);
        if (entering) {
            cr();
            lit("<h");
            out_ += digit;
            sourcepos(n);
            lit(">");
        } else {
            lit("</h");
            out_ += digit;
            lit(">");
            cr();
        }
        break;
    }
    case NodeType::code_block: {
        cr();
        lit("<pre");
        sourcepos(n);
        lit("><code");
        // The class takes the info string's first word: info "c++ linenos" gives
        // class="language-c++", escaped.
        std::string_view info = n->details().info;
        std::size_t end = 0;
        while (end < info.size() && !isWhitespaceByte(info[end])) ++end;
        if (end > 0) {
            lit(" class=\"language-");
            esc(info.substr(0, end));
            lit("\"");
        }
        lit(">");
        esc(n->literal);
        lit("</code></pre>");
        cr();
        break;
    }
    case NodeType::html_block:
        cr();
        rawHtml(n->literal);
        cr();
        break;
    case NodeType::thematic_break:
        cr();
        lit("<hr");
        sourcepos(n);
        lit(" />");
        cr();
        break;
    case NodeType::table:
        if (entering) {
            cr();
            lit("<table");
            sourcepos(n);
            lit(">");
            cr();
        } else {
            // A table with only a header row still closes its head.
            if (n->lastChild && n->lastChild->isHeader) {
                lit("</thead>");
                cr();
            } else if (n->lastChild) {
                lit("</tbody>");
                cr();
            }
            lit("</table>");
            cr();
        }
        break;
    case NodeType::table_row:
        if (entering) {
            // The header row opens the head. The first body row, found by its previous row being a
            // header, closes the head and opens the body.
            if (n->isHeader) {
                lit("<thead>");
                cr();
            } else if (n->prev && n->prev->isHeader) {
                lit("</thead>");
                cr();
                lit("<tbody>");
                cr();
            }
            lit("<tr");
            sourcepos(n);
            lit(">");
            cr();
        } else {
            cr();
            lit("</tr>");
            cr();
        }
        break;
    case NodeType::table_cell:
        if (entering) {
            // Cells get no newline before them, only after their closing tag.
            lit(n->isHeader ? "<th" : "<td");
            alignAttr(n->cellAlign);
            sourcepos(n);
            lit(">");
        } else {
            lit(n->isHeader ? "</th>" : "</td>");
            cr();
        }
        break;
    case NodeType::text:
        esc(n->literal);
        break;
    case NodeType::softbreak:
        lit("\n");
        break;
    case NodeType::linebreak:
        lit("<br />\n");
        break;
    case NodeType::code:
        lit("<code>");
        esc(n->literal);
        lit("</code>");
        break;
    case NodeType::html_inline:
        rawHtml(n->literal);
        break;
    case NodeType::emph:
        lit(entering ? "<em>" : "</em>");
        break;
    case NodeType::strong:
        lit(entering ? "<strong>" : "</strong>");
        break;
    case NodeType::strikethrough:
        lit(entering ? "<del>" : "</del>");
        break;
    case NodeType::highlight:
        lit(entering ? "<mark>" : "</mark>");
        break;
    case NodeType::subscript:
        lit(entering ? "<sub>" : "</sub>");
        break;
    case NodeType::superscript:
        lit(entering ? "<sup>" : "</sup>");
        break;
    case NodeType::link:
        if (entering) {
            lit("<a href=\"");
            // The destination is only escaped here; autolinks were already normalised when they
            // were matched.
            esc(n->details().destination);
            lit("\"");
            if (!n->details().title.empty()) {
                lit(" title=\"");
                esc(n->details().title);
                lit("\"");
            }
            lit(">");
        } else {
            lit("</a>");
        }
        break;
    case NodeType::image:
        // Entering only: the alternative text follows in plain mode, which closes the tag.
        lit("<img src=\"");
        esc(n->details().destination);
        lit("\" alt=\"");
        // Set rather than raised, since outside plain mode the counter is 0; node's plain-mode
        // branch handles everything up to this image's leave event.
        plain_ = 1;
        break;
    case NodeType::math_inline:
        lit("<span class=\"math inline\">");
        esc(n->literal);
        lit("</span>");
        break;
    case NodeType::math_block:
        cr();
        lit("<div class=\"math display\">");
        esc(n->literal);
        lit("</div>");
        cr();
        break;
    default:
        // Node kinds the parser never makes: their children are written without a wrapper.
        break;
    }
}

std::string HtmlWriter::run(const Node* root, std::size_t sizeHint) {
    // HTML is usually a little longer than its Markdown.
    if (sizeHint) out_.reserve(sizeHint + sizeHint / 8 + 64);
    // The cast only satisfies the Walker's constructor; the writer reads nodes and never changes
    // them. The reserve above grows the buffer by an eighth plus 64, e.g. a hint of 800 reserves
    // 964.
    Walker w(const_cast<Node*>(root));
    Walker::Event ev;
    while (w.next(ev)) node(ev.node, ev.entering);
    return std::move(out_);
}

}  // namespace

// This overload has no size hint, so the buffer grows as it is written.
std::string renderHtml(const Node* root, const Options& options) { return HtmlWriter(options).run(root); }

std::string renderHtml(const Tree& tree, const Options& options) {
    return HtmlWriter(options).run(tree.root, tree.sourceSize);
}

}  // namespace oru::markdown
