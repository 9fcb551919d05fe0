// Block lists back into ODT nodes: unchanged blocks as their source nodes, changed paragraphs and
// tables afresh, paragraphs of a list wrapped in list nodes (reusing the source list node of each
// level), and stories walked group by group so that every unchanged group is its source node.
#include <algorithm>

#include "model/marks.h"
#include "odtdoc/render_context.h"
#include "odtdoc/units.h"

namespace oru::odtdoc {

using model::Value;

// Fills the lookups that the render functions read. Each opened block, row and cell with a source
// node is indexed by that node's address, and `emplace` keeps the first block if two share a
// source. A text box or note story is taken as changed when it has no "boxes/" or "notes/" entry
// at open, or when that entry is no longer `same` as the current block list. Only stories still in
// the document are checked.
RenderContext::RenderContext(const model::Document& d, const Origin& o, const SaveOptions& opts, std::set<std::string> usedStyles)
    : doc(d), origin(o), options(opts), styles(std::move(usedStyles)) {
    for (const auto& [id, rec] : origin.nodes) {
        if (rec.block && rec.block->src) blockOfSource.emplace(keyOf(rec.block->src), rec.block);
        if (rec.row && rec.row->src) rowSources.insert(keyOf(rec.row->src));
        if (rec.cell && rec.cell->src) cellSources.insert(keyOf(rec.cell->src));
    }
    auto inner = [&](const model::StoryMap& map, const char* prefix) {
        for (const auto& [key, blocks] : map) {
            auto was = origin.stories.find(prefix + key);
            if (was == origin.stories.end() || !was->second.same(blocks)) changedInnerStories.insert(key);
        }
    };
    inner(doc.stories.boxes, "boxes/");
    inner(doc.stories.notes, "notes/");
}

// Records a loss phrase once, keeping the order in which phrases were first met. Repeated calls
// with one phrase, as from many dropped insertions, add nothing.
void RenderContext::loss(const std::string& phrase) {
    if (std::find(losses.begin(), losses.end(), phrase) == losses.end()) losses.push_back(phrase);
}

// Identity, not content, decides here. A block counts as changed when the editor listed its id,
// when its id was unknown at open, or when the record opened under that id is a different object.
// So a block whose record was replaced counts as changed even with equal content.
bool RenderContext::changed(const model::Block& b) const {
    if (options.changed.count(b.id)) return true;
    auto it = origin.nodes.find(b.id);
    return it == origin.nodes.end() || it->second.block.get() != &b;
}

// Rows and cells use the same identity test, without the editor's changed list.
bool RenderContext::changedRow(const model::Row& r) const {
    auto it = origin.nodes.find(r.id);
    return it == origin.nodes.end() || it->second.row.get() != &r;
}

bool RenderContext::changedCell(const model::Cell& c) const {
    auto it = origin.nodes.find(c.id);
    return it == origin.nodes.end() || it->second.cell.get() != &c;
}

namespace {

// The cast is unchecked, so callers must already know the source node's type; `renderTable` checks
// it through `blockOfSource` first.
template <class T>
std::shared_ptr<const T> srcAs(const model::Src& src) {
    return std::static_pointer_cast<const T>(src);
}

// Whether a block nested anywhere inside (cells included) is marked changed.
bool dirtyInside(const RenderContext& ctx, const model::Block& b) {
    // Only tables can hold nested blocks, and a paragraph's own mark is already seen by `changed`.
    // When the editor marked nothing, the walk is skipped.
    if (ctx.options.changed.empty() || !b.is_table()) return false;
    for (const auto& r : b.rows)
        for (const auto& c : r->cells)
            for (const auto& inner : c->blocks)
                if (ctx.options.changed.count(inner->id) || dirtyInside(ctx, *inner)) return true;
    return false;
}

// Whether the block holds a text box or note whose story changed (nested tables included).
bool holdsChangedStory(const RenderContext& ctx, const model::Block& b) {
    // An island's id is matched against the keys of the changed box and note stories, so a
    // paragraph counts as soon as it anchors one of them.
    if (ctx.changedInnerStories.empty()) return false;
    if (b.is_table()) {
        for (const auto& r : b.rows)
            for (const auto& c : r->cells)
                for (const auto& inner : c->blocks)
                    if (holdsChangedStory(ctx, *inner)) return true;
        return false;
    }
    for (const auto& in : b.inlines)
        if (in->type == model::InlineType::Island && ctx.changedInnerStories.count(in->id)) return true;
    return false;
}

// The source node can be written as it stands only when every test passes. Nothing inside is
// changed or marked, there is a source, no new comment end mark goes into it, and its source
// paragraph holds no end mark of a removed comment. It must also lose no change marks, and it must
// not be the change log while regions are being taken out of it.
bool unchangedBlock(const RenderContext& ctx, const model::Block& b) {
    if (holdsChangedStory(ctx, b)) return false;
    return !ctx.changed(b) && !dirtyInside(ctx, b) && b.src && !ctx.newEnds.count(b.id) &&
           !ctx.staleEndParagraphs.count(keyOf(b.src)) && !ctx.blocksWithDroppedMarks.count(b.id) &&
           !(ctx.origin.changeLog && b.id == *ctx.origin.changeLog && !ctx.removedRegions.empty());
}

// ---- lists ----

struct Item {
    const model::Block* block;
    odt::NodePtr node;
};

// The list node of a level: a copy of the source list node (its xml:id only the first time), or a
// new one for a list the writer made.
std::shared_ptr<odt::List> listShell(RenderContext& ctx, const std::string& listId, std::int64_t level) {
    auto lists = ctx.origin.listNodes.find(listId);
    if (lists != ctx.origin.listNodes.end()) {
        auto l = lists->second.find(level);
        if (l == lists->second.end() && !lists->second.empty()) l = lists->second.begin();
        if (l != lists->second.end()) {
            if (const auto* src = odt::as<odt::List>(l->second)) {
                auto copy = std::make_shared<odt::List>(*src);
                copy->items.clear();
                copy->extras.children.clear();
                if (!ctx.usedLists.insert(src).second) {
                    // A second list from one source continues the first rather than repeating its id.
                    if (copy->id && !copy->continueList && level == 0) copy->continueList = copy->id;
                    copy->id.reset();
                }
                if (level > 0) copy->continueList.reset();
                return copy;
            }
        }
    }
    // Only a list definition of kind "number" gives an ordered list; a bullet list, another kind
    // or no definition gives an unordered one.
    auto l = std::make_shared<odt::List>();
    const Value* def = ctx.doc.lists.find(listId);
    std::string kind = def ? def->get("kind").as_string() : std::string();
    if (kind == "number") l->ordered = true;
    else if (kind == "bullet") l->ordered = false;
    else l->ordered = false;
    return l;
}

// A list style has ten levels; a paragraph deeper than that is written at the tenth, which keeps
// the nesting (and this recursion) bounded whatever level the document holds.
constexpr std::int64_t kDeepestLevel = 9;

// A paragraph at level 12 is nested as if at level 9. Levels below 0 are left as they are.
std::int64_t nestingOf(const model::Block& b) { return std::min(b.list->level, kDeepestLevel); }

// Consecutive paragraphs of one list as nested list nodes, from `i` while they belong to listId at
// a level of at least `level`.
odt::NodePtr buildList(RenderContext& ctx, const std::vector<Item>& items, std::size_t& i, const std::string& listId,
                       std::int64_t level) {
    // The cursor `i` is shared through the recursion: each call consumes the paragraphs it wraps
    // and leaves `i` on the first one it does not.
    auto list = listShell(ctx, listId, level);
    while (i < items.size()) {
        const model::Block* b = items[i].block;
        // A block outside any list, a paragraph of another list, or one shallower than this level
        // ends this list node. The caller then goes on from that block.
        if (!b->list || b->list->listId != listId || nestingOf(*b) < level) break;
        auto item = std::make_shared<odt::ListItem>();
        // Example: levels 0, 1, 1, 0 of one list give two items at level 0. The first holds its
        // paragraph and a level-1 list of two items.
        if (nestingOf(*b) == level) {
            item->children.push_back(items[i].node);
            ++i;
            // Deeper paragraphs right after it nest inside the same item.
            if (i < items.size() && items[i].block->list && items[i].block->list->listId == listId &&
                nestingOf(*items[i].block) > level)
                item->children.push_back(buildList(ctx, items, i, listId, level + 1));
        } else {
            // A list that opens deeper than this level, for example at level 2 under a level-0
            // call, gets items that hold only a nested list. The depth is kept without a paragraph
            // at the skipped levels.
            item->children.push_back(buildList(ctx, items, i, listId, level + 1));
        }
        list->items.push_back(item);
    }
    return list;
}

// Each run of list paragraphs becomes one list node per run; every other node passes through
// unwrapped and in order.
odt::Nodes wrapLists(RenderContext& ctx, const std::vector<Item>& items) {
    odt::Nodes out;
    for (std::size_t i = 0; i < items.size();) {
        const model::Block* b = items[i].block;
        if (b->is_paragraph() && b->list) {
            out.push_back(buildList(ctx, items, i, b->list->listId, 0));
            continue;
        }
        out.push_back(items[i].node);
        ++i;
    }
    return out;
}

// ---- sections ----

struct Placed {
    // Pairs a block with the section nodes enclosing it at open, which `renderStory` looks up or
    // copies from its neighbours.
    const model::Block* block;
    std::vector<odt::NodePtr> sections;  // enclosing ODT sections, outermost first
};

// Blocks with no section at this depth gather into a leaf run that is list-wrapped. Consecutive
// blocks under one section node at this depth, compared by address, become one copy of that
// section and are wrapped one level deeper. Example: chains [S], [S], [], [S] give a copy of S
// with two blocks, a bare block, and a second copy of S. The leaf is flushed before each section,
// so no list spans a section edge.
odt::Nodes wrapSections(RenderContext& ctx, const std::vector<Placed>& placed, std::size_t from, std::size_t to,
                        std::size_t depth) {
    odt::Nodes out;
    std::vector<Item> leaf;
    auto flush = [&] {
        odt::Nodes n = wrapLists(ctx, leaf);
        out.insert(out.end(), n.begin(), n.end());
        leaf.clear();
    };
    for (std::size_t i = from; i < to;) {
        const Placed& p = placed[i];
        if (p.sections.size() <= depth) {
            leaf.push_back({p.block, renderBlock(ctx, *p.block)});
            ++i;
            continue;
        }
        flush();
        std::size_t j = i + 1;
        while (j < to && placed[j].sections.size() > depth && placed[j].sections[depth] == p.sections[depth]) ++j;
        const auto* src = odt::as<odt::Section>(p.sections[depth]);
        // The copy keeps the source section's attributes, but its children are replaced. A node at
        // this depth that is not a section gives a blank section.
        auto copy = src ? std::make_shared<odt::Section>(*src) : std::make_shared<odt::Section>();
        copy->children = wrapSections(ctx, placed, i, j, depth + 1);
        out.push_back(copy);
        i = j;
    }
    flush();
    return out;
}

// A group's source node with the changed paragraphs swapped in, when the group still holds the
// same blocks in the same lists.
odt::NodePtr swapInside(const odt::NodePtr& node, const std::map<const void*, odt::NodePtr>& swaps) {
    auto it = swaps.find(keyOf(node));
    if (it != swaps.end()) return it->second;
    if (const auto* l = odt::as<odt::List>(node)) {
        std::shared_ptr<odt::List> copy;
        for (std::size_t i = 0; i < l->items.size(); ++i) {
            const auto& item = l->items[i];
            std::shared_ptr<odt::ListItem> itemCopy;
            for (std::size_t k = 0; k < item->children.size(); ++k) {
                odt::NodePtr n = swapInside(item->children[k], swaps);
                if (n == item->children[k]) continue;
                // The item is copied at the first differing child only, so an item with no swapped
                // child is reused as it is.
                if (!itemCopy) itemCopy = std::make_shared<odt::ListItem>(*item);
                itemCopy->children[k] = n;
            }
            if (!itemCopy) continue;
            if (!copy) copy = std::make_shared<odt::List>(*l);
            copy->items[i] = itemCopy;
        }
        return copy ? copy : node;
    }
    if (const auto* s = odt::as<odt::Section>(node)) {
        std::shared_ptr<odt::Section> copy;
        for (std::size_t k = 0; k < s->children.size(); ++k) {
            odt::NodePtr n = swapInside(s->children[k], swaps);
            if (n == s->children[k]) continue;
            if (!copy) copy = std::make_shared<odt::Section>(*s);
            copy->children[k] = n;
        }
        return copy ? copy : node;
    }
    return node;
}

}  // namespace

// An unchanged paragraph's source is recorded as used when it is written as its source node. A
// later paragraph from the same source then goes through `renderParagraph`, since `unchangedBlock`
// does not look at that set.
odt::NodePtr renderBlock(RenderContext& ctx, const model::Block& b) {
    if (unchangedBlock(ctx, b)) {
        if (b.is_paragraph()) ctx.usedParagraphs.insert(keyOf(b.src));
        return srcAs<odt::BodyNode>(b.src);
    }
    if (b.is_paragraph()) return renderParagraph(ctx, b);
    if (b.is_table()) return renderTable(ctx, b);
    // A block island writes its source node (the change log without its removed regions); one made
    // here has none.
    bool known = b.src && ctx.blockOfSource.count(keyOf(b.src));
    if (ctx.origin.changeLog && b.id == *ctx.origin.changeLog && known) return changeLogNode(ctx, b);
    if (known) return srcAs<odt::BodyNode>(b.src);
    return nullptr;
}

// A block whose render gives no node is dropped before list wrapping, so it leaves no empty item.
odt::Nodes renderBlocks(RenderContext& ctx, const std::vector<model::BlockPtr>& blocks) {
    std::vector<Item> items;
    for (const auto& b : blocks) {
        odt::NodePtr n = renderBlock(ctx, *b);
        if (n) items.push_back({b.get(), n});
    }
    return wrapLists(ctx, items);
}

// ---- tables ----

namespace {

std::int64_t intProp(const Value& props, std::string_view key, std::int64_t fallback) {
    const Value* v = props.find(key);
    return v && v->is_number() ? v->as_int() : fallback;
}

}  // namespace

// The source table is used only when the block's source is an opened block that is itself a table.
// `opened` is that block as it was at open, the baseline for the shape, width and border
// comparisons below.
odt::NodePtr renderTable(RenderContext& ctx, const model::Block& b) {
    std::shared_ptr<const odt::Table> source;
    const model::Block* opened = nullptr;
    if (b.src) {
        auto it = ctx.blockOfSource.find(keyOf(b.src));
        if (it != ctx.blockOfSource.end() && it->second->is_table()) {
            source = srcAs<odt::Table>(b.src);
            opened = it->second.get();
        }
    }
    auto t = source ? std::make_shared<odt::Table>(*source) : std::make_shared<odt::Table>();
    t->rows.clear();
    t->softPageBreaks.clear();

    // Rows and cells added or removed: the columns become one column repeated to the widest row.
    bool reshaped = !opened || opened->rows.size() != b.rows.size();
    for (std::size_t r = 0; !reshaped && r < b.rows.size(); ++r)
        reshaped = opened->rows[r]->cells.size() != b.rows[r]->cells.size();

    Value widths = b.props.get("widths");
    // Widths compare by value; a table made in the editor has no baseline, so its widths count as
    // changed.
    bool widthsChanged = !opened || !(opened->props.get("widths") == widths);
    Value borders = b.props.get("borders");
    // A new table counts its borders as changed only when they are given as a string.
    bool bordersChanged = opened ? !(opened->props.get("borders") == borders) : borders.is_string();

    std::string cellStyle;
    // Any border string other than "none" gives a thin solid black border. One automatic cell
    // style is requested for the whole table, and the table's grid flag is turned off.
    if (bordersChanged && borders.is_string()) {
        odt::AutoStyle s;
        s.family = "table-cell";
        s.properties["tableCell"] = {{"fo:border", borders.as_string() == "none" ? "none" : "0.5pt solid #000000"}};
        cellStyle = ctx.styles.request("ORK", std::move(s));
        t->grid = false;
    }

    // Each width gets its own automatic column style, with the number converted by `cmPage`. When
    // there are no new widths, the source columns are kept unless the table was reshaped.
    if (widthsChanged && widths.is_array() && !widths.as_array().empty()) {
        t->columns.clear();
        for (const auto& w : widths.as_array()) {
            odt::AutoStyle s;
            s.family = "table-column";
            s.properties["tableColumn"] = {{"style:column-width", cmPage(w.as_number())}};
            odt::Column c;
            c.styleName = ctx.styles.request("ORC", std::move(s));
            t->columns.push_back(std::move(c));
        }
    } else if (reshaped) {
        t->columns.clear();
    }

    // Only a leading run of header rows counts. Example: header flags true, true, false, true give
    // two header rows.
    std::size_t header = 0;
    bool inHeader = true;
    for (const auto& row : b.rows) {
        // A row's source is taken only when it is one of the opened rows, which makes the cast
        // sound. Each model row is written as one ODT row, so a repeat count from the source is
        // reset to 1; cells are handled the same way.
        const odt::Row* srow = ctx.rowSources.count(keyOf(row->src)) ? static_cast<const odt::Row*>(row->src.get()) : nullptr;
        auto r = srow ? std::make_shared<odt::Row>(*srow) : std::make_shared<odt::Row>();
        r->repeated = 1;
        r->cells.clear();
        for (const auto& cell : row->cells) {
            const odt::Cell* scell = ctx.cellSources.count(keyOf(cell->src)) ? static_cast<const odt::Cell*>(cell->src.get()) : nullptr;
            auto c = scell ? std::make_shared<odt::Cell>(*scell) : std::make_shared<odt::Cell>();
            c->repeated = 1;
            // A covered cell writes no spans and no content. Other cells take their spans from the
            // props, clamped to at least 1 and defaulting to 1 when absent or not a number.
            c->covered = cell->props.get("covered").as_bool();
            c->colSpan = c->covered ? 1 : std::max<std::int64_t>(1, intProp(cell->props, "colSpan", 1));
            c->rowSpan = c->covered ? 1 : std::max<std::int64_t>(1, intProp(cell->props, "rowSpan", 1));
            if (c->covered) {
                c->children.clear();
            } else {
                // The copied cell already holds its source children, and they are kept only when
                // the cell record and every block in it are unchanged. A source cell with a repeat
                // count other than 1 always gets its content rendered afresh.
                bool same = scell && !ctx.changedCell(*cell) && scell->repeated == 1;
                for (const auto& inner : cell->blocks) same = same && unchangedBlock(ctx, *inner);
                if (!same) c->children = renderBlocks(ctx, cell->blocks.to_vector());
                if (!cellStyle.empty()) c->styleName = cellStyle;
            }
            // Without a new border style, a new cell copies the style of the cell before it in the
            // row; a new first cell gets none.
            if (!scell) {
                // A new cell takes the style of its neighbour in the row.
                if (!r->cells.empty() && cellStyle.empty() && !c->covered) c->styleName = r->cells.back()->styleName;
            }
            r->cells.push_back(c);
        }
        if (inHeader && row->props.get("header").as_bool()) ++header;
        else inHeader = false;
        t->rows.push_back(r);
    }
    t->headerRows = header;
    return t;
}

// ---- stories ----

odt::Nodes renderStory(RenderContext& ctx, const StoryGroups& sg, const model::BlockList& blocks) {
    // Maps each block id recorded at open to its group index; an id listed in two groups stays
    // with the first.
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t g = 0; g < sg.groups.size(); ++g)
        for (const auto& id : sg.groups[g].blocks) groupOf.emplace(id, g);

