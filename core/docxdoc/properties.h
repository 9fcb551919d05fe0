#pragma once
// Document properties and statistics: the core properties (modified, revision, last modified by,
// creator) and the extended ones (application, words, characters, paragraphs) edited in the text of
// their parts, so that everything else in them stays as it was.
#include <string>

#include "docxdoc/save_state.h"
#include "model/document.h"
#include "opc/package.h"

namespace oru::docxdoc {

struct Statistics {
    long long words = 0, characters = 0, charactersWithSpaces = 0, paragraphs = 0;
};

// Over the body and the text boxes, paragraph by paragraph (tables included).
Statistics statistics(const model::Document& doc);

struct CoreEdit {
    std::string now;  // "" leaves "modified" alone
    std::optional<std::string> userName, author;
};

// The core properties part's text edited; nothing when it cannot be edited safely (not strict
// UTF-8, or another encoding declared).
std::optional<std::string> editCoreProperties(std::string_view text, const CoreEdit& edit);
std::optional<std::string> editAppProperties(std::string_view text, const Statistics& stats);

// The package with its property parts (found through the package relationships) edited.
opc::Package updateProperties(const SaveState& st, opc::Package pkg);

}  // namespace oru::docxdoc
