#pragma once
// The resolver of an ODT source: named paragraph styles with their automatic styles, list and
// outline styles, table breaks, section columns, and whether spacing adds up.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "odt/tree.h"
#include "render/resolver.h"
#include "styles/odt_styles.h"
#include "styles/odt_tree.h"

namespace oru::styles {

class OdtResolver final : public render::StyleResolver {
public:
    // `read` must outlive the resolver (the cache hands it out together with its source).
    explicit OdtResolver(const odt::OdtDocument& read);

    std::optional<render::ParagraphStyle> paragraph(const model::Block& paragraph, render::Place place) const override;
    json::Value character(const std::string& style_id) const override;
    std::optional<std::vector<render::ListLevel>> levels(const std::string& list_id,
                                                         const json::Value& definition) const override;
    std::optional<render::ListCounters> counters(const std::string& list_id, const json::Value& definition) const override;
    json::Value level_indent(const model::Block& paragraph) const override;
    std::optional<render::TableBreaks> table(const model::Block& table) const override;
    json::Value columns(const model::Block& block) const override;
    bool spacing_adds() const override { return spacing_adds_; }

private:
    // The source node of a block and where it stands, when it is one of this source's nodes.
    const odt_detail::NodePlace* place_of(const model::Block& block) const;
    const odt::Paragraph* source_paragraph(const model::Block& block) const;
    // The list style name a paragraph's list level comes from (kOutline for numbered headings).
    std::optional<std::pair<std::string, std::int64_t>> level_source(const model::Block& p) const;
    render::ParagraphStyle resolve(const std::string& named, const std::string& automatic) const;

    const odt::OdtDocument& read_;
    odt_detail::StyleIndex styles_;
    std::map<const void*, odt_detail::NodePlace> places_;
    bool spacing_adds_ = true;

    mutable std::mutex mutex_;
    mutable std::map<std::pair<std::string, std::string>, render::ParagraphStyle> paragraphs_;
    mutable std::map<std::string, json::Value> characters_;
};

namespace odt_detail {
// False when the settings hold the item AddParaTableSpacing set to "false".
bool spacing_adds(const odt::OdtDocument& read);
// The column settings of a section, or null when it has one column.
json::Value section_columns(const odt::OdtDocument& read, const odt::Section& section);
}  // namespace odt_detail

}  // namespace oru::styles
