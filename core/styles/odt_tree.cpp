/*
 * Walks a document body and its headers and footers once, recording for each paragraph, heading,
 * table and unknown node where it stands. That covers list membership, nesting level, list style,
 * list-header flag and enclosing section. The result is keyed by node address, and a resolver
 * looks model blocks up in it by their source pointer. The walk recurses through lists, sections,
 * table cells and the stories held in frames and notes. Tables, frames and notes restart from an
 * empty place, and a depth limit bounds the recursion.
 */
#include "styles/odt_tree.h"

namespace oru::styles::odt_detail {

namespace {

// Deeper nesting than this is not shown distinctly by any layout; the walk stops there.
constexpr int kMaxDepth = 200;

// Carries the current place by value down the recursion, so a change made for one list or section
// never leaks to its siblings.
class Walker {
public:
    explicit Walker(std::map<const void*, NodePlace>& out) : out_(out) {}

    // Nodes deeper than kMaxDepth are left out of the map and resolve as having no place.
    void nodes(const odt::Nodes& nodes, const NodePlace& place, int depth) {
        if (depth > kMaxDepth) return;
        for (const auto& n : nodes) node(n, place, depth);
    }

private:
    void node(const odt::NodePtr& n, const NodePlace& place, int depth) {
        if (!n) return;
        switch (n->type) {
            case odt::NodeType::paragraph:
            case odt::NodeType::heading: {
                // emplace keeps the first place recorded if the same node is reached twice.
                out_.emplace(n.get(), place);
                runs(static_cast<const odt::Paragraph&>(*n).runs, depth);
                break;
            }
            case odt::NodeType::list: {
                const auto& list = static_cast<const odt::List&>(*n);
                NodePlace inner = place;
                // Only a list nested inside another list raises the level.
                if (place.in_list) ++inner.level;
                inner.in_list = true;
                if (list.styleName) inner.list_style = *list.styleName;
                for (const auto& item : list.items) {
                    if (!item) continue;
                    NodePlace ip = inner;
                    ip.header = item->header;
                    nodes(item->children, ip, depth + 1);
                }
                break;
            }
            case odt::NodeType::section: {
                const auto& s = static_cast<const odt::Section&>(*n);
                NodePlace inner = place;
                inner.section = &s;
                nodes(s.children, inner, depth + 1);
                break;
            }
            case odt::NodeType::table: {
                // The table itself keeps the outer place. Its cells do not.
                out_.emplace(n.get(), place);
                const auto& t = static_cast<const odt::Table&>(*n);
                NodePlace cell_place;  // cells start afresh: no list, no section columns
                for (const auto& row : t.rows)
                    if (row)
                        for (const auto& cell : row->cells)
                            if (cell) nodes(cell->children, cell_place, depth + 1);
                break;
            }
            // Unknown nodes are recorded so they still count as source nodes. Their contents are
            // not walked.
            case odt::NodeType::unknown:
                out_.emplace(n.get(), place);
                break;
            default:
                break;
        }
    }

    // Text boxes and notes hold stories of their own.
    void runs(const odt::Runs& rs, int depth) {
        if (depth > kMaxDepth) return;
        for (const auto& r : rs) {
            if (!r) continue;
            // Frame and note stories start from an empty place, so an enclosing list or section
            // does not apply inside them.
            if (const auto* f = odt::as<odt::FrameRun>(r); f && f->child && f->child->content)
                nodes(f->child->content->nodes, {}, depth + 1);
            else if (const auto* note = odt::as<odt::NoteRun>(r); note && note->body)
                nodes(note->body->nodes, {}, depth + 1);
            else if (const auto* s = odt::as<odt::SpanRun>(r); s && s->runs)
                runs(*s->runs, depth + 1);
            else if (const auto* l = odt::as<odt::LinkRun>(r))
                runs(l->runs, depth + 1);
        }
    }

    std::map<const void*, NodePlace>& out_;
};

}  // namespace

// Headers and footers are walked after the body with fresh places.
std::map<const void*, NodePlace> index_nodes(const odt::OdtDocument& read) {
    std::map<const void*, NodePlace> out;
    Walker w(out);
    w.nodes(read.body, {}, 0);
    for (const auto& hf : read.headerFooters)
        if (hf.content) w.nodes(hf.content->nodes, {}, 0);
    return out;
}

}  // namespace oru::styles::odt_detail
