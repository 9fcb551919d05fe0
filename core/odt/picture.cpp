/*
 * Sniffs the kind of picture bytes by testing them against fixed leading signatures in a set
 * order, then by a text search for an SVG tag near the start. The two public functions each run
 * the same sniff and return one of its two halves.
 */
#include "odt/picture.h"

#include <cstring>

namespace oru::odt {

namespace {

struct Kind {
    const char* type;
    const char* ext;
};

// The checks run in order and the first match wins. A signature longer than the input never
// matches, so empty or truncated bytes fall through to the octet-stream result.
Kind sniff(ByteView b) {
    auto starts = [&](std::initializer_list<int> sig, std::size_t at = 0) {
        if (b.size() < at + sig.size()) return false;
        std::size_t i = at;
        for (int s : sig)
            if (b[i++] != s) return false;
        return true;
    };
    if (starts({0x89, 0x50, 0x4E, 0x47})) return {"image/png", "png"};
    if (starts({0xFF, 0xD8, 0xFF})) return {"image/jpeg", "jpg"};
    if (starts({0x47, 0x49, 0x46, 0x38})) return {"image/gif", "gif"};
    if (starts({0x42, 0x4D})) return {"image/bmp", "bmp"};
    // This kind needs two matches, one at the start and one at offset 8, so the input must hold at
    // least 12 bytes.
    if (starts({0x52, 0x49, 0x46, 0x46}) && starts({0x57, 0x45, 0x42, 0x50}, 8)) return {"image/webp", "webp"};
    if (starts({0x49, 0x49, 0x2A, 0x00}) || starts({0x4D, 0x4D, 0x00, 0x2A})) return {"image/tiff", "tif"};
    // Only the first 1024 bytes, or fewer, are searched as text, so an SVG tag further in is not
    // found.
    std::string_view head = as_chars(b.subspan(0, std::min<std::size_t>(b.size(), 1024)));
    if (head.find("<svg") != std::string_view::npos) return {"image/svg+xml", "svg"};
    return {"application/octet-stream", "bin"};
}

}  // namespace

std::string pictureMediaType(ByteView bytes) { return sniff(bytes).type; }
std::string pictureExtension(ByteView bytes) { return sniff(bytes).ext; }

}  // namespace oru::odt
