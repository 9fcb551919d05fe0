/*
 * Turns ODT list styles into render list levels and counters. list_style picks a named style or
 * the outline style. levels_of walks level numbers from 1 up to the highest defined one, at most
 * ten, building each with level_record and filling gaps with plain decimal levels. counters_of
 * reads a list definition's continues and starts to decide under which key and from where its
 * paragraphs count.
 */
#include "styles/odt_lists.h"

#include <algorithm>
#include <cmath>

#include "base/utf.h"

namespace oru::styles::odt_detail {

// The outline style is found by its source, not its name, and a named lookup never returns an
// outline style.
const odt::ListStyleInfo* list_style(const odt::OdtDocument& read, const std::string& name) {
    if (!read.listStyles) return nullptr;
    if (name == kOutline) {
        for (const auto& [n, info] : *read.listStyles)
            if (info.source == "outline") return &info;
        return nullptr;
    }
    auto it = read.listStyles->find(name);
    return it == read.listStyles->end() || it->second.source == "outline" ? nullptr : &it->second;
}

// ODT levels are 1-based, so 0-based level 0 matches the entry with level 1.
const odt::ListLevel* level_of(const odt::ListStyleInfo& style, std::int64_t level) {
    for (const auto& l : style.levels)
        if (l.level == level + 1) return &l;
    return nullptr;
}

// An absent or empty format means no number; unknown formats fall back to decimal.
std::string number_format(const std::optional<std::string>& v) {
    if (!v || v->empty()) return "none";
    if (*v == "1") return "decimal";
    if (*v == "a") return "lowerLetter";
    if (*v == "A") return "upperLetter";
    if (*v == "i") return "lowerRoman";
    if (*v == "I") return "upperRoman";
    if (*v == "01, 02, 03, ...") return "decimalZero";
    return "decimal";
}

namespace {

// One printable character other than a space, or "".
std::string printable_bullet(const std::string& text) {
    // Accepts one UTF-16 unit or a surrogate pair, which is combined into one code point (D83D
    // DE00 gives 0x1F600); control and space code points give an empty string.
    std::u16string u = utf8_to_utf16(text);
    if (u.empty() || u.size() > 2) return {};
    char32_t c = u[0];
    if (u.size() == 2) {
        if (u[0] < 0xD800 || u[0] > 0xDBFF) return {};
        c = 0x10000 + ((static_cast<char32_t>(u[0]) - 0xD800) << 10) + (u[1] - 0xDC00);
    }
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x3000 || (c >= 0x2000 && c <= 0x200F)) return {};
    return text;
}

}  // namespace

render::ListLevel level_record(const odt::ListLevel& l, bool outline) {
    render::ListLevel r;
    r.start = 1;
    // Outline levels are read with the image kind; they number like number levels.
    if (l.kind == "bullet" || (l.kind == "image" && !outline)) {
        r.format = "bullet";
        r.text = l.bulletChar.value_or("");
        r.bullet = printable_bullet(r.text);
    } else {
        r.format = number_format(l.numFormat);
        std::string pattern = l.prefix.value_or("");
        if (r.format != "none") {
            // The label shows the last displayLevels levels joined by dots, capped at the level
            // itself: level 3 with display-levels 2, prefix "(" and suffix ")" gives "(%2.%3)".
            std::int64_t shown = 1;
            if (l.displayLevels)
                if (auto n = std::strtoll(l.displayLevels->c_str(), nullptr, 10); n > 1) shown = n;
            shown = std::min<std::int64_t>(shown, l.level);
            for (std::int64_t i = l.level - shown + 1; i <= l.level; ++i) {
                if (i > l.level - shown + 1) pattern += '.';
                pattern += "%" + std::to_string(i);
            }
        }
        r.text = pattern + l.suffix.value_or("");
        // A negative start keeps the default of 1.
        if (l.startValue)
            if (auto n = std::strtoll(l.startValue->c_str(), nullptr, 10); n >= 0) r.start = n;
    }
    const auto& follows = l.position.labelFollowedBy;
    // Anything but "space" or "nothing", including no value, becomes "tab".
    r.suffix = follows && (*follows == "space" || *follows == "nothing") ? *follows : "tab";
    return r;
}

std::vector<render::ListLevel> levels_of(const odt::ListStyleInfo& style) {
    std::vector<render::ListLevel> out;
    int last = 0;
    for (const auto& l : style.levels)
        if (l.level <= kLevels) last = std::max(last, l.level);
    for (int i = 0; i < last; ++i) {
        const odt::ListLevel* l = level_of(style, i);
        if (l) {
            out.push_back(level_record(*l, style.source == "outline"));
        } else {
            render::ListLevel r;  // a level the style leaves out counts plainly
            r.start = 1;
            r.text = "%" + std::to_string(i + 1) + ".";
            out.push_back(r);
        }
    }
    return out;
}

// The outline counts under its own fixed key. Otherwise a list with neither a string continues nor
// a non-empty starts object gets nullopt. Continuing uses the other list's id as the key, and
// numeric starts under 1e15 in magnitude are truncated to integers.
std::optional<render::ListCounters> counters_of(const std::string& list_id, const json::Value& def) {
    if (list_id == kOutline) return render::ListCounters{.key = kOutline};
    const json::Value* continues = def.is_object() ? def.find("continues") : nullptr;
    const json::Value* starts = def.is_object() ? def.find("starts") : nullptr;
    const bool has_starts = starts && starts->is_object() && starts->size() > 0;
    if (!(continues && continues->is_string()) && !has_starts) return std::nullopt;
    render::ListCounters c;
    c.key = continues && continues->is_string() ? continues->as_string() : list_id;
    if (has_starts)
        for (const auto& [id, n] : starts->as_object())
            if (n.is_number() && std::abs(n.as_number()) < 1e15) c.starts[id] = static_cast<std::int64_t>(n.as_number());
    return c;
}

}  // namespace oru::styles::odt_detail
