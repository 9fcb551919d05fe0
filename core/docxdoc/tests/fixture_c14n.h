#pragma once
// A canonical form of XML for the tests that check what a save changed: attributes (namespace
// declarations among them) sorted by name, start and end tags always written, text escaped one way,
// no declaration. Two elements that say the same thing in different spellings of the syntax get the
// same form; any difference in names, values, text or order of children shows.
#include <string>
#include <string_view>
#include <vector>

#include "xml/node.h"

namespace oru::docxdoc::test {

std::string canonical(const xml::Node& node);

// The canonical forms of the element children of the root's descendant at `path` (element names
// from the root down, the root's own name first), for example {"w:document", "w:body"}; and the
// canonical form of everything else of the text: the root with that element emptied.
struct Split {
    std::vector<std::string> children;
    std::string rest;
};
Split canonicalSplit(std::string_view text, const std::vector<std::string>& path);

// How many entries of `before` are not found, in order, in `after` (a longest common subsequence).
std::size_t notKept(const std::vector<std::string>& before, const std::vector<std::string>& after);

}  // namespace oru::docxdoc::test
