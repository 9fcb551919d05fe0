#pragma once
// The `mimetype` entry of a package: the media type as plain UTF-8 text.
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace oru::odf::mimetype {

// The entry's text, trimmed; an empty result is a ParseError "odf/parse-error/mimetype".
std::string parse(ByteView bytes);
Bytes render(std::string_view text);
// The text, spreadsheet and presentation types.
bool isKnown(std::string_view text);

}  // namespace oru::odf::mimetype
