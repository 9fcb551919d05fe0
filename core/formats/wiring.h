#pragma once
// The format modules the document session reaches, wired to the libraries that exist: plain text
// through the text codec, Markdown through the Markdown document module when it is built in, and
// DOCX and ODT through their adapters. The command line and the page both drive the session
// through this one table.
#include <map>
#include <memory>
#include <string>

#include "model/document.h"
#include "model/position.h"
#include "session/ports.h"

namespace oru::formats {

// What the session's comment_ranges port hands to the same-format writers: comment island id ->
// the anchor of a comment added in the editor over a range.
using CommentRangeMap = std::map<std::string, model::Position>;

// The session's format table. A module this build lacks fails with "format/unsupported".
session::Formats builtin_formats();

// The DOCX and ODT adapters, or nullptr for a format without one.
std::unique_ptr<session::Adapter> make_adapter(session::Format f);

// The writer document behind a session document (the session keeps documents type-erased).
inline model::DocPtr model_of(const session::Document& doc) { return std::static_pointer_cast<const model::Document>(doc); }

}  // namespace oru::formats
