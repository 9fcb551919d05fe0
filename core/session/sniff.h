#pragma once
// Deciding the format of a file from its bytes, never from its name. A ZIP archive whose first
// entry is "mimetype" holding the OpenDocument text type is odt; another ZIP that holds the name
// "word/document.xml" anywhere is docx; everything else is refused with a reason (an ODT template
// and a Word document protected by a password among them).
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "session/format.h"
#include "session/reasons.h"

namespace oru::session {

// Files above 100 MiB are refused before anything else is done with them.
inline constexpr std::uint64_t kMaxFileBytes = 104857600;

struct Sniffed {
    std::optional<Format> format;  // docx or odt
    // When there is no format: size, empty, legacy, encrypted, rtf, unknown, odt_template, package.
    Reason reason = Reason::unknown;
};

Sniffed sniff(ByteView bytes);

}  // namespace oru::session
