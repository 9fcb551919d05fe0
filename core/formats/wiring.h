#pragma once
// The format modules the document session reaches, wired to the libraries that exist: plain text
// through the text codec, Markdown through the Markdown document module when it is built in, and
// DOCX and ODT through their adapters. The command line and the page both drive the session
// through this one table.
#include <memory>

#include "model/document.h"
#include "session/ports.h"

namespace oru::formats {

// Whether this build can read and write Markdown documents.
bool markdown_available();
// Whether this build can read (and write) documents of the format.
bool readable(session::Format f);

// The session's format table. A module this build lacks fails with "format/unsupported".
session::Formats builtin_formats();

// The DOCX adapter until the real one exists: it opens only the (empty) interim blank bytes that
// blank_docx gives, as default_blank(), and refuses every real DOCX file and every DOCX save with
// "format/unsupported". Replaced by the DOCX adapter and the blank DOCX writer.
std::unique_ptr<session::Adapter> interim_docx_adapter();

// The writer document behind a session document (the session keeps documents type-erased).
inline model::DocPtr model_of(const session::Document& doc) { return std::static_pointer_cast<const model::Document>(doc); }

}  // namespace oru::formats
