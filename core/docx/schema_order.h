#pragma once
// The order of child elements the schema gives each property container. Elements outside the
// sequence keep their relative order and go just before the first "...Change" element of the
// sequence, or last; an "mc:AlternateContent" ranks as the first element of its Fallback (else of
// its Choice). The sort is stable.
#include <optional>
#include <vector>

#include "xml/node.h"

namespace oru::docx {

enum class Container { rPr, pPr, sectPr, tcPr, tblPr, trPr, style, lvl, abstractNum, settings };

void sortSchema(Container c, std::vector<xml::Node>& children);

// The children in the order of the source element's children when they are the same elements by
// name (a record written back unchanged), else in schema order.
void orderChildren(Container c, std::vector<xml::Node>& children, const std::optional<xml::Node>& source);

}  // namespace oru::docx
