#pragma once
// Small packages built in the tests: a minimal word-processing package and helpers to build
// archives entry by entry.
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "opc/package.h"
#include "zip/tests/archive_builder.h"
#include "zip/zip.h"

namespace oru::opc::testing {

inline const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

inline const char* kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

inline const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p></w:body></w:document>";

inline const char* kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
    "Target=\"https://example.org/\" TargetMode=\"External\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/image1.png\"/></Relationships>";

using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries of a small valid package, in archive order.
inline Entries minimalEntries() {
    return {{"[Content_Types].xml", kContentTypes},
            {"_rels/.rels", kRootRels},
            {"word/document.xml", kDocument},
            {"word/_rels/document.xml.rels", kDocumentRels},
            {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}};
}

// The minimal package as hand-built stored entries, so that a test can make one of them lie.
inline std::vector<zip::testing::RawEntry> rawMinimal() {
    std::vector<zip::testing::RawEntry> out;
    for (const auto& [name, data] : minimalEntries()) out.push_back(zip::testing::stored(name, to_bytes(data)));
    return out;
}

// Deflated by default; level 0 stores the entries (deeply nested test parts compress far beyond
// the ratio limit, which would fail first).
inline Bytes zipOf(const Entries& entries, int level = 6) {
    zip::FileMap files;
    for (const auto& [name, data] : entries) files.push_back(zip::FileEntry::file(name, to_bytes(data)));
    zip::EntryOptions o;
    o.level = level;
    o.mtime = 315532800 + 86400;  // a fixed time in 1980
    return zip::zipSync(files, o);
}

inline Entries without(Entries entries, const std::string& name) {
    std::erase_if(entries, [&](const auto& e) { return e.first == name; });
    return entries;
}

inline Entries with(Entries entries, const std::string& name, std::string data) {
    for (auto& e : entries)
        if (e.first == name) {
            e.second = std::move(data);
            return entries;
        }
    entries.emplace_back(name, std::move(data));
    return entries;
}

inline std::string nested(std::size_t depth, const std::string& inner = "") {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += "<e>";
    s += inner;
    for (std::size_t i = 0; i < depth; ++i) s += "</e>";
    return s;
}

}  // namespace oru::opc::testing
