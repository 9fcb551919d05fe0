#pragma once
// The conversion of a DOCX tree into model records, shared by the open_*.cpp and preview_*.cpp
// files. One Shared state per open; one Converter per block-list conversion context (the stories
// use one; the content of a tracked change is converted by a second one that counts nothing and
// records no origin).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/tree.h"
#include "docxdoc/origin.h"
#include "model/document.h"
#include "model/node.h"
#include "model/value.h"
#include "xml/node.h"

namespace oru::docxdoc::detail {

using model::Value;

// What every src keeps alive: the read result and the text box blocks parsed during the open.
struct Keep {
    ReadPtr read;
    std::vector<std::shared_ptr<const docx::Blocks>> boxes;
};

// A src pointing at a record owned by the open (the keeper shares ownership).
template <typename T>
model::Src alias(const std::shared_ptr<Keep>& keep, const T* p) {
    return model::Src(std::shared_ptr<const void>(keep), static_cast<const void*>(p));
}

// An island being made: the records stay writable until the document is built.
struct IslandRec {
    std::shared_ptr<model::Inline> inl;   // an inline island, or null
    std::shared_ptr<model::Block> block;  // a block island, or null
    std::shared_ptr<NodeSource> src;
    std::string story;  // story path
    std::string part;   // the part whose relationships its nodes use
    long topIndex = -1;  // index of the top-level body block holding it; -1 elsewhere
    bool topLevelParagraph = false;  // directly in a top-level body paragraph
    std::optional<docx::DrawingFields> picture;  // the drawing whose picture the preview shows

    std::string& kind() { return inl ? inl->kind : block->kind; }
    const std::string& kind() const { return inl ? inl->kind : block->kind; }
    const std::string& label() const { return inl ? inl->label : block->label; }
    Value& preview() { return inl ? inl->preview : block->preview; }
    const std::string& id() const { return inl ? inl->id : block->id; }
};

struct Shared {
    ReadPtr read;
    std::shared_ptr<Keep> keep;
    std::function<std::string()> next;
    Origin* origin = nullptr;
    std::string lang;                                  // the document language, "" for none
    std::map<std::string, long long> listLevels;       // list id -> highest level + 1 used
    std::vector<std::pair<std::string, model::AssetPtr>> assets;
    std::vector<std::pair<const Bytes*, std::string>> assetKeys;  // bytes -> key, by content
    int assetCount = 0;
    std::vector<std::shared_ptr<const Bytes>> keptBytes;  // keyed bytes of no accepted type
    std::vector<IslandRec> islands;                    // every island of every story, in order
    std::map<std::string, int> counts;                 // island kind -> number made

    // The asset key of a picture (made once per distinct bytes); see open_assets.cpp.
    std::string assetFor(const docx::ImageRef& image);
    std::string assetFor(const Bytes& data, const Bytes* pngFallback);
};

// The open field: its islands (indices into Shared::islands, or into the converter's own list).
struct OpenField {
    int depth = 0;
    std::string instruction;
    std::string label;
    bool labelled = false;
    std::vector<std::shared_ptr<model::Inline>> islands;
    std::vector<std::shared_ptr<NodeSource>> sources;
    const void* paragraph = nullptr;  // the paragraph of the current island
};

// Where converted inlines go, and what they stand in.
struct InlineCtx {
    std::vector<model::InlinePtr>* out = nullptr;
    const void* paragraph = nullptr;           // identity of the paragraph being converted
    const docx::Paragraph* docxParagraph = nullptr;  // null inside a change's content
    const docx::Hyperlink* hyperlink = nullptr;
    Value link;  // the link mark, null for none
};

class Converter {
public:
    Converter(Shared& sh, bool outer) : sh_(sh), outer_(outer) {}

    // Story context: path, part for relationships, whether it is the body.
    std::string story;
    std::string part;
    bool body = false;
    long topIndex = -1;
    const docx::Paragraph* topParagraph = nullptr;  // the top-level body paragraph being converted
    // Inside the content of a deletion: deleted text reads as text, deleted instructions as instructions.
    bool deletedAsText = false;
    // Set by a change's inner conversion when its content cannot be shown as a paragraph.
    bool sawRawContent = false, sawNestedMarker = false;
    // Paragraph model id -> paragraph-level "w:sectPr" (body only).
    std::map<std::string, const xml::Node*> sectionEnds;
    std::map<std::string, int> counts;  // islands made by this converter
    std::vector<IslandRec> islands;     // inner converters keep theirs here

    std::vector<model::BlockPtr> blocks(const docx::Blocks& list, const docx::Extras* rawTail = nullptr, bool cell = false);
    model::BlockPtr paragraph(const docx::Paragraph& p);
    model::BlockPtr table(const docx::Table& t, const docx::Block& holder);
    void inlines(const docx::Inlines& list, InlineCtx& ctx);
    bool fieldOpen() const { return field_.has_value(); }
    void closeField();

private:
    Shared& sh_;
    bool outer_;
    std::optional<OpenField> field_;
    int depth_ = 0;

