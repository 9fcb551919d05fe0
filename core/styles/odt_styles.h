#pragma once
// The styles of an ODT source: named and default styles of styles.xml, automatic styles of both
// parts, and font faces. A style of a family resolves to its property groups merged along its
// chain of parents (the family's default style first, then the root parent ... the style itself).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "odf/shared.h"
#include "odt/style_auto.h"
#include "odt/tree.h"

namespace oru::styles::odt_detail {

inline constexpr std::size_t kMaxChain = 16;

// Property groups ("paragraph", "text", "table", ...) -> attribute name -> value.
using Groups = std::map<std::string, std::map<std::string, std::string>>;

class StyleIndex {
public:
    explicit StyleIndex(const odt::OdtDocument& read);

    // An automatic style (content.xml first, then styles.xml), or null.
    const odt::AutoStyle* automatic(const std::string& family, const std::string& name) const;
    const odt::AutoStyle* named(const std::string& family, const std::string& name) const;
    // A named style's merged groups (with the family's default style under it); a font size in
    // percent is taken relative to the size merged so far and sizes come out in points.
    Groups resolve(const std::string& family, const std::string& name) const;
    // The groups of one style laid over `base` by the same rules.
    static Groups lay(Groups base, const odt::AutoStyle& style);
    // The family of a font face name, or the name itself when no face is declared.
    std::string font_family(const std::string& face) const;

private:
    using Table = std::map<std::string, std::map<std::string, odt::AutoStyle>>;
    Table named_, auto_;
    std::map<std::string, odt::AutoStyle> defaults_;
    std::map<std::string, std::string> faces_;
};

// A length in CSS pixels (pt 4/3, in 96, cm 96/2.54, mm a tenth of that, pc 16, px 1), or nothing.
std::optional<double> css_pixels(std::string_view length);
// A number with a trailing unit removed ("150%" -> 150), or nothing.
std::optional<double> leading_number(std::string_view text);

}  // namespace oru::styles::odt_detail
