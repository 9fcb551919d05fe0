#include "session/sniff.h"

#include <algorithm>
#include <string_view>

#include "session/compound_file.h"

namespace oru::session {

namespace {

constexpr std::string_view kOdtType = "application/vnd.oasis.opendocument.text";
constexpr std::string_view kOdtTemplateType = "application/vnd.oasis.opendocument.text-template";

bool starts_with(ByteView bytes, std::initializer_list<std::uint8_t> sig) {
    return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
}

std::uint32_t u16(ByteView b, std::size_t at) { return b[at] | (std::uint32_t{b[at + 1]} << 8); }

enum class OdfText { none, document, template_, other };

// The first local header names "mimetype" and its data begins with the OpenDocument text type.
// When the entry is stored with its size in the header, the whole type decides: the text type is
// a document, "-template" a template, any other "-..." another kind of text package.
OdfText odf_text_kind(ByteView bytes) {
    constexpr std::string_view kName = "mimetype";
    if (bytes.size() < 30) return OdfText::none;
    std::size_t name_length = u16(bytes, 26);
    std::size_t extra_length = u16(bytes, 28);
    if (name_length != kName.size() || bytes.size() < 30 + name_length) return OdfText::none;
    if (as_chars(bytes.subspan(30, name_length)) != kName) return OdfText::none;
    std::size_t data = 30 + name_length + extra_length;
    if (bytes.size() < data + kOdtType.size() || as_chars(bytes.subspan(data, kOdtType.size())) != kOdtType)
        return OdfText::none;
    std::size_t stored_size = u16(bytes, 18) | (u16(bytes, 20) << 16);
    bool stored = u16(bytes, 8) == 0 && stored_size > 0 && bytes.size() >= data + stored_size;
    if (!stored) return OdfText::document;
    std::string_view type = as_chars(bytes.subspan(data, stored_size));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\n' || type.back() == '\r' || type.back() == '\t'))
        type.remove_suffix(1);
    if (type == kOdtType) return OdfText::document;
    if (type == kOdtTemplateType) return OdfText::template_;
    return type.size() > kOdtType.size() && type[kOdtType.size()] == '-' ? OdfText::other : OdfText::document;
}

bool holds_word_document(ByteView bytes) {
    constexpr std::string_view kPart = "word/document.xml";
    return as_chars(bytes).find(kPart) != std::string_view::npos;
}

}  // namespace

Sniffed sniff(ByteView bytes) {
    if (bytes.size() > kMaxFileBytes) return {std::nullopt, Reason::size};
    if (bytes.empty()) return {std::nullopt, Reason::empty};
    if (starts_with(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) {
        // A Word document protected by a password is its package encrypted inside a compound
        // file, described by an "EncryptionInfo" stream; an old .doc has none.
        if (compound_file_has_stream(bytes, u"EncryptionInfo")) return {std::nullopt, Reason::encrypted};
        return {std::nullopt, Reason::legacy};
    }
    if (starts_with(bytes, {0x7B, 0x5C, 0x72, 0x74, 0x66})) return {std::nullopt, Reason::rtf};
    if (!starts_with(bytes, {0x50, 0x4B, 0x03, 0x04})) return {std::nullopt, Reason::unknown};
    switch (odf_text_kind(bytes)) {
    case OdfText::document: return {Format::odt, Reason::unknown};
    case OdfText::template_: return {std::nullopt, Reason::odt_template};
    case OdfText::other: return {std::nullopt, Reason::package};
    case OdfText::none: break;
    }
    if (holds_word_document(bytes)) return {Format::docx, Reason::unknown};
    return {std::nullopt, Reason::package};
}

}  // namespace oru::session
