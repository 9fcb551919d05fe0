// Bytes to a writer document through the ODT adapter. Input that starts with "PK" is the package
// itself; any other input is content.xml, then (after two zero bytes) styles.xml, put into a valid
// package so that mutations reach the conversion. Opening may fail only with the package and ODT
// read errors; a document that opens must be one the model accepts (the constructor validated it)
// with an origin that knows every block.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "model/query.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "zip/zip.h"

namespace {

oru::Bytes wrap(std::string_view input) {
    using namespace oru;
    std::string_view content = input, styles;
    if (auto cut = input.find(std::string_view("\0\0", 2)); cut != std::string_view::npos) {
        content = input.substr(0, cut);
        styles = input.substr(cut + 2);
    }
    zip::EntryOptions stored;
    stored.level = 0;
    stored.mtime = 315532800 + 86400 * 365;
    zip::FileMap files{
        zip::FileEntry::file("mimetype", to_bytes("application/vnd.oasis.opendocument.text"), stored),
        zip::FileEntry::file("content.xml", to_bytes(content), stored),
        zip::FileEntry::file("META-INF/manifest.xml",
                             to_bytes("<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                                      "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
                                      "vnd.oasis.opendocument.text\"/></manifest:manifest>"),
                             stored),
    };
    if (!styles.empty()) files.push_back(zip::FileEntry::file("styles.xml", to_bytes(styles), stored));
    return zip::zipSync(files, stored);
}

bool readError(const std::string& code) { return code.rfind("odf/", 0) == 0 || code.rfind("odt/", 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    Bytes pkg = in.substr(0, 2) == "PK" ? Bytes(data, data + size) : wrap(in);
    odtdoc::OpenResult r;
    try {
        r = odtdoc::open(pkg);
    } catch (const Error& e) {
        if (!readError(e.code())) std::abort();  // the conversion built a document the model refuses
        return 0;
    }
    if (!r.doc || !r.origin) std::abort();
    for (const auto& path : model::story_paths(*r.doc)) {
        auto blocks = model::story_blocks(*r.doc, path);
        if (!blocks || !r.origin->stories.count(path)) std::abort();
        for (const auto& b : *blocks)
            if (!r.origin->nodes.count(b->id)) std::abort();
    }
    return 0;
}
