#pragma once
// The DOCX adapter. Opening turns .docx bytes into a writer document whose every block, row, cell
// and inline keeps in `src` the DOCX node it came from, plus the origin record that remembers how
// the DOCX tree was grouped (markers, runs, text boxes, notes). Saving walks the edited document
// against that origin: unchanged nodes are written as they were read, only what changed is
// rebuilt, and parts the save did not touch go back byte for byte.
//
//   auto opened = docxdoc::open(bytes);                 // { doc, origin, report }
//   auto saved = docxdoc::save(*edited, *opened.origin, {.now = "2026-12-13T20:00:00Z"});
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "model/document.h"
#include "model/position.h"

namespace oru::docxdoc {

struct Origin;  // origin.h
using OriginPtr = std::shared_ptr<const Origin>;

struct OpenOptions {
    std::string idPrefix = "w";  // ids "w1", "w2", ...
};

struct Report {
    std::map<std::string, int> islands;  // island kind -> number made
    int unmodelledParts = 0;
};

struct OpenResult {
    model::DocPtr doc;
    OriginPtr origin;
    Report report;
};

// Fails only with the package and DOCX read errors ("opc/...", "docx/...") and the document
// constructor's ModelError; content that cannot be modelled becomes an island.
OpenResult open(ByteView bytes, std::string_view name = {}, const OpenOptions& options = {});

struct SaveOptions {
    std::string now;  // W3CDTF time stamp for the document properties
    std::optional<std::string> userName;
    std::optional<std::string> author;
    // Comment island id -> the anchor of a comment added in the editor over a range.
    std::map<std::string, model::Position> ranges;
    // Block ids the editor marked as changed (besides records that are no longer the opened ones).
    std::set<std::string> changed;
    // Written as a plain document (a ".docx" file): a macro-enabled source loses its macro project
    // and its main document becomes a plain one. Otherwise a macro-enabled document stays one.
    bool plainDocument = false;
};

struct SaveResult {
    Bytes bytes;
    std::vector<std::string> losses;  // English phrases, each once, in the order first met
};

// Raises oru::Error "format/edit-unsupported" (name "FormatError") for edits that cannot be written
// faithfully; the writer's errors pass through. The document and the origin are never changed.
SaveResult save(const model::Document& doc, const Origin& origin, const SaveOptions& options = {});

// Whether a DOCX document's source package uses the strict vocabulary (cached per package).
bool isStrict(const model::Document& doc);

}  // namespace oru::docxdoc
