#pragma once
// The ODT adapter. Opening turns .odt bytes into a writer document whose blocks, rows, cells and
// runs keep in `src` the ODT node they came from, plus the origin record that remembers how the
// ODT tree was grouped (lists, sections, spans, markers, automatic styles). Saving re-renders only
// what changed and writes every other source node as it was read, so that what the writer does
// not model (bookmarks, fields, drawings, change logs, unknown elements) survives editing.
//
//   auto opened = odtdoc::open(bytes);                 // { doc, origin, report }
//   auto saved = odtdoc::save(*edited, *opened.origin, {.now = "2026-12-13T20:00:00Z"});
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

namespace oru::odtdoc {

struct Origin;  // origin.h
using OriginPtr = std::shared_ptr<const Origin>;

struct OpenOptions {
    std::string idPrefix = "o";  // ids "o1", "o2", ...
};

struct Report {
    std::map<std::string, int> islands;  // island kind -> number made
};

struct OpenResult {
    model::DocPtr doc;
    OriginPtr origin;
    Report report;
};

// Fails only with the package and ODT read errors ("odf/...", "odt/...") and the document
// constructor's ModelError; content that cannot be modelled becomes an island.
OpenResult open(ByteView bytes, std::string_view name = {}, const OpenOptions& options = {});

struct SaveOptions {
    std::string now;  // ISO 8601 time stamp for the meta part
    std::optional<std::string> userName;
    std::optional<std::string> author;
    // Comment island id -> the anchor of a comment added in the editor over a range.
    std::map<std::string, model::Position> ranges;
    // Block ids the editor marked as changed (besides records that are no longer the opened ones).
    std::set<std::string> changed;
};

struct SaveResult {
    Bytes bytes;
    std::vector<std::string> losses;  // English phrases, each once, in the order first met
};

// Raises oru::Error "format/edit-unsupported" (name "FormatError") for edits that cannot be written
// faithfully; the reader's and writer's errors pass through. The document and the origin are never
// changed.
SaveResult save(const model::Document& doc, const Origin& origin, const SaveOptions& options = {});

}  // namespace oru::odtdoc
