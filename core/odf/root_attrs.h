#pragma once
// The attributes of a source part's root element (its namespace declarations and office:version),
// read from the start tag alone instead of parsing the whole part.
#include <string_view>
#include <vector>

#include "odf/namespaces.h"
#include "odf/package.h"

namespace oru::odf {

// The root start tag's attributes; none when the part is missing or its first tag cannot be read.
std::vector<OwnedAttr> rootAttrsOf(std::string_view text);
std::vector<OwnedAttr> sourceRootAttrs(const Package& package, std::string_view part);
// The prefix -> URI declarations on the part's root element.
NamespaceMap sourceNamespaces(const Package& package, std::string_view part);

}  // namespace oru::odf