    void run(const docx::Run& r, InlineCtx& ctx, const docx::Inline* holder);
    void container(const docx::Inline& in, InlineCtx& ctx);
    void hyperlink(const docx::Hyperlink& h, const docx::Inline& holder, InlineCtx& ctx);
    void change(const docx::Change& c, const docx::Inline& holder, InlineCtx& ctx);
    void addToField(NodeRef node, const docx::Run* run, InlineCtx& ctx, const docx::RunChild* child);
    void fixFieldLabel();

public:
    std::shared_ptr<model::Inline> island(std::string kind, std::string label, std::shared_ptr<NodeSource> src,
                                          InlineCtx* ctx);
    std::shared_ptr<model::Block> blockIsland(std::string kind, std::string label, std::shared_ptr<NodeSource> src);
    std::shared_ptr<NodeSource> source(std::vector<NodeRef> nodes, std::vector<const docx::Run*> runs = {});
    Value runMarks(const docx::Run& r, const Value& link) const;
};

// ---- helpers (open_util.cpp) ----

// The island kind of a raw paragraph element that holds content.
std::string rawInlineKind(std::string_view name);

// The content test: text in "w:t"/"w:delText"/"w:instrText"/"w:delInstrText"/"m:t", other text
// that is not only whitespace, or an equation, object, picture or drawing anywhere inside.
bool holdsContent(const xml::Node& n);
// A language tag after cutting at the first "_", or "" when the value is none.
std::string languageTag(std::string_view v);
// The "w:val" of a raw "w:lang" among run property extras, "" when none.
std::string runLanguage(const std::optional<docx::RunProperties>& rPr);
std::string trim(std::string_view s);
// At most n code points of UTF-8 text.
std::string cutCodePoints(std::string_view s, std::size_t n);
// A finite number as the model's number value, or null.
inline bool finite(const docx::OptNum& n) { return n && *n == *n && *n - *n == 0; }
std::string numberText(double v);

// Every raw element root reachable from a node (drawings' source elements, unknown elements,
// extras), with the typed drawings met on the way.
struct RawVisit {
    std::function<void(const xml::Node&)> raw;
    std::function<void(const docx::Drawing&)> drawing;
    std::function<void(const docx::NoteReference&)> noteRef;
};
void visitNode(const NodeRef& ref, const RawVisit& v);
void visitBlocks(const docx::Blocks& blocks, const RawVisit& v);
// Depth-first over a raw element and its descendants; return false from fn to skip a subtree.
void walkRaw(const xml::Node& n, const std::function<bool(const xml::Node&)>& fn);

// ---- document level (open_sections.cpp) ----

std::string documentLanguage(const docx::ReadResult& read);
std::vector<SectionOrigin> buildSections(const docx::ReadResult& read, const std::vector<model::BlockPtr>& body,
                                         const std::map<std::string, const xml::Node*>& ends);
// Section props of a "w:sectPr" (typed, or parsed from its raw element).
Value sectionProps(const docx::Section& s, bool evenAndOdd);
std::vector<std::pair<std::string, Value>> styleEntries(const docx::ReadResult& read);
std::vector<std::pair<std::string, Value>> listEntries(const docx::ReadResult& read,
                                                       const std::map<std::string, long long>& used);

// Answers the strict-vocabulary test for an opened package once (strict.cpp).
void registerStrict(const ReadPtr& read);

// ---- previews (preview*.cpp) ----

void makePreviews(Shared& sh);
using StoryBlocks = std::vector<std::pair<std::string, std::vector<model::BlockPtr>>>;
void makeNoteMarks(Shared& sh, const std::vector<SectionOrigin>& sections, const std::vector<model::BlockPtr>& body,
                   const StoryBlocks& notes);
void makeFloats(Shared& sh, const std::vector<SectionOrigin>& sections, const std::vector<model::BlockPtr>& body);
// The index of the section holding the top-level body block at this index.
std::vector<long> sectionStarts(const std::vector<SectionOrigin>& sections, const std::vector<model::BlockPtr>& body);
std::size_t sectionAt(const std::vector<long>& starts, long topIndex);
// A note reference mark: the number in the given format ("decimal", "lowerRoman", "upperLetter",
// "chicago", ...).
std::string noteMark(long long n, std::string_view format);
// The text preview of nodes: { text, struck?, pageBreak? } members to merge into a preview.
struct TextPreview {
    std::string text;
    bool struck = false;
    bool pageBreak = false;
};
TextPreview textPreview(const std::vector<NodeRef>& nodes);
// The change preview of a change container or a paragraph mark change element.
Value changePreview(std::string_view kind, const docx::OptStr& author, const docx::OptStr& date, const docx::OptNum& id,
                    bool mark);

}  // namespace oru::docxdoc::detail
