#include "session/sniff.h"

#include <algorithm>
#include <string_view>

namespace oru::session {

namespace {

bool starts_with(ByteView bytes, std::initializer_list<std::uint8_t> sig) {
    return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
}

// The first local header names "mimetype" and its data begins with the OpenDocument text type.
bool is_odt(ByteView bytes) {
    constexpr std::string_view kName = "mimetype";
    constexpr std::string_view kType = "application/vnd.oasis.opendocument.text";
    if (bytes.size() < 30) return false;
    std::size_t name_length = bytes[26] | (std::size_t(bytes[27]) << 8);
    std::size_t extra_length = bytes[28] | (std::size_t(bytes[29]) << 8);
    if (name_length != kName.size() || bytes.size() < 30 + name_length) return false;
    if (as_chars(bytes.subspan(30, name_length)) != kName) return false;
    std::size_t data = 30 + name_length + extra_length;
    return bytes.size() >= data + kType.size() && as_chars(bytes.subspan(data, kType.size())) == kType;
}

bool holds_word_document(ByteView bytes) {
    constexpr std::string_view kPart = "word/document.xml";
    return as_chars(bytes).find(kPart) != std::string_view::npos;
}

}  // namespace

Sniffed sniff(ByteView bytes) {
    if (bytes.size() > kMaxFileBytes) return {std::nullopt, Reason::size};
    if (bytes.empty()) return {std::nullopt, Reason::empty};
    if (starts_with(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) return {std::nullopt, Reason::legacy};
    if (starts_with(bytes, {0x7B, 0x5C, 0x72, 0x74, 0x66})) return {std::nullopt, Reason::rtf};
    if (!starts_with(bytes, {0x50, 0x4B, 0x03, 0x04})) return {std::nullopt, Reason::unknown};
    if (is_odt(bytes)) return {Format::odt, Reason::unknown};
    if (holds_word_document(bytes)) return {Format::docx, Reason::unknown};
    return {std::nullopt, Reason::package};
}

}  // namespace oru::session
