#pragma once
// Kept content the editor shows but does not edit: inline islands (text boxes, comments, tracked
// changes, hidden marks, rules, floating pictures, and the rest as chips with their kept
// description) and block islands.
#include <string>

#include "i18n/messages.h"
#include "model/node.h"
#include "render/context.h"
#include "render/element.h"
#include "render/inlines.h"

namespace oru::render {

// The label of an island kind ("Field", "Drawing", ...); a kind the catalogue does not know reads
// as an object.
std::string kind_label(const i18n::Messages& messages, const std::string& kind);
// "{kind label}: {label} — kept, not editable here", the label left out when empty or a
// qualified XML name.
std::string kept_description(const i18n::Messages& messages, const std::string& kind, const std::string& label);
// Whether a label reads as a qualified XML name ("w:sdt", "draw:frame").
bool is_qualified_name(std::string_view label);
// The kind as it goes into the class `orw-island-<kind>`: a kind that is not a plain name is
// shown as "object".
std::string kind_class(const std::string& kind);

// An island shown as a floating picture beside the text (its picture is available).
bool is_floating_picture(const RenderContext& ctx, const model::Inline& in);
// A text box island placed on the page rather than in the line.
bool is_anchored_box(const model::Inline& in);

ElementPtr render_island(const RenderContext& ctx, const model::Inline& in, const InlinePlace& place);
ElementPtr render_block_island(const RenderContext& ctx, const model::Block& block);

}  // namespace oru::render
