#pragma once
// Paragraph styles the user defined or updated in the editor (`defined` in a style entry), laid
// over a source resolver: the base style's answer first, then the definition's properties and
// marks. Every other question goes to the source resolver.
#include <memory>

#include "model/document.h"
#include "render/resolver.h"

namespace oru::styles {

class DefinedOverlay final : public render::StyleResolver {
public:
    DefinedOverlay(std::shared_ptr<const render::StyleResolver> base, model::OrderedMap<model::Value> styles);

    // Whether the map is the very one this overlay was made for.
    bool made_for(const model::OrderedMap<model::Value>& styles) const {
        return &styles.entries() == &styles_.entries();
    }

    std::optional<render::ParagraphStyle> paragraph(const model::Block& paragraph, render::Place place) const override;
    json::Value character(const std::string& id) const override { return base_->character(id); }
    std::optional<std::vector<render::ListLevel>> levels(const std::string& id, const json::Value& d) const override {
        return base_->levels(id, d);
    }
    std::optional<render::ListCounters> counters(const std::string& id, const json::Value& d) const override {
        return base_->counters(id, d);
    }
    json::Value level_indent(const model::Block& p) const override { return base_->level_indent(p); }
    std::optional<render::TableBreaks> table(const model::Block& t) const override { return base_->table(t); }
    json::Value columns(const model::Block& b) const override { return base_->columns(b); }
    bool spacing_adds() const override { return base_->spacing_adds(); }

private:
    std::optional<render::ParagraphStyle> resolve(const model::Block& paragraph, render::Place place, int depth) const;

    std::shared_ptr<const render::StyleResolver> base_;
    model::OrderedMap<model::Value> styles_;  // kept so that its entries stay the ones compared
};

// Whether any style of the map has a definition.
bool has_definitions(const model::OrderedMap<model::Value>& styles);

}  // namespace oru::styles
