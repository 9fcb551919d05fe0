#pragma once
// The resolver of a DOCX source: paragraph styles over document defaults, table styles and
// numbering levels; character styles; numbering levels and counters; whether spacing adds up.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "docx/reader.h"
#include "render/resolver.h"
#include "styles/docx_chain.h"
#include "styles/docx_lists.h"

namespace oru::styles {

class DocxResolver final : public render::StyleResolver {
public:
    // `read` must outlive the resolver (the cache hands it out together with its source).
    explicit DocxResolver(const docx::ReadResult& read);

    std::optional<render::ParagraphStyle> paragraph(const model::Block& paragraph, render::Place place) const override;
    json::Value character(const std::string& style_id) const override;
    std::optional<std::vector<render::ListLevel>> levels(const std::string& list_id,
                                                         const json::Value& definition) const override;
    std::optional<render::ListCounters> counters(const std::string& list_id, const json::Value& definition) const override;
    json::Value level_indent(const model::Block& paragraph) const override;
    std::optional<render::TableBreaks> table(const model::Block&) const override { return std::nullopt; }
    json::Value columns(const model::Block&) const override { return {}; }
    bool spacing_adds() const override { return spacing_adds_; }

private:
    // What a paragraph's answer depends on besides its own borders and shading.
    struct Key {
        std::string style, table_style, list_id;
        std::int64_t level = 0;
        bool own_list = false, no_list = false;
        // Spelled out: the WebAssembly build's standard library has no <=> for strings.
        bool operator<(const Key& o) const {
            return std::tie(style, table_style, list_id, level, own_list, no_list) <
                   std::tie(o.style, o.table_style, o.list_id, o.level, o.own_list, o.no_list);
        }
    };

    Key key_of(const model::Block& paragraph, render::Place place) const;
    // The list the paragraph shows: its own, else its style's (none when its own list id is 0).
    std::optional<model::ListRef> list_of(const model::Block& paragraph, const Key& key) const;
    std::optional<model::ListRef> style_list(const std::string& style_id) const;
    render::ParagraphStyle resolve(const Key& key) const;
    const std::string& table_style_of(const docx::Paragraph* p) const;
    // The DOCX paragraph a model paragraph was read from, when it is one of this source's.
    const docx::Paragraph* source_of(const model::Block& p) const;
    const docx::ParagraphProperties* own_properties(const model::Block& p) const;

    docx_detail::StyleIndex styles_;
    docx_detail::Numbering numbering_;
    bool spacing_adds_ = false;
    std::set<const docx::Paragraph*> paragraphs_of_source_;
    std::map<const docx::Paragraph*, std::string> in_table_;  // paragraph in a table -> its table style

    mutable std::mutex mutex_;
    mutable std::map<Key, render::ParagraphStyle> paragraphs_;
    mutable std::map<std::string, json::Value> characters_;
    mutable std::map<std::string, std::optional<std::vector<render::ListLevel>>> levels_;
};

namespace docx_detail {
// Borders and shading: the paragraph's own over its style chain's (json objects, or null).
json::Value borders_of(const std::vector<const docx::Style*>& chain, const docx::ParagraphProperties* own);
json::Value shading_of(const std::vector<const docx::Style*>& chain, const docx::ParagraphProperties* own);
// Whether the compatibility settings make paragraph spacing add up.
bool spacing_adds(const docx::ReadResult& read);
}  // namespace docx_detail

}  // namespace oru::styles
