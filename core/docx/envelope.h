#pragma once
// Relationship envelopes: the relationships a part's XML names (in "r:" attributes or "o:relid")
// that the writer does not make itself, with everything they lead to, so that writing the part
// again keeps them.
#include <set>
#include <string>
#include <vector>

#include "docx/reader.h"
#include "xml/node.h"

namespace oru::docx {

// Relationship ids a tree names: attributes "r:" followed by letters, and "o:relid".
void collectNamedIds(const xml::Node& root, std::set<std::string>& ids);
bool isRelIdAttr(std::string_view name);

// Copies the relationships (to the owner in `into`) and, for internal ones, their target parts
// with their content types, recursively with the targets' own relationships. A part already in
// `into` with the same bytes is reused; one with other bytes gets a free name ("_1", "_2", ... put
// before the extension) and the relationship is re-pointed. Returns the relationships as copied.
opc::Relationships copyClosure(const opc::Package& from, const std::string& fromOwner,
                               const opc::Relationships& rels, opc::Package& into, const std::string& intoOwner);

// A free part name for `name` in the package: the name itself, else with "_" + n before the extension.
std::string freePartName(const opc::Package& pkg, const std::string& name);
// The target of `part` written relative to the folder of `owner`.
std::string relativeTarget(const std::string& owner, const std::string& part);

void buildEnvelopes(ReadResult& result);

}  // namespace oru::docx
