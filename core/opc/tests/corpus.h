#pragma once
// The shared corpus, found through ORU_CORPUS_DIR, and the archive comparison of the round-trip
// tests.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "opc/package.h"
#include "xml/compare.h"
#include "xml/serializer.h"
#include "zip/zip.h"

namespace oru::opc::testing {

inline std::optional<std::filesystem::path> corpusDir() {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !*dir || !std::filesystem::is_directory(dir)) return std::nullopt;
    return std::filesystem::path(dir);
}

// The files of one corpus folder with the extension, sorted; none when there is no corpus.
inline std::vector<std::filesystem::path> corpusFiles(const std::string& folder, const std::string& ext) {
    std::vector<std::filesystem::path> out;
    auto dir = corpusDir();
    if (!dir || !std::filesystem::is_directory(*dir / folder)) return out;
    for (const auto& e : std::filesystem::directory_iterator(*dir / folder))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

inline Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool isXmlName(std::string_view name) {
    std::string ext = partExt(name);
    return ext == "xml" || ext == "rels" || ext == "vml";
}

// The content types laid out as the writer lays them out: every Default, then every Override,
// each kind in its own order (other children after them, so that losing one shows).
inline std::string regroupedContentTypes(std::string_view text) {
    xml::Document doc = xml::parse(text);
    const xml::Node& root = doc.root();
    std::vector<xml::Node> kids;
    for (const xml::Node& c : root.children())
        if (c.name() == "Default") kids.push_back(c);
    for (const xml::Node& c : root.children())
        if (c.name() == "Override") kids.push_back(c);
    for (const xml::Node& c : root.children())
        if (c.name() != "Default" && c.name() != "Override") kids.push_back(c);
    return xml::serialize(doc.el(root.name(), root.attrs(), kids));
}

// Nothing when two archives hold the same entries (folders aside): XML entries equal as trees,
// others byte for byte; else the first difference. The package writer regenerates the content
// types and relationship parts it cannot put back as read, normalising the whitespace between
// their elements, the order of their attributes and (content types) putting the Defaults before
// the Overrides, so both sides are compared in that layout; every other entry must come back as
// it was.
inline std::optional<std::string> compareArchives(ByteView before, ByteView after) {
    zip::Unzipped a = zip::unzipSync(before), b = zip::unzipSync(after);
    std::map<std::string, const Bytes*> as, bs;
    for (const auto& [n, d] : a.entries())
        if (n.empty() || n.back() != '/') as[n] = &d;
    for (const auto& [n, d] : b.entries())
        if (n.empty() || n.back() != '/') bs[n] = &d;
    for (const auto& [n, d] : as)
        if (!bs.count(n)) return "entry " + n + " is missing after the round trip";
    for (const auto& [n, d] : bs)
        if (!as.count(n)) return "entry " + n + " appeared in the round trip";
    for (const auto& [n, d] : as) {
        const Bytes& x = *d;
        const Bytes& y = *bs[n];
        const bool regenerated = n == "[Content_Types].xml" || isRelsPath(n);
        if (!regenerated && x == y) continue;
        if (!isXmlName(n)) return "entry " + n + " changed";
        xml::CompareOptions options;
        options.ignoreWhitespaceText = regenerated;
        options.ignoreAttributeOrder = regenerated;
        xml::ParseOptions parse;
        parse.max_depth = 0;
        std::string original = bytesToString(x);
        std::string written = bytesToString(y);
        if (n == "[Content_Types].xml") original = regroupedContentTypes(original), written = regroupedContentTypes(written);
        if (auto diff = xml::compareXml(original, written, options, parse)) return n + ": " + *diff;
    }
    return std::nullopt;
}

}  // namespace oru::opc::testing
