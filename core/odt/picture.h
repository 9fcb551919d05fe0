#pragma once
// The media type and file extension of picture bytes, sniffed from their first bytes.
#include <string>

#include "base/bytes.h"

namespace oru::odt {

std::string pictureMediaType(ByteView bytes);  // "application/octet-stream" when unknown
std::string pictureExtension(ByteView bytes);  // "bin" when unknown

}  // namespace oru::odt
