#pragma once
// Text runs, breaks and images. Every inline that is not text is one unit of the offsets: it
// carries data-unit (and, except a line break, contenteditable false).
#include "model/node.h"
#include "render/context.h"
#include "render/element.h"

namespace oru::render {

// What an inline needs to know of its paragraph.
struct InlinePlace {
    double indent_left = 0;   // the paragraph's effective indents, twentieths
    double indent_right = 0;
    bool leads = false;       // the inline comes before any other of its paragraph
};

ElementPtr render_inline(const RenderContext& ctx, const model::Inline& in, const InlinePlace& place);

// The marks a text run shows: its character style's resolved marks under its own.
json::Value effective_marks(const RenderContext& ctx, const json::Value& marks);

// A font name as a CSS family: in double quotes, with quotes and backslashes removed.
std::string css_family(std::string_view font);

// Starts the element of a unit (data-unit, contenteditable false).
ElementBuilder unit(std::string tag);

}  // namespace oru::render
