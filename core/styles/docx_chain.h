#pragma once
// The styles of a DOCX source by id, their basedOn chains, and the merge of paragraph and run
// properties along a chain (later wins; indent, spacing, numbering, fonts field by field; kept
// extra elements concatenated, so the last one of a name is the effective one).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docx/reader.h"
#include "docx/tree.h"
#include "json/value.h"

namespace oru::styles::docx_detail {

// A chain holds at most this many styles.
inline constexpr std::size_t kMaxChain = 16;

class StyleIndex {
public:
    explicit StyleIndex(const docx::ReadResult& read);

    const docx::Style* find(const std::string& id) const;
    // The default style of a type ("paragraph", "table"), or null.
    const docx::Style* default_of(std::string_view type) const;
    // The style and its basedOn ancestors, root first; stops at a repeat or after kMaxChain.
    std::vector<const docx::Style*> chain(const std::string& id) const;

    const docx::Styles* styles() const { return styles_; }

private:
    const docx::Styles* styles_ = nullptr;
    std::map<std::string, const docx::Style*> by_id_;
    std::map<std::string, const docx::Style*, std::less<>> defaults_;
};

void merge_paragraph(docx::ParagraphProperties& into, const docx::ParagraphProperties& from);
void merge_run(docx::RunProperties& into, const docx::RunProperties& from);

// The model's marks of run properties, laid over `base` (no character style mark).
json::Value marks_of(const docx::RunProperties& run, json::Value base);

// The local name of an element ("w:suff" -> "suff"), so strict and transitional names match.
std::string_view local_name(std::string_view name);
// The last kept element of a local name among extras, or null.
const xml::Node* last_extra(const docx::Extras& extras, std::string_view local);
// An attribute by local name.
std::optional<std::string_view> attr_local(const xml::Node& node, std::string_view local);
// An on/off element: present and its val not "0", "false" or "off".
bool on_off(const xml::Node* node);
// A finite number.
inline bool finite(const docx::OptNum& n) { return n && *n == *n && *n - *n == 0; }

}  // namespace oru::styles::docx_detail
