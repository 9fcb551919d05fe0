#pragma once
// Whether a part a writer built says exactly what its source part said, so that the source's own
// bytes can go back instead (a part read and written without a change comes back byte for byte).
//
// The writers rebuild the root and the containers of the modelled records (office:* and style:*
// elements) and write everything else as read. So the comparison is strict except where that
// rebuilding cannot keep the source's form: namespace declarations and the order of attributes,
// white space between the children of office:* and style:* elements (it carries nothing there),
// and empty font-face and automatic-style containers at the top.
#include "xml/node.h"

namespace oru::odf {

bool sameAsRead(const xml::Node& written, const xml::Node& source);

}  // namespace oru::odf
