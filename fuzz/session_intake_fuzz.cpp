// What the session reads from outside before any format reader runs: the bytes it sniffs and the
// names it is given or typed. Nothing here may crash, and a cleaned name is always safe to use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/utf.h"
#include "session/file_names.h"
#include "session/sniff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oru::ByteView bytes(data, size);
    oru::session::Sniffed s = oru::session::sniff(bytes);
    if (s.format && size < 4) __builtin_trap();

    std::string_view typed(reinterpret_cast<const char*>(data), size < 1024 ? size : 1024);
    std::string cleaned = oru::session::clean_file_name(typed);
    if (!oru::is_valid_utf8(cleaned) || oru::utf8_to_utf16(cleaned).size() > 255) __builtin_trap();
    for (char c : cleaned)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*\x7f").find(c) != std::string_view::npos)
            __builtin_trap();
    if (!cleaned.empty() && (cleaned.back() == '.' || cleaned.back() == ' ')) __builtin_trap();
    (void)oru::session::proposed_file_name(typed, oru::session::Format::md);
    return 0;
}
