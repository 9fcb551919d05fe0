#pragma once
// Documents to edit and save in the tests, and the edits themselves as the editor makes them:
// transactions of model steps (typed text takes the marks and source of the text it joins, as
// typing does).
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "docxdoc/docxdoc.h"
#include "model/document.h"
#include "model/step.h"
#include "opc/package.h"

namespace oru::docxdoc::edit_test {

// Title, an italic paragraph, a paragraph between bookmarks, a list item, a 2 x 2 table, a picture,
// closing words; styles, numbering, settings and both property parts.
Bytes richDocx();
// A field, an inline equation, a comment, a tracked insertion and a text box, then "Edit me".
Bytes islandsDocx();
// A small PNG picture.
Bytes pngBytes();

// The text of a paragraph (other inlines as U+FFFC), UTF-8.
std::string textOf(const model::Block& b);
// The first body paragraph (tables included) whose text contains the needle.
model::BlockPtr findParagraph(const model::Document& doc, const std::string& needle);
// The first table of the body.
model::BlockPtr firstTable(const model::Document& doc);

model::DocPtr apply(const model::DocPtr& doc, std::vector<model::Step> steps);
// Text typed at an offset, with the marks and source of the text inline it lands in.
model::Step typeText(const model::Document& doc, const std::string& block, std::int64_t offset, const std::string& text);

// One edit of the rich document, as the editor would make it: the edit, strings the saved
// document part must hold, and the text a word processor must show after it.
struct EditCase {
    std::string name;
    std::function<model::DocPtr(const model::DocPtr&)> edit;
    std::vector<std::string> written;  // substrings of word/document.xml after the save
    std::string shown;                 // in the text LibreOffice makes of the saved file
};
std::vector<EditCase> editCases();
inline void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The text of a part of a package (empty when missing).
std::string partOf(ByteView docx, const std::string& name);
// The relationships of an owner part, one a line: Id="..." Type="..." Target="..." [TargetMode="..."].
std::string relsText(ByteView docx, const std::string& owner);
// The bytes of a part as stored (decompressed), for byte comparisons.
Bytes partBytes(ByteView docx, const std::string& name);
// Every "w:p" of the body of a document part, serialized, in order (nested ones included).
std::vector<std::string> paragraphsXml(const std::string& documentXml);

// The document as JSON with ids, section starts and asset keys renumbered in order of first
// appearance, so that a re-opened document compares with the edited one.
std::string comparable(const model::Document& doc);

}  // namespace oru::docxdoc::edit_test
