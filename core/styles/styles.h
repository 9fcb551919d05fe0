#pragma once
// The style resolver of a document: what its source's styles, numbering and table styles give its
// paragraphs, for the page view. DOCX and ODT sources each have their resolver; any other document
// (or one without a source) gets the null resolver.
//
//   auto resolver = styles::resolver_for(*doc);
//   render::RenderContext ctx{*doc, messages, *resolver};
#include <memory>

#include "model/document.h"
#include "render/resolver.h"

namespace oru::styles {

// Never null. One resolver per source, shared by every document holding that source (an edited
// document keeps its source), built on first use and dropped when the source is gone.
std::shared_ptr<const render::StyleResolver> resolver_for(const model::Document& doc);

}  // namespace oru::styles
