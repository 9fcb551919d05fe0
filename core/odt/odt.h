#pragma once
// The ODT facade: an OpenDocument text package to its document tree and back.
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "odt/options.h"
#include "odt/tree.h"

namespace oru::odt {

inline constexpr std::string_view CT_ODT = odf::CT::ODT;

OdtDocument read(ByteView bytes, const ReadOptions& options = {});
// What a write had to leave out.
struct WriteReport {
    std::size_t forbidden = 0;  // characters XML 1.0 forbids, in the parts written anew
};
Bytes write(const OdtDocument& document, const WriteOptions& options = {}, WriteReport* report = nullptr);

// A document with one empty paragraph.
OdtDocument empty();
NodePtr paragraph(std::string_view text, std::optional<std::string> styleName = {});
// One paragraph per line.
OdtDocument fromText(const std::vector<std::string>& lines);
// The text of every paragraph and heading (and of text boxes and kept elements), one entry per
// paragraph, joined by line feeds.
std::string toText(const OdtDocument& document);

}  // namespace oru::odt
