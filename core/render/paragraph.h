#pragma once
// A paragraph as p.orw-p: heading level, layout from the effective props (the resolver's under the
// paragraph's own), resolved marks, list membership, its inlines and the filler line break.
#include <optional>

#include "model/node.h"
#include "render/context.h"
#include "render/element.h"

namespace oru::render {

ElementPtr render_paragraph(const RenderContext& ctx, const model::Block& paragraph, Place place);

// The resolved props with the paragraph's own over them (indent and spacing merged key by key).
json::Value effective_props(const json::Value& resolved, const json::Value& own);
// The heading level: the paragraph's own outline level when a positive integer, else its style's;
// 0 for a paragraph that is not a heading.
std::int64_t heading_level(const model::Document& doc, const model::Block& paragraph);
// The paragraph's list: its own, else the one its style gives.
std::optional<model::ListRef> list_of(const model::Block& paragraph, const std::optional<ParagraphStyle>& resolved);

}  // namespace oru::render
