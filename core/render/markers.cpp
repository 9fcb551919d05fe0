/*
 * Computes the story-wide list markers and border groups by walking the blocks in document order
 * and recursing into table cells. MarkerWalk asks the resolver once per list for its levels and
 * counters. It keeps one LevelCounters map per counter key, shared by every list with that key,
 * and emits (paragraph id, marker) pairs. GroupWalk collects runs of consecutive sibling blocks
 * with equal non-empty borders and labels each member. Each walk calls blocks and then take, which
 * moves the results out.
 */
#include "render/markers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "render/marker_format.h"
#include "render/paragraph.h"

namespace oru::render {

namespace {

// Bounds explicit start values and level starts, so their difference stays well within int64.
constexpr std::int64_t kStartBound = std::int64_t{1} << 40;

// What the resolver says of one list, asked once per walk.
struct ListInfo {
    // Absent when the resolver cannot give the list's levels; its markers then fall back by kind.
    std::optional<std::vector<ListLevel>> levels;
    std::optional<ListCounters> counters;
    // The counter key is the resolver's non-empty key, else the list id, so lists that share a key
    // count together.
    std::string key;
    // The definition's "kind" string, or empty, which fallback_marker shows as "–".
    std::string kind;
};

class MarkerWalk {
public:
    MarkerWalk(const model::Document& doc, const StyleResolver& resolver) : doc_(doc), resolver_(resolver) {}

    // Paragraphs inside cells use the same counters as the surrounding story, so a list continues
    // across a table. Block islands are skipped.
    void blocks(const model::BlockList& list, Place place) {
        for (const auto& block : list) {
            if (block->is_paragraph()) paragraph(*block, place);
            else if (block->is_table())
                for (const auto& row : block->rows)
                    for (const auto& cell : row->cells) blocks(cell->blocks, Place{.table = true});
        }
    }

    std::vector<std::pair<std::string, std::string>> take() { return std::move(out_); }

private:
    // Cached per list id. A list missing from the document's lists is resolved against a null
    // definition. The returned reference stays valid because std::map does not move its nodes on
    // insertion.
    const ListInfo& info(const std::string& list_id) {
        auto it = lists_.find(list_id);
        if (it != lists_.end()) return it->second;
        const json::Value* def = doc_.lists.find(list_id);
        const json::Value definition = def ? *def : json::Value();
        ListInfo info{resolver_.levels(list_id, definition), resolver_.counters(list_id, definition), list_id, ""};
        if (info.counters && !info.counters->key.empty()) info.key = info.counters->key;
        if (const json::Value* kind = definition.find("kind"); kind && kind->is_string()) info.kind = kind->as_string();
        return lists_.emplace(list_id, std::move(info)).first->second;
    }

    // The paragraph's own list wins over its style's. A negative level is not a list item and gets
    // no marker.
    void paragraph(const model::Block& p, Place place) {
        std::optional<model::ListRef> list = p.list;
        if (!list)
            if (auto resolved = resolver_.paragraph(p, place)) list = resolved->list;
        if (!list || list->level < 0) return;
        const ListInfo& li = info(list->listId);
        LevelCounters& counters = counters_[li.key];
        // Only the first paragraph met for each list id resets that list's restart levels, and
        // only those already counted under the shared key. A new list sharing a key with an
        // earlier one therefore starts over at those levels.
        if (met_.insert(list->listId).second && li.counters)
            for (std::int64_t level : li.counters->restart)
                if (auto c = counters.find(level); c != counters.end()) c->second = 0;

        const std::int64_t level = list->level;
        // Drops the deeper levels: after 1, 1.1 and 1.2, a new level-0 item erases level 1, so the
        // next level-1 item counts from 1 again.
        counters.erase(counters.upper_bound(level), counters.end());
        std::int64_t& count = counters[level];
        ++count;
        const bool resolved_level = li.levels && static_cast<std::size_t>(level) < li.levels->size();
        if (li.counters)
            if (auto s = li.counters->starts.find(p.id); s != li.counters->starts.end()) {
                // Set the counter so that this paragraph shows the explicit value.
                std::int64_t start = resolved_level ? (*li.levels)[static_cast<std::size_t>(level)].start : 1;
                // An explicit value of 5 on a level starting at 1 gives a count of 5, and
                // level_marker shows 1 + 5 - 1 = 5. Later paragraphs continue from this count.
                count = std::clamp(s->second, -kStartBound, kStartBound) - std::clamp(start, -kStartBound, kStartBound) + 1;
            }
        // Resolved levels give the patterned marker from all counters; otherwise the kind cycle
        // uses only this level's count.
        out_.emplace_back(p.id, resolved_level ? level_marker(*li.levels, level, counters)
                                               : fallback_marker(li.kind, level, count));
    }

    const model::Document& doc_;
    const StyleResolver& resolver_;
    std::map<std::string, ListInfo> lists_;
    // Counters per counter key, so lists sharing a key continue each other's numbering.
    std::map<std::string, LevelCounters> counters_;
    // List ids already met, so each list's restart runs once.
    std::set<std::string> met_;
    std::vector<std::pair<std::string, std::string>> out_;
};

class GroupWalk {
public:
    explicit GroupWalk(const StyleResolver& resolver) : resolver_(resolver) {}

    // A run holds consecutive blocks of one list whose effective borders are equal and non-empty.
    // A table or island has no borders and ends the run. Each cell is walked as its own list, so
    // runs never cross a cell edge.
    void blocks(const model::BlockList& list, Place place) {
        std::vector<std::string> run;
        json::Value run_borders;
        for (const auto& block : list) {
            json::Value borders;
            if (block->is_paragraph()) {
                auto resolved = resolver_.paragraph(*block, place);
                borders = effective_props(resolved ? resolved->props : json::Value(), block->props).get("borders");
            }
            const bool drawn = borders.is_object() && borders.size() > 0;
            // A change of borders closes the current run before this block starts the next one.
            if (!drawn || borders != run_borders) close(run);
            if (drawn) {
                run.push_back(block->id);
                run_borders = borders;
            } else {
                run_borders = json::Value();
            }
            if (block->is_table())
                for (const auto& row : block->rows)
                    for (const auto& cell : row->cells) blocks(cell->blocks, Place{.table = true});
        }
        close(run);
    }

    std::vector<std::pair<std::string, std::string>> take() { return std::move(out_); }

private:
    // A run of one is not a group, so a lone bordered paragraph gets no label. A run of 3 gives
    // first, mid, last; a run of 2 gives first, last.
    void close(std::vector<std::string>& run) {
        if (run.size() >= 2)
            for (std::size_t i = 0; i < run.size(); ++i)
                out_.emplace_back(run[i], i == 0 ? "first" : i + 1 == run.size() ? "last" : "mid");
        run.clear();
    }

    const StyleResolver& resolver_;
    std::vector<std::pair<std::string, std::string>> out_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> list_markers(const model::Document& doc, const model::BlockList& blocks,
                                                              const StyleResolver& resolver) {
    MarkerWalk walk(doc, resolver);
    walk.blocks(blocks, Place{});
    return walk.take();
}

std::vector<std::pair<std::string, std::string>> border_groups(const model::BlockList& blocks, const StyleResolver& resolver) {
    GroupWalk walk(resolver);
    walk.blocks(blocks, Place{});
    return walk.take();
}

}  // namespace oru::render
