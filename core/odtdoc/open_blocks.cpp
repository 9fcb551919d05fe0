// Body nodes into blocks: paragraphs, flattened lists, sections, tables and block islands, with the
// groups that tie each top-level ODT node to the blocks made from it.
#include <algorithm>

#include "odtdoc/open_context.h"
#include "odtdoc/units.h"

namespace oru::odtdoc::detail {

namespace {

// Tables larger than this (after expanding repeated rows and cells) are kept as islands.
constexpr std::int64_t kMaxTableCells = 100000;
// A row with more than 4096 cells after expansion makes the table an island; more than 4096
// columns only drops the column widths.
constexpr std::int64_t kMaxRowCells = 4096;
constexpr std::int64_t kMaxColumns = 4096;

bool blank(const std::string& s) {
    // An empty string counts as blank, because all_of is true on an empty range.
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// substr clamps to the string, so a string shorter than the prefix compares unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A node that makes no block and is kept in the groups: a soft page break, or an unknown element
// without text that is neither a drawing, a 3D shape nor a change element.
bool unmodelled(const odt::NodePtr& node) {
    // Soft page breaks and blank unknown elements are kept only as groups' leading or trailing
    // nodes, so they can be written back unchanged.
    if (node->type == odt::NodeType::soft_page_break) return true;
    const auto* u = odt::as<odt::Unknown>(node);
    if (!u) return false;
    auto n = u->element.name();
    // These elements are turned into islands even when they hold no text.
    if (startsWith(n, "draw:") || startsWith(n, "dr3d:") || startsWith(n, "text:change")) return false;
    return blank(u->element.text_content());
}

}  // namespace

// Each modelled top-level node gets one Group with the ids of the blocks it made, even when it
// made none, plus the unmodelled nodes just before it. Those after the last modelled node become
// `trail`. For example, [soft break, p, blank unknown] gives one group for p led by the soft
// break, and a trail holding the unknown element.
std::vector<BlockPtr> Context::convertStory(const odt::Nodes& nodes, const StoryScope& scope, StoryGroups& groups) {
    std::vector<BlockPtr> out;
    std::vector<odt::NodePtr> lead;
    for (const auto& node : nodes) {
        if (unmodelled(node)) {
            lead.push_back(node);
            continue;
        }
        std::size_t before = out.size();
        // Each top-level node starts with an empty section chain.
        std::vector<odt::NodePtr> sections;
        convertNode(node, scope, std::nullopt, sections, out);
        Group g{node, {}, std::move(lead)};
        lead.clear();
        for (std::size_t i = before; i < out.size(); ++i) g.blocks.push_back(out[i]->id);
        groups.groups.push_back(std::move(g));
    }
    groups.trail = std::move(lead);
    // An empty story still gets one fresh empty paragraph, and that paragraph belongs to no group.
    if (out.empty()) out.push_back(model::paragraph_node({.id = nextId()}));
    return out;
}

void Context::convertNodes(const odt::Nodes& nodes, const StoryScope& scope, const std::optional<ListScope>& list,
                           std::vector<odt::NodePtr>& sectionChain, std::vector<BlockPtr>& out) {
    for (const auto& node : nodes) convertNode(node, scope, list, sectionChain, out);
}

std::string Context::newList(const odt::List& list, const StoryScope& scope) {
    // The counter runs across all stories, giving list1, list2, … in conversion order.
    std::string id = "list" + std::to_string(++listCounter_);
    // Outside side stories, ordered absent gives "other", true gives "number" and false gives
    // "bullet".
    std::string kind = scope.side ? sideListKind(list.styleName)
                       : !list.ordered ? "other"
                       : *list.ordered ? "number"
                                       : "bullet";
    Value def = Value::object({{"levels", 10}, {"kind", kind}});
    // Continuation is resolved only for styled body lists. continue-list (by xml:id) takes
    // precedence over continue-numbering, which links to the last body list of the same style.
    if (scope.body && list.styleName) {
        def = def.with("style", *list.styleName);
        std::optional<std::string> continues;
        if (list.continueList) {
            auto it = listByXmlId_.find(*list.continueList);
            if (it != listByXmlId_.end()) continues = it->second;
        } else if (list.continueNumbering && *list.continueNumbering == "true") {
            auto it = lastListOfStyle_.find(*list.styleName);
            if (it != lastListOfStyle_.end()) continues = it->second;
        }
        if (continues) def = def.with("continues", *continues);
        // Updated after the lookup, so a list never continues itself; the next list of this style
        // sees this one.
        lastListOfStyle_[*list.styleName] = id;
    }
    // The xml:id is recorded in every scope, so a body list can continue a list whose xml:id was
    // recorded earlier in another story.
    if (list.id) listByXmlId_[*list.id] = id;
    listIndex[id] = lists.size();
    lists.emplace_back(id, def);
    return id;
}

void Context::noteListLevel(const std::string& id, std::int64_t level, const odt::NodePtr& node) {
    // emplace keeps the first ODT list node seen for each level of a list.
    if (!inner) origin.listNodes[id].emplace(level, node);
    auto& def = lists[listIndex[id]].second;
    // `levels` only grows: it starts at 10, so a node at level 12 raises it to 13.
    if (level + 1 > def.get("levels").as_int()) def = def.with("levels", level + 1);
}

void Context::noteStart(const std::string& listId, const std::string& paragraphId, std::int64_t start) {
    // Gathered here and put into the definitions once (finishLists): a list may have very many.
    starts_[listId].emplace_back(paragraphId, start);
}

void Context::finishLists() {
    // `starts` maps the paragraph id to its start number. The buffer is cleared afterwards, so a
    // second call changes nothing.
    for (auto& [id, members] : starts_) {
        auto& def = lists[listIndex[id]].second;
        def = def.with("starts", Value::object(std::move(members)));
    }
    starts_.clear();
}

namespace {

// `claimed` marks a covered slot that a span has already taken, so that two spans never share a
// slot.
struct CellSlot {
    std::shared_ptr<const odt::Cell> cell;
    std::int64_t colSpan = 1, rowSpan = 1;
    bool covered = false, claimed = false;
};

// Makes the spans of a grid consistent as the model requires: a span is cut where the positions
// under it are not covered cells free of another span; covered cells no span claims become plain.
void fixSpans(std::vector<std::vector<CellSlot>>& grid) {
    for (std::size_t r = 0; r < grid.size(); ++r)
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            auto& s = grid[r][c];
            if (s.covered) {
                // A covered slot's own spans are forced to 1, so it never claims other slots.
                s.colSpan = s.rowSpan = 1;
                continue;
            }
            auto freeAt = [&](std::size_t rr, std::size_t cc) {
                return rr < grid.size() && cc < grid[rr].size() && grid[rr][cc].covered && !grid[rr][cc].claimed;
            };
            std::int64_t cs = 1;
            while (cs < s.colSpan && freeAt(r, c + static_cast<std::size_t>(cs))) ++cs;
            std::int64_t rs = 1;
            while (rs < s.rowSpan) {
                bool ok = true;
                for (std::int64_t k = 0; k < cs && ok; ++k) ok = freeAt(r + static_cast<std::size_t>(rs), c + static_cast<std::size_t>(k));
                if (!ok) break;
                ++rs;
            }
            s.colSpan = cs;
            s.rowSpan = rs;
            for (std::int64_t i = 0; i < rs; ++i)
                for (std::int64_t k = 0; k < cs; ++k)
                    if (i || k) grid[r + static_cast<std::size_t>(i)][c + static_cast<std::size_t>(k)].claimed = true;
        }
    for (auto& row : grid)
        for (auto& s : row)
            if (s.covered && !s.claimed) s.covered = false;
}

}  // namespace

void Context::convertNode(const odt::NodePtr& node, const StoryScope& scope, const std::optional<ListScope>& list,
                          std::vector<odt::NodePtr>& sectionChain, std::vector<BlockPtr>& out) {
    // Only blocks of the body that are outside table cells can take a master page, so only those
    // can start sections.
    bool top = scope.body && cellDepth == 0;
    auto place = [&](BlockPtr b, const std::optional<std::string>& family, const std::optional<std::string>& styleName) {
        // Each placed block records a copy of its enclosing ODT sections, unless the content is
        // inner.
        if (!sectionChain.empty() && !inner) origin.sectionOf[b->id] = sectionChain;
        if (top && family)
            if (auto m = masterOfStyle(scope, *family, styleName)) masterOf[b->id] = *m;
        out.push_back(std::move(b));
    };
    switch (node->type) {
        case odt::NodeType::paragraph:
        case odt::NodeType::heading:
            place(convertParagraph(node, scope, list), "paragraph", odt::as<odt::Paragraph>(node)->styleName);
            return;
        case odt::NodeType::list: {
            const auto* l = odt::as<odt::List>(node);
            ListScope ls;
            // A nested list keeps its parent's model list and goes one level deeper. Only an outer
            // list creates a new definition.
            if (list) {
                ls = {list->id, list->level + 1};
            } else {
                ls = {newList(*l, scope), 0};
            }
            noteListLevel(ls.id, ls.level, node);
            for (const auto& item : l->items) {
                bool first = true;
                for (const auto& child : item->children) {
                    std::size_t before = out.size();
                    convertNode(child, scope, ls, sectionChain, out);
                    bool direct = child->type == odt::NodeType::paragraph || child->type == odt::NodeType::heading;
                    // Only the first block an item produces can carry its start number, and only
                    // when that block comes straight from a paragraph or heading. If a child makes
                    // no block, the next child that does counts as first.
                    if (first && out.size() > before) {
                        if (direct && item->startNumber() && !inner) noteStart(ls.id, out[before]->id, *item->startNumber());
                        first = false;
                    }
                }
            }
            return;
        }
        case odt::NodeType::section:
            // A section makes no block of its own; it is pushed for the duration of its children,
            // so they record it in sectionOf.
            sectionChain.push_back(node);
            convertNodes(odt::as<odt::Section>(node)->children, scope, list, sectionChain, out);
            sectionChain.pop_back();
            return;
        case odt::NodeType::table: {
            const auto* t = odt::as<odt::Table>(node);
            // A table that is empty or over the limits becomes an "object" island as a whole.
            if (auto b = convertTable(node, scope)) {
                place(b, "table", t->styleName);
            } else {
                place(blockIsland(node, "object", "table:table", scope), std::nullopt, std::nullopt);
            }
            return;
        }
        // Soft page breaks nested in lists, sections or cells are dropped. At the top level,
        // convertStory keeps them in the groups before this point is reached.
        case odt::NodeType::soft_page_break:
            return;
        case odt::NodeType::unknown: {
            if (unmodelled(node)) return;
            std::string name(odt::as<odt::Unknown>(node)->element.name());
            place(blockIsland(node, blockKind(name), name, scope), std::nullopt, std::nullopt);
            return;
        }
    }
}

BlockPtr Context::convertTable(const odt::NodePtr& node, const StoryScope& scope) {
    const auto* t = odt::as<odt::Table>(node);
    // All limits are checked before anything is built. A repeat count of 0 or less counts as 1:
    // cells repeated 3 and 2 give 5 per row, and that row repeated 10 times adds 50 to the total.
    if (t->rows.empty()) return nullptr;
    std::int64_t total = 0;
    for (const auto& r : t->rows) {
        if (r->cells.empty()) return nullptr;
        std::int64_t perRow = 0;
        for (const auto& c : r->cells) perRow += std::max<std::int64_t>(c->repeated, 1);
        if (perRow > kMaxRowCells) return nullptr;
        total += perRow * std::max<std::int64_t>(r->repeated, 1);
        if (total > kMaxTableCells) return nullptr;
    }

    // The grid, repeats expanded.
    std::vector<std::vector<CellSlot>> grid;
    std::vector<std::shared_ptr<const odt::Row>> rowSources;
    std::size_t headerRows = 0;
    for (std::size_t ri = 0; ri < t->rows.size(); ++ri) {
        const auto& r = t->rows[ri];
        // Every repeated copy of a row or cell shares the same source pointer.
        for (std::int64_t k = 0; k < std::max<std::int64_t>(r->repeated, 1); ++k) {
            std::vector<CellSlot> row;
            for (const auto& c : r->cells)
                for (std::int64_t j = 0; j < std::max<std::int64_t>(c->repeated, 1); ++j)
                    row.push_back({c, c->covered ? 1 : c->colSpan, c->covered ? 1 : c->rowSpan, c->covered, false});
            grid.push_back(std::move(row));
            rowSources.push_back(r);
            // Header rows are counted after expansion, so a header row repeated twice gives two
            // model header rows.
            if (ri < t->headerRows) ++headerRows;
        }
    }
    fixSpans(grid);

    // The table id is taken before its rows and cells, so it precedes theirs in id order.
    std::string tableId = nextId();
    // Raising cellDepth makes blocks inside cells not top-level, so they cannot start sections.
    ++cellDepth;
    std::vector<model::RowPtr> rows;
    for (std::size_t ri = 0; ri < grid.size(); ++ri) {
        const auto& r = rowSources[ri];
        std::string rowId = nextId();
        Value rowProps = Value::empty_object();
        if (ri < headerRows) rowProps = rowProps.with("header", true);
        if (r->styleName)
            if (const auto* s = autoStyle(scope, "table-row", *r->styleName))
                if (const auto* g = s->group("tableRow")) {
                    if (auto k = attrOf(*g, "fo:keep-together"); k && *k == "always") rowProps = rowProps.with("cantSplit", true);
                    auto h = attrOf(*g, "style:row-height");
                    auto min = attrOf(*g, "style:min-row-height");
                    // An exact row height is preferred; the minimum height applies only when there
                    // is no usable exact one.
                    if (auto v = h ? modelTwips(*h) : std::nullopt)
                        rowProps = rowProps.with("height", Value::object({{"twips", *v}, {"rule", "exact"}}));
                    else if (auto m = min ? modelTwips(*min) : std::nullopt)
                        rowProps = rowProps.with("height", Value::object({{"twips", *m}, {"rule", "atLeast"}}));
                }
        std::vector<model::CellPtr> cells;
        for (const auto& slot : grid[ri]) {
            std::string cellId = nextId();
            Value props = Value::empty_object();
            if (slot.covered) props = props.with("covered", true);
            if (slot.colSpan > 1) props = props.with("colSpan", slot.colSpan);
            if (slot.rowSpan > 1) props = props.with("rowSpan", slot.rowSpan);
            std::vector<BlockPtr> blocks;
            std::vector<odt::NodePtr> sections;
            // Each cell starts a fresh section chain, so its blocks record only the sections
            // inside that cell.
            convertNodes(slot.cell->children, scope, std::nullopt, sections, blocks);
            // An empty cell gets one empty paragraph.
            if (blocks.empty()) blocks.push_back(model::paragraph_node({.id = nextId()}));
            cells.push_back(model::cell_node({.id = cellId, .props = props, .blocks = std::move(blocks), .src = inner ? nullptr : toSrc(slot.cell)}));
        }
        rows.push_back(model::row_node({.id = rowId, .props = rowProps, .cells = std::move(cells), .src = inner ? nullptr : toSrc(r)}));
    }
    --cellDepth;

    Value props = Value::empty_object();
    // Column widths, when every column has one above 0.
    Value::Array widths;
    // Widths are all or nothing: one column without a width above 0, too many columns, or no
    // column records at all leave them out. A column repeated twice adds its width twice.
    bool allWidths = !t->columns.empty();
    std::int64_t columns = 0;
    for (const auto& col : t->columns) {
        columns += std::max<std::int64_t>(col.repeated, 1);
        if (columns > kMaxColumns) {
            allWidths = false;
            break;
        }
        std::optional<double> w;
        if (col.styleName)
            if (const auto* s = autoStyle(scope, "table-column", *col.styleName))
                if (auto v = s->prop("tableColumn", "style:column-width")) w = modelTwips(*v);
        if (!w || !(*w > 0)) {
            allWidths = false;
            break;
        }
        for (std::int64_t k = 0; k < std::max<std::int64_t>(col.repeated, 1); ++k) widths.push_back(*w);
    }
    if (allWidths) props = props.with("widths", Value::array(std::move(widths)));
    // Borders: all when the table is a grid or every uncovered cell has one, none when none has.
    if (t->grid) {
        props = props.with("borders", "all");
    } else {
        bool all = true, none = true, any = false;
        for (const auto& r : t->rows)
            for (const auto& c : r->cells) {
                if (c->covered) continue;
                any = true;
                std::optional<std::string> border;
                if (c->styleName)
                    if (const auto* s = autoStyle(scope, "table-cell", *c->styleName)) {
                        border = s->prop("tableCell", "fo:border");
                        if (!border) border = s->prop("tableCell", "fo:border-top");
                    }
                if (!border || *border == "none") all = false;
                if (!border || *border != "none") none = false;
            }
        if (any && all) props = props.with("borders", "all");
        else if (any && none) props = props.with("borders", "none");
    }
    // The source node is kept only when the content is not inner, as for the rows and cells above.
    return model::table_node({.id = tableId, .props = props, .rows = std::move(rows), .src = inner ? nullptr : toSrc(node)});
}

}  // namespace oru::odtdoc::detail
