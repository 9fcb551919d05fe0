#pragma once
// A copy of a document in the other of the two package formats: the source's content rebuilt on
// the opened blank document of the target format (its styles, page, lists, assets and source, so
// that the target writer saves against the blank's origin), with the loss record of what could
// not be carried.
#include "model/document.h"
#include "session/losses.h"

namespace oru::formats {

struct Conversion {
    model::DocPtr doc;
    session::LossRecord losses;
};

// Body, tables (ids and properties kept, cells converted in turn), paragraphs (ids and properties
// kept except the outline level; headings take the blank's heading style of their level, capped at
// 6; other styles are kept when the blank has them, else the default style with the loss `style`),
// lists (one new list "cl1", "cl2"... per source list, of its kind; another kind is `listKind` and
// becomes bulleted), text (a character style is `charStyle`), breaks and pictures whose asset the
// source holds; islands are dropped as island.<kind>, pictures without their asset as
// island.drawing. One section: the blank's, with the page size and margins of the source's last
// section (`sections` counts the others); its default header and footer come along as the stories
// "cv-headers" and "cv-footers", first-page and even-page ones are `sideKinds`. Notes and text boxes
// are not carried. Never changes either document.
Conversion convert(const model::Document& source, const model::Document& blank);

}  // namespace oru::formats
