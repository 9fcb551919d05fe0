#pragma once
// What one save works with: the edited document, its origin, the options, the arena the rebuilt XML
// lives in, the new relationship ids, the list-id mapping, the section ends and the losses met.
// Everything here is built for one save and dropped after it; the document and the origin are only
// read.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "docx/tree.h"
#include "docx/writer.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "model/document.h"
#include "xml/document.h"

namespace oru::docxdoc {

// Raises "format/edit-unsupported" with the adapter's message for an edit the save cannot write.
[[noreturn]] void refuse(const std::string& what);

// "rIdOrw1", "rIdOrw2", ... skipping the ids in use.
class NewIds {
public:
    void reserve(std::string id) { used_.insert(std::move(id)); }
    std::string next();

private:
    std::set<std::string> used_;
    int n_ = 0;
};

// A web link made in the editor: its new relationship id and target.
struct NewLink {
    std::string rId, target;
};

struct SaveState {
    const model::Document& doc;
    const Origin& origin;
    const SaveOptions& options;
    const docx::ReadResult& read;

    // Rebuilt XML (section properties, patched drawings) lives here until the write is done.
    std::shared_ptr<xml::Document> arena = std::make_shared<xml::Document>();
    NewIds ids;
    // Header or footer story key -> the relationship id it is written under.
    std::map<std::string, std::string> storyIds;
    // Model list id -> the numbering instance id it is written as.
    std::map<std::string, double> listIds;
    // Paragraph id -> the section properties it carries (the section it ends); ids of other blocks
    // that end a section are holders.
    std::map<std::string, xml::Node> sectionEnds;
    // Web links made in the editor, by target (one relationship per target).
    std::map<std::string, std::string> linkIds;
    std::vector<NewLink> newLinks;
    // Ids marked changed by the editor.
    const std::set<std::string>& changed;
    // Source paragraphs whose markers were already written (a paragraph split in two shares its source).
    std::set<const docx::Paragraph*> markersWritten;
    // Source paragraphs whose raw elements were already written (by the first part of a split).
    std::set<const docx::Paragraph*> extrasWritten;
    // Parts this save changed (names as in the restore step: "numbering", "settings", ...).
    std::set<std::string> changedParts;
    // Records that must be written again although they are the opened ones (they hold markers of
    // deleted comments or dropped moves, or a range start of a new comment).
    std::set<std::string> forced;
    // Comment ids deleted in the editor; local names of range markers dropped with their moves.
    std::set<double> deletedComments;
    std::set<std::string> droppedRanges;
    // Comment island id -> the id of the comment made for it.
    std::map<std::string, double> newComments;
    bool dropsMarker(const docx::Inline& in) const;
    bool dropsMarker(const docx::Block& b) const;
    // The raw paragraph elements that islands were made from at opening (computed once).
    std::optional<std::set<const xml::Node*>> islandRaws;

    std::vector<std::string> losses;

    SaveState(const model::Document& d, const Origin& o, const SaveOptions& opt)
        : doc(d), origin(o), options(opt), read(*o.read), changed(opt.changed) {}

    void loss(const std::string& phrase) {
        for (const auto& l : losses)
            if (l == phrase) return;
        losses.push_back(phrase);
    }
    // A record is unchanged when the origin maps its id to this very record and the editor did not
    // mark it.
    bool unchanged(const model::Block& b) const;
    bool unchanged(const model::Row& r) const;
    bool unchanged(const model::Cell& c) const;
    // The record of that id as opened, or null.
    model::BlockPtr openedBlock(const std::string& id) const;
    model::RowPtr openedRow(const std::string& id) const;
    model::CellPtr openedCell(const std::string& id) const;
};

// The loss phrases.
namespace phrase {
inline constexpr const char* fieldOpen = "a field left without its end closed";
inline constexpr const char* sectionHolder = "an empty paragraph added to hold a section break";
inline constexpr const char* missingPicture = "an image whose picture the document does not hold";
inline constexpr const char* svgNoFallback = "an SVG image without its PNG fallback, for Word before 2016";
inline constexpr const char* markJoined = "a tracked paragraph mark joined into the paragraph after it, its change dropped";
inline constexpr const char* rawAtEnd = "content kept as raw XML written at the end of its paragraph";
inline constexpr const char* macrosDropped = "the macros, which a document without macros cannot hold";
}  // namespace phrase

// ---- the block writer (save_blocks.cpp) ----

// Writes a model block list as DOCX blocks. `opened` is the list as opened (for the markers that
// stood between its blocks), or null for a list that is new.
docx::Blocks writeBlocks(SaveState& st, const model::BlockList& blocks, const model::BlockList* opened);

// ---- paragraphs and inlines (save_paragraph.cpp, save_inlines.cpp) ----

docx::Paragraph writeParagraph(SaveState& st, const model::Block& p, const xml::Node* sectionEnd);
// The inlines of a rebuilt paragraph (`source` is the paragraph it came from, or null).
docx::Inlines writeInlines(SaveState& st, const model::Block& p, const docx::Paragraph* source);

// ---- tables (save_table.cpp) ----

docx::Table writeTable(SaveState& st, const model::Block& t);

// ---- run properties (save_marks.cpp) ----

// The marks the open gives a run with these properties (the link aside).
model::Value marksOfRun(const std::optional<docx::RunProperties>& rPr);
// Whether two marks objects hold the same marks, `link` left out.
bool sameMarks(const model::Value& a, const model::Value& b);
// The source properties changed where the marks differ; nothing when empty.
std::optional<docx::RunProperties> runPropertiesFor(const std::optional<docx::RunProperties>& source, const model::Value& marks);

// ---- comments and dropped moves (save_comments.cpp) ----

// Compares the comment islands with those at opening and changes the comments part to match;
// finds the move ranges to drop; marks the blocks whose markers change.
void planComments(SaveState& st, docx::WriteOptions& wo);

// ---- sections and lists (save_sections.cpp, save_lists.cpp) ----

// Checks the sections against the opened ones (refusing what cannot be written), gives new
// header and footer stories their ids, and fills st.sectionEnds; returns the final section's
// properties when they are typed.
std::optional<docx::Section> prepareSections(SaveState& st);
// New numbering for lists made in the editor; fills st.listIds. Returns the numbering to write.
std::optional<docx::Numbering> prepareLists(SaveState& st);

// ---- macros (save_macros.cpp) ----
// For a save as a plain document: a macro-enabled main document gets the plain media type, and
// the macro project with the parts it leads to leaves the package (with a loss phrase).
void dropMacros(SaveState& st, opc::Package& pkg, const std::string& mainPart);

}  // namespace oru::docxdoc
