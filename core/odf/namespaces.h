#pragma once
// The rule that every written part declares exactly the prefixes it uses and does not declare
// already, taking each URI from the source part's root first and the shared table second.
#include <map>
#include <string>

#include "odf/shared.h"

namespace oru::odf {

using NamespaceMap = std::map<std::string, std::string, std::less<>>;  // prefix -> URI

// The root with an xmlns: attribute added for every prefix that an element or attribute name
// below it uses (or the value of a formula-like attribute) and no element on its path declares.
// The new declarations go right after the root's last xmlns: attribute, or first. A prefix found
// neither in carried nor in ODF_PREFIXES is a RenderError "odf/render-error/namespace"; a name that
// could not be read back (empty, or holding a quote, an equals sign, a bracket, a slash, an ampersand
// or white space) is a RenderError "odf/render-error/name".
xml::Node declareNamespaces(xml::Document& doc, const xml::Node& root, const NamespaceMap& carried);

}  // namespace oru::odf
