/*
 * Builds a read-only view of a DOCX numbering part for the resolver. The constructor indexes each
 * list (w:num) by its numId rendered as text, and parses each level override that carries a full
 * w:lvl once into override_levels_. Lookups go from list id to Num to abstract numbering,
 * following numStyleLink hops through the style index. A level comes from the override map first,
 * then from the abstract numbering. levels() and counters() turn this into render records; the
 * object keeps pointers into the ReadResult and a reference to the StyleIndex, so both must
 * outlive it.
 */
#include "styles/docx_lists.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "docx/parse.h"
#include "docx/xml_util.h"

namespace oru::styles::docx_detail {

std::int64_t clamp_level(const docx::OptNum& ilvl) {
    if (!finite(ilvl) || *ilvl < 0) return 0;
    return *ilvl > kLevels - 1 ? kLevels - 1 : static_cast<std::int64_t>(std::floor(*ilvl));
}

// Every list-id string goes through this, so keys built in the constructor match ids built later
// from a style's numPr.
std::string number_text(double v) { return docx::format_number(v); }

namespace {

// A start value as a whole number; values past what any list shows are held at a bound.
std::int64_t whole(double v) {
    // NaN is the only value unequal to itself, so v != v maps it to 0; clamping to ±1e9 before
    // floor keeps the int64 cast in range, e.g. 3.5 gives 3 and 1e20 gives 1000000000.
    constexpr double kBound = 1e9;
    if (v != v) return 0;
    return static_cast<std::int64_t>(std::floor(std::clamp(v, -kBound, kBound)));
}

}  // namespace

namespace {

// A value counts only when strtod consumes the whole attribute and the result is finite: "12"
// gives 12, while "12px" or "inf" give nullopt.
std::optional<double> number_of(const xml::Node& n) {
    auto v = attr_local(n, "val");
    if (!v) return std::nullopt;
    std::string text(*v);
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A level given inside a level override (kept raw by the reader), read like an abstract one.
docx::Level override_level(const xml::Node& lvl) {
    docx::Level l;
    if (auto v = attr_local(lvl, "ilvl")) l.ilvl = std::strtod(std::string(*v).c_str(), nullptr);
    // numFmt or lvlText without a val, and every other child, are kept whole in extras, where
    // levels() later looks up suff and isLgl.
    for (const auto& c : lvl.children()) {
        if (!c.is_element()) continue;
        const auto local = local_name(c.name());
        auto val = attr_local(c, "val");
        if (local == "start") l.start = number_of(c);
        else if (local == "numFmt" && val) l.numFmt = std::string(*val);
        else if (local == "lvlText" && val) l.lvlText = std::string(*val);
        else if (local == "pPr") l.pPr = docx::parseParagraphProperties(c);
        else if (local == "rPr") l.rPr = docx::parseRunProperties(c);
        else l.extras.push_back(c);
    }
    return l;
}

}  // namespace

// With no numbering part, numbering_ stays null and both maps stay empty, so every lookup answers
// null or nullopt.
Numbering::Numbering(const docx::ReadResult& read, const StyleIndex& styles) : styles_(styles) {
    if (!read.numbering) return;
    numbering_ = &*read.numbering;
    for (const auto& n : numbering_->nums) {
        // A list without a finite numId cannot be addressed by id and is skipped.
        if (!finite(n.numId)) continue;
        const std::string id = number_text(*n.numId);
        // emplace keeps the first Num of a repeated id; later ones with the same text are ignored.
        nums_.emplace(id, &n);
        for (const auto& o : n.lvlOverrides) {
            // Only overrides of levels 0 to 8 that contain a full w:lvl become override levels; a
            // startOverride alone is read later by start_override.
            if (!finite(o.ilvl) || *o.ilvl < 0 || *o.ilvl >= kLevels) continue;
            if (const xml::Node* lvl = last_extra(o.extras, "lvl"))
                override_levels_.emplace(std::pair{id, static_cast<std::int64_t>(*o.ilvl)}, override_level(*lvl));
        }
    }
}

const docx::Num* Numbering::num(const std::string& list_id) const {
    auto it = nums_.find(list_id);
    return it == nums_.end() ? nullptr : it->second;
}

// Linear scan; when ids repeat, the first abstract numbering with that finite id wins.
const docx::AbstractNum* Numbering::abstract_by_id(double id) const {
    if (!numbering_) return nullptr;
    for (const auto& a : numbering_->abstractNums)
        if (finite(a.abstractNumId) && *a.abstractNumId == id) return &a;
    return nullptr;
}

// An abstract numbering that only links to a numbering style (numStyleLink) takes its levels
// from the abstract numbering behind that style's list. Links may loop: each is met once.
const docx::AbstractNum* Numbering::follow(const docx::AbstractNum* abs) const {
    std::set<const docx::AbstractNum*> visited;
    // insert().second is false once abs was seen before, which ends a loop: A links to B and B
    // back to A, so the walk stops and returns A.
    while (abs && visited.insert(abs).second) {
        const xml::Node* link = last_extra(abs->extras, "numStyleLink");
        auto style_id = link ? attr_local(*link, "val") : std::nullopt;
        // Without a numStyleLink value, this abstract holds the definitions itself.
        if (!style_id) return abs;
        const docx::Style* style = styles_.find(std::string(*style_id));
        // Any broken hop (unknown style, no numPr, no list, no abstract) stops at the current
        // abstract instead of returning null.
        if (!style || !style->pPr || !style->pPr->numPr || !finite(style->pPr->numPr->numId)) return abs;
        const docx::Num* n = num(number_text(*style->pPr->numPr->numId));
        if (!n || !finite(n->abstractNumId)) return abs;
        const docx::AbstractNum* next = abstract_by_id(*n->abstractNumId);
        if (!next) return abs;
        abs = next;
    }
    return abs;
}

// Null when the list is unknown or has no finite abstractNumId; an id naming no abstract also
// gives null, since follow returns a null start unchanged.
const docx::AbstractNum* Numbering::abstract_of(const std::string& list_id) const {
    const docx::Num* n = num(list_id);
    if (!n || !finite(n->abstractNumId)) return nullptr;
    return follow(abstract_by_id(*n->abstractNumId));
}

const docx::Level* Numbering::level(const std::string& list_id, std::int64_t ilvl) const {
    // An override's level replaces the abstract level whole, not property by property.
    if (auto it = override_levels_.find(std::pair{list_id, ilvl}); it != override_levels_.end()) return &it->second;
    const docx::AbstractNum* abs = abstract_of(list_id);
    if (!abs) return nullptr;
    for (const auto& l : abs->levels)
        if (finite(l.ilvl) && *l.ilvl == static_cast<double>(ilvl)) return &l;
    return nullptr;
}

// The first override of the level with a finite startOverride wins, whether or not it contains a
// w:lvl.
std::optional<double> Numbering::start_override(const std::string& list_id, std::int64_t ilvl) const {
    const docx::Num* n = num(list_id);
    if (!n) return std::nullopt;
    for (const auto& o : n->lvlOverrides)
        if (finite(o.ilvl) && *o.ilvl == static_cast<double>(ilvl) && finite(o.startOverride)) return o.startOverride;
    return std::nullopt;
}

// Yields nine levels once the list resolves to an abstract numbering. Each starts as decimal from
// 0, then takes the level's numFmt, lvlText, start, suffix and isLgl flag.
std::optional<std::vector<render::ListLevel>> Numbering::levels(const std::string& list_id) const {
    if (!abstract_of(list_id)) return std::nullopt;
    std::vector<render::ListLevel> out;
    for (std::int64_t i = 0; i < kLevels; ++i) {
        render::ListLevel r;
        r.format = "decimal";
        r.start = 0;
        if (const docx::Level* l = level(list_id, i)) {
            if (l->numFmt) r.format = *l->numFmt;
            if (l->lvlText) r.text = *l->lvlText;
            if (finite(l->start)) r.start = whole(*l->start);
            const xml::Node* suff = last_extra(l->extras, "suff");
            auto s = suff ? attr_local(*suff, "val") : std::nullopt;
            // Only "space" and "nothing" are passed on; any other value leaves the suffix unset.
            if (s && (*s == "space" || *s == "nothing")) r.suffix = std::string(*s);
            r.legal = on_off(last_extra(l->extras, "isLgl"));
        }
        // Applied even with no level definition, and it replaces the level's start: start 1 with
        // startOverride 5 gives 5.
        if (auto o = start_override(list_id, i)) r.start = whole(*o);
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<render::ListCounters> Numbering::counters(const std::string& list_id) const {
    const docx::Num* n = num(list_id);
    if (!n || !finite(n->abstractNumId)) return std::nullopt;
    render::ListCounters c;
    // Lists of one abstract numbering (the one their levels come from) count together; a start
    // override restarts its level.
    const docx::AbstractNum* abs = abstract_of(list_id);
    // The key uses the abstract reached after numStyleLink, so a list linked through a numbering
    // style counts with the style's own list; lists 3 and 4 that both reach abstract 7 share the
    // key built from 7.
    double key = abs && finite(abs->abstractNumId) ? *abs->abstractNumId : *n->abstractNumId;
    c.key = "a" + number_text(key);
    // The set drops repeated levels and sorts them, so restart lists each level once in ascending
    // order.
    std::set<std::int64_t> restart;
    for (const auto& o : n->lvlOverrides)
        if (finite(o.ilvl) && finite(o.startOverride) && *o.ilvl >= 0 && *o.ilvl < kLevels)
            restart.insert(static_cast<std::int64_t>(*o.ilvl));
    c.restart.assign(restart.begin(), restart.end());
    return c;
}

// Returns the first level in the abstract's order whose pStyle names the style, clamped to 0 to 8;
// no match also gives 0, the same as a match on level 0.
std::int64_t Numbering::level_of_style(const std::string& list_id, const std::string& style_id) const {
    const docx::AbstractNum* abs = abstract_of(list_id);
    if (!abs) return 0;
    for (const auto& l : abs->levels) {
        const xml::Node* p = last_extra(l.extras, "pStyle");
        auto v = p ? attr_local(*p, "val") : std::nullopt;
        if (v && *v == style_id) return clamp_level(l.ilvl);
    }
    return 0;
}

}  // namespace oru::styles::docx_detail
