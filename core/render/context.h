#pragma once
// What a render needs besides the block: the document (styles, lists, stories, assets), the style
// resolver, the interface texts and the picture addresses the page made for the assets.
#include <functional>
#include <string>
#include <vector>

#include "i18n/messages.h"
#include "model/document.h"
#include "render/resolver.h"

namespace oru::render {

// The address of an asset's picture ("data:..." or "blob:..."), or "" when the page has none.
using PictureUrl = std::function<std::string(const std::string& asset_key)>;

struct RenderContext {
    const model::Document& doc;
    const i18n::Messages& messages;
    const StyleResolver& resolver = null_resolver();
    PictureUrl picture = {};
    std::string story = "body";  // the story path being rendered
    std::vector<std::string> open_boxes = {};  // the text boxes whose stories hold this one

    std::string url_of(const std::string& asset_key) const { return picture ? picture(asset_key) : std::string(); }
    // Headers and footers show page numbers in their page fields.
    bool in_header_or_footer() const { return story.starts_with("headers/") || story.starts_with("footers/"); }
};

}  // namespace oru::render
