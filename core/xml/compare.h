#pragma once
// Compares two XML trees the way round-trip tests need: same elements (qualified names as
// written), same attributes with the same values, same text in the same order. Adjacent text
// records count as one text (a CDATA section and the text beside it read back as one), so only what
// the document says is compared, not how it was split. The answer is nothing when the trees are
// equal, else one line describing the first difference with its path, for example
//   /w:document/w:body/w:p[3]/@w:rsidR: 'x' vs 'y'
// where [n] counts from 1 among the siblings of the same name.
#include <optional>
#include <string>
#include <string_view>

#include "xml/node.h"
#include "xml/parser.h"

namespace oru::xml {

struct CompareOptions {
    // Drop texts made only of spaces, tabs, carriage returns and line feeds before comparing (for
    // writers that normalise the whitespace between elements).
    bool ignoreWhitespaceText = false;
    // Compare attributes as a set rather than a sequence.
    bool ignoreAttributeOrder = false;
};

std::optional<std::string> compareTrees(const Node& a, const Node& b, const CompareOptions& options = {});

// Parses both texts (with the parser's limits) and compares their roots. A text that does not parse
// is reported as a difference naming which side failed and why.
std::optional<std::string> compareXml(std::string_view a, std::string_view b, const CompareOptions& options = {},
                                      const ParseOptions& parse = {});

}  // namespace oru::xml
