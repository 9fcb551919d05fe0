// The plain text of a tree: one entry per paragraph or heading, joined by line feeds.
#include "odt/odt.h"

namespace oru::odt {

namespace {

// Walks the body tree in document order and gives each paragraph or heading its own entry in out.
// Lists, sections and table cells only recurse, so their paragraphs become separate entries.
// Text-box paragraphs inside a frame are folded into the line that holds the frame instead.
class TextCollector {
public:
    // One string per paragraph or heading in visit order. toText joins them with line feeds.
    std::vector<std::string> out;

    void body(const Nodes& nodes) {
        for (const auto& n : nodes) node(*n);
    }

private:
    void node(const BodyNode& n) {
        switch (n.type) {
            case NodeType::paragraph:
            case NodeType::heading: {
                const auto& p = static_cast<const Paragraph&>(n);
                std::string line;
                runs(p.runs, line);
                // The text of kept extra elements goes after all runs, so it lands at the line's
                // end whatever its place in the source.
                for (const auto& c : p.extras.children) element(c, line);
                // An empty paragraph still pushes an empty string, which becomes an empty line in
                // the joined text.
                out.push_back(std::move(line));
                break;
            }
            case NodeType::list:
                for (const auto& item : static_cast<const List&>(n).items) body(item->children);
                break;
            case NodeType::section:
                body(static_cast<const Section&>(n).children);
                break;
            case NodeType::table:
                for (const auto& r : static_cast<const Table&>(n).rows)
                    for (const auto& c : r->cells) body(c->children);
                break;
            case NodeType::soft_page_break:
                break;
            case NodeType::unknown:
                // Change logs, indexes and declarations between paragraphs are not document text.
                break;
        }
    }

    void runs(const Runs& rs, std::string& line) {
        for (const auto& r : rs) {
            switch (r->type) {
                case RunType::text:
                    line += static_cast<const TextRun&>(*r).value;
                    break;
                case RunType::span: {
                    const auto& s = static_cast<const SpanRun&>(*r);
                    if (s.runs) runs(*s.runs, line);
                    else if (s.value) line += *s.value;
                    break;
                }
                case RunType::space:
                    // count is clamped to 0..65536: 3 gives three spaces, a negative count gives
                    // none, and 10^9 gives 65536.
                    line.append(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(static_cast<const SpaceRun&>(*r).count, 1 << 16))), ' ');
                    break;
                case RunType::tab:
                    line += '\t';
                    break;
                case RunType::line_break:
                    line += '\n';
                    break;
                case RunType::link:
                    runs(static_cast<const LinkRun&>(*r).runs, line);
                    break;
                case RunType::frame: {
                    const auto& f = static_cast<const FrameRun&>(*r);
                    // Only text boxes contribute text; images and objects add nothing.
                    if (f.child && f.child->kind == FrameChild::Kind::text_box) {
                        if (f.child->content) {
                            // A separate collector gathers the box's paragraphs, and a line feed
                            // precedes each one once line is non-empty. For example, "ab" followed
                            // by box lines "x" and "y" gives "ab\nx\ny".
                            TextCollector inner;
                            inner.body(f.child->content->nodes);
                            for (const auto& l : inner.out) {
                                if (!line.empty()) line += '\n';
                                line += l;
                            }
                        } else {
                            for (const auto& c : f.child->children) element(c, line);
                        }
                    }
                    break;
                }
                // Notes, with their citation and body, are left out of the text.
                case RunType::note:
                    break;
                case RunType::element:
                    element(static_cast<const ElementRun&>(*r).element, line);
                    break;
            }
        }
    }

    // The text inside a kept element (titles and descriptions of drawings left out).
    void element(const xml::Node& e, std::string& line) {
        // An explicit stack keeps deep XML from growing the call stack. Children are pushed in
        // reverse so they pop in document order.
        std::vector<const xml::Node*> stack{&e};
        while (!stack.empty()) {
            const xml::Node* n = stack.back();
            stack.pop_back();
            if (n->is_text()) {
                line += n->value();
                continue;
            }
            // Skipping here also skips the whole subtree, since its children are never pushed.
            if (n->name() == "svg:title" || n->name() == "svg:desc") continue;
            // A missing text:c gives 1, and a non-numeric one parses to 0 and is raised to 1. The
            // range is 1..65536, so "4" gives four spaces.
            if (n->name() == "text:s") line.append(static_cast<std::size_t>(std::max<std::int64_t>(1, std::min<std::int64_t>(std::atoll(std::string(n->attr_or("text:c", "1")).c_str()), 1 << 16))), ' ');
            if (n->name() == "text:tab") line += '\t';
            if (n->name() == "text:line-break") line += '\n';
            auto kids = n->children();
            for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(&kids[i]);
        }
    }
};

}  // namespace

std::optional<std::int64_t> ListItem::startNumber() const {
    // At most 18 digits keeps n * 10 within int64. Absent, empty, signed or non-digit values give
    // nothing, and "007" gives 7.
    if (!startValue || startValue->empty() || startValue->size() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (char c : *startValue) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string toText(const OdtDocument& document) {
    TextCollector c;
    c.body(document.body);
    std::string joined;
    for (std::size_t i = 0; i < c.out.size(); ++i) {
        // Line feeds go only between entries, so an empty body gives an empty string and there is
        // no trailing line feed.
        if (i) joined += '\n';
        joined += c.out[i];
    }
    return joined;
}

}  // namespace oru::odt
