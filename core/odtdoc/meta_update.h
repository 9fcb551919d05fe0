#pragma once
// The meta part of a saved package: the save time, this program as generator, the user and the
// author when given, the editing cycles counted up and the document statistics the part already
// kept set to the document's current counts.
#include <cstdint>
#include <optional>

#include "model/document.h"
#include "odf/side_parts.h"
#include "odtdoc/odtdoc.h"

namespace oru::odtdoc {

inline constexpr const char* kGenerator = "ORU Writer";

struct DocumentCounts {
    std::int64_t words = 0;
    std::int64_t characters = 0;          // with spaces
    std::int64_t nonWhitespace = 0;       // characters without white space
    std::int64_t paragraphs = 0;          // paragraphs holding any text
};

// Counts the body, the text boxes and the text islands show, tables included.
DocumentCounts countDocument(const model::Document& doc);

// The meta record to write: the kept one (or an empty one) brought up to date.
odf::Meta updatedMeta(const std::optional<odf::Meta>& kept, const SaveOptions& options, const DocumentCounts& counts);

}  // namespace oru::odtdoc
