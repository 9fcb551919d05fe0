#pragma once
// The CSS of a paragraph's effective props: alignment, indents, spacing, line rule, borders and
// shading, and of its resolved marks.
#include <string>

#include "json/value.h"
#include "render/element.h"

namespace oru::render {

// `styled`: the resolver answered for the paragraph (its spacing always shows then).
// `font_factor`: the single-line height of the paragraph's font in em.
void lay_out_paragraph(ElementBuilder& b, const json::Value& props, bool styled, double font_factor);
void show_resolved_marks(ElementBuilder& b, const json::Value& marks);
// "0.5pt solid #FF0000" for one side of a border record, or "" when the side draws nothing.
std::string border_value(const json::Value& side);

}  // namespace oru::render
