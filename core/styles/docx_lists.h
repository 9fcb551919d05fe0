#pragma once
// The numbering of a DOCX source: lists (w:num) by id, their abstract numbering (following
// numStyleLink through the numbering style to the abstract numbering that has the definitions,
// with a visited set), levels, start overrides and the level a paragraph style is tied to.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "docx/tree.h"
#include "render/resolver.h"
#include "styles/docx_chain.h"

namespace oru::styles::docx_detail {

inline constexpr int kLevels = 9;

class Numbering {
public:
    Numbering(const docx::ReadResult& read, const StyleIndex& styles);

    const docx::Num* num(const std::string& list_id) const;
    // The abstract numbering that defines the list's levels, or null.
    const docx::AbstractNum* abstract_of(const std::string& list_id) const;
    // A level's definition: the list's override of that level, else the abstract numbering's
    // level of that ilvl, or null.
    const docx::Level* level(const std::string& list_id, std::int64_t ilvl) const;
    // The start override of a list's level, if any.
    std::optional<double> start_override(const std::string& list_id, std::int64_t ilvl) const;

    std::optional<std::vector<render::ListLevel>> levels(const std::string& list_id) const;
    std::optional<render::ListCounters> counters(const std::string& list_id) const;
    // The level of an abstract numbering bound to a paragraph style (w:pStyle of a level), else 0.
    std::int64_t level_of_style(const std::string& list_id, const std::string& style_id) const;

private:
    const docx::AbstractNum* abstract_by_id(double id) const;
    const docx::AbstractNum* follow(const docx::AbstractNum* abs) const;

    const docx::Numbering* numbering_ = nullptr;
    const StyleIndex& styles_;
    std::map<std::string, const docx::Num*> nums_;
    // Levels redefined by a list's level overrides: (list id, level) -> the level.
    std::map<std::pair<std::string, std::int64_t>, docx::Level> override_levels_;
};

// A model level from an ilvl (0 to 8; anything else, NaN included, is clamped there).
std::int64_t clamp_level(const docx::OptNum& ilvl);
std::string number_text(double v);

}  // namespace oru::styles::docx_detail
