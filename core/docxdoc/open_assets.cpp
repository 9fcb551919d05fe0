// Picture bytes to assets: one key per distinct byte array, the type sniffed from the bytes, an
// SVG keyed by its own bytes with its PNG fallback beside it.
#include "docx/reader.h"
#include "docxdoc/open_internal.h"

namespace oru::docxdoc::detail {

namespace {

bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool looks_svg(const Bytes& d) {
    std::size_t i = 0;
    // A UTF-8 byte order mark and leading whitespace are skipped. The data must then start with
    // '<' and contain "<svg" within the next 4096 bytes, so an XML declaration or comment before
    // the root still passes.
    if (d.size() >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) i = 3;
    while (i < d.size() && is_space(d[i])) ++i;
    if (i >= d.size() || d[i] != '<') return false;
    std::string_view head(reinterpret_cast<const char*>(d.data()) + i, std::min<std::size_t>(d.size() - i, 4096));
    return head.find("<svg") != std::string_view::npos;
}

// The accepted picture types; "" for any other.
std::string picture_type(const Bytes& d) {
    std::string t = docx::sniffImageType(d);
    // The SVG check runs only when sniffing finds none of these raster types.
    if (t == "image/png" || t == "image/jpeg" || t == "image/gif" || t == "image/webp" || t == "image/bmp") return t;
    if (looks_svg(d)) return "image/svg+xml";
    return {};
}

}  // namespace

std::string Shared::assetFor(const Bytes& data, const Bytes* pngFallback) {
    // A linear scan compares the size first and then the bytes, so identical pictures share one
    // key. New keys count up as "m1", "m2" and so on.
    for (const auto& [bytes, key] : assetKeys)
        if (bytes->size() == data.size() && *bytes == data) return key;
    std::string key = "m" + std::to_string(++assetCount);
    auto owned = std::make_shared<const Bytes>(data);
    assetKeys.emplace_back(owned.get(), key);
    std::string type = picture_type(data);
    if (!type.empty()) {
        auto asset = std::make_shared<model::Asset>();
        asset->bytes = owned;
        asset->type = type;
        // A fallback is attached only to an SVG, and only when its bytes sniff as PNG. The
        // fallback gets no key of its own and is not deduplicated.
        if (type == "image/svg+xml" && pngFallback && picture_type(*pngFallback) == "image/png") {
            auto fb = std::make_shared<model::Asset>();
            fb->bytes = std::make_shared<const Bytes>(*pngFallback);
            fb->type = "image/png";
            asset->fallback = fb;
        }
        assets.emplace_back(key, asset);
    } else {
        // Bytes of an unaccepted type still get a key but no asset. keptBytes keeps them alive
        // because assetKeys holds only a raw pointer to them.
        keptBytes.push_back(owned);
    }
    return key;
}

std::string Shared::assetFor(const docx::ImageRef& image) {
    if (image.svg) return assetFor(image.svg->data, &image.data);
    return assetFor(image.data, nullptr);
}

}  // namespace oru::docxdoc::detail
