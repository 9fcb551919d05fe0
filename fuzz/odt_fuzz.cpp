// An OpenDocument text package through the reader and the writer. Input that starts with "PK" is
// the package itself; any other input is content.xml, then (after two zero bytes) styles.xml, put
// into a valid package so that the mutations reach the tree. Only ODF and codec errors may come
// out of reading; what was written must read again and write again to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "odf/package.h"
#include "odt/odt.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    Bytes pkg = in.substr(0, 2) == "PK" ? Bytes(data, data + size) : wrap(in);
    odt::ReadOptions options = odt::ReadOptions::forAdapter();
    options.maxRepeat = 1000;
    options.limits.maxUncompressed = 1 << 22;
    odt::OdtDocument doc;
    try {
        doc = odt::read(pkg, options);
    } catch (const Error&) {
        return 0;
    }
    (void)odt::toText(doc);
    odt::WriteOptions wo;
    wo.keepVersion = true;
    wo.mtime = 315532800 + 86400 * 365;
    Bytes out;
    try {
        out = odt::write(doc, wo);
    } catch (const Error&) {
        return 0;  // a kept element with an unknown prefix: refused, as it must be
    }
    // What was written reads again and writes back the same.
    Bytes again = odt::write(odt::read(out, options), wo);
    if (again != out) std::abort();
    return 0;
}