    // Each current block goes with the group of its id; a new block with its neighbour's.
    std::vector<model::BlockPtr> list = blocks.to_vector();
    std::vector<std::size_t> assigned(list.size(), SIZE_MAX);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto it = groupOf.find(list[i]->id);
        if (it != groupOf.end()) assigned[i] = it->second;
    }
    // New blocks join the group of the block before them. The backward pass then gives new blocks
    // at the very start the group of the first known block after them. Example: new, a(0), new,
    // b(1) becomes 0, 0, 0, 1. A story with no known block keeps SIZE_MAX throughout.
    for (std::size_t i = 1; i < list.size(); ++i)
        if (assigned[i] == SIZE_MAX) assigned[i] = assigned[i - 1];
    for (std::size_t i = list.size(); i-- > 1;)
        if (assigned[i - 1] == SIZE_MAX) assigned[i - 1] = assigned[i];

    odt::Nodes out;
    std::vector<bool> done(sg.groups.size(), false);
    // `catchUp` writes the lead of every group the blocks skipped over, whose blocks were all
    // removed. It also writes the node of a group that never had blocks; a group whose blocks were
    // all removed loses its node.
    std::size_t next = 0;  // groups before this one have had their lead (and text-less node) written
    auto catchUp = [&](std::size_t upTo) {
        for (; next < upTo && next < sg.groups.size(); ++next) {
            const Group& g = sg.groups[next];
            if (!done[next]) {
                out.insert(out.end(), g.lead.begin(), g.lead.end());
                done[next] = true;
                if (g.blocks.empty() && g.node) out.push_back(g.node);
            }
        }
    };

    // Each pass takes a run of consecutive blocks assigned to one group. Blocks moved out of order
    // can give one group several runs, and only its first run writes the lead.
    for (std::size_t i = 0; i < list.size();) {
        std::size_t g = assigned[i];
        std::size_t j = i + 1;
        while (j < list.size() && assigned[j] == g) ++j;
        if (g == SIZE_MAX) {
            // A story whose groups are all new.
            std::vector<Placed> placed;
            for (std::size_t k = i; k < j; ++k) placed.push_back({list[k].get(), {}});
            odt::Nodes n = wrapSections(ctx, placed, 0, placed.size(), 0);
            out.insert(out.end(), n.begin(), n.end());
            i = j;
            continue;
        }
        catchUp(g);
        const Group& group = sg.groups[g];
        bool lead = !done[g];
        if (lead) {
            out.insert(out.end(), group.lead.begin(), group.lead.end());
            done[g] = true;
        }
        // `next` moves past this group so that `catchUp` never writes its lead again, while the
        // groups before it have been written by `catchUp(g)` above.
        next = std::max(next, g + 1);

        bool sameIds = (j - i) == group.blocks.size();
        for (std::size_t k = i; sameIds && k < j; ++k) sameIds = list[k]->id == group.blocks[k - i];
        // The group's node is reused whole only on its first run, with exactly its opened ids in
        // order and every block unchanged. A later run of the same group is rebuilt, so the node
        // is not written twice.
        bool allSame = sameIds && lead;
        for (std::size_t k = i; allSame && k < j; ++k) allSame = unchangedBlock(ctx, *list[k]);
        if (allSame && group.node) {
            for (std::size_t k = i; k < j; ++k)
                if (list[k]->is_paragraph()) ctx.usedParagraphs.insert(keyOf(list[k]->src));
            out.push_back(group.node);
            i = j;
            continue;
        }

        // The same blocks in the same lists: the group's node with its changed blocks swapped.
        bool swappable = sameIds && lead && group.node &&
                         (group.node->type == odt::NodeType::list || group.node->type == odt::NodeType::section);
        for (std::size_t k = i; swappable && k < j; ++k) {
            const model::Block& b = *list[k];
            auto was = ctx.origin.nodes.find(b.id);
            swappable = was != ctx.origin.nodes.end() && was->second.block && b.src && b.src == was->second.block->src &&
                        b.list == was->second.block->list;
        }
        if (swappable) {
            // Changed blocks are keyed by their source node, which is where they sit inside the
            // group's node. A changed block that renders to nothing gets no entry and keeps its
            // source node in place. Unchanged paragraphs are recorded as used, just as when the
            // whole node is reused.
            std::map<const void*, odt::NodePtr> swaps;
            for (std::size_t k = i; k < j; ++k)
                if (!unchangedBlock(ctx, *list[k])) {
                    odt::NodePtr n = renderBlock(ctx, *list[k]);
                    if (n) swaps[keyOf(list[k]->src)] = n;
                } else if (list[k]->is_paragraph()) {
                    ctx.usedParagraphs.insert(keyOf(list[k]->src));
                }
            out.push_back(swapInside(group.node, swaps));
            i = j;
            continue;
        }

        // Rebuilt: paragraphs in list nodes, blocks in the sections of their neighbours.
        std::vector<Placed> placed;
        for (std::size_t k = i; k < j; ++k) {
            auto s = ctx.origin.sectionOf.find(list[k]->id);
            bool known = ctx.origin.nodes.count(list[k]->id) > 0;
            if (known) placed.push_back({list[k].get(), s == ctx.origin.sectionOf.end() ? std::vector<odt::NodePtr>{} : s->second});
            else placed.push_back({list[k].get(), placed.empty() ? std::vector<odt::NodePtr>{} : placed.back().sections});
        }
        // New blocks at the start take the sections of the first known block after them.
        for (std::size_t k = placed.size(); k-- > 1;)
            if (!ctx.origin.nodes.count(placed[k - 1].block->id) && placed[k - 1].sections.empty())
                placed[k - 1].sections = placed[k].sections;
        // Blocks sharing a section node are wrapped in one copy of it, and the rest are wrapped
        // only in list nodes.
        odt::Nodes n = wrapSections(ctx, placed, 0, placed.size(), 0);
        out.insert(out.end(), n.begin(), n.end());
        i = j;
    }
    // Groups after the last run still get their leads, and their nodes if they never had blocks,
    // before the story's trailing nodes.
    catchUp(sg.groups.size());
    out.insert(out.end(), sg.trail.begin(), sg.trail.end());
    return out;
}

}  // namespace oru::odtdoc
