// Archive bytes to a package, within the limits that stop hostile archives. The entry limits run
// in the ZIP reader's filter, from the central directory, before an entry's data is inflated; the
// nesting check runs on the raw text of every XML part before any parser builds a tree from it.
#include <string>
#include <unordered_map>

#include "opc/package.h"
#include "opc/source_bytes.h"
#include "opc/source_forms.h"
#include "zip/zip.h"

namespace oru::opc {

namespace {

bool endsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    s = s.substr(s.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

bool isXmlEntry(std::string_view name) {
    return endsWithNoCase(name, ".xml") || endsWithNoCase(name, ".rels") || endsWithNoCase(name, ".vml");
}

// Part names are equal when they are equal as case-insensitive ASCII strings.
std::string foldedName(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Checks each entry against the limits as the ZIP reader meets it in the directory, and refuses a
// second entry for a part name already seen: which one a reader takes would decide the content.
struct EntryLimits {
    const Limits& limits;
    std::uint64_t count = 0;
    std::uint64_t total = 0;
    std::unordered_map<std::string, std::string> seen;  // folded name -> the entry's name

    bool operator()(const zip::EntryInfo& e) {
        ++count;
        if (limits.maxParts && count > limits.maxParts)
            throw ParseError("opc/zip-bomb", "OPC: too many parts in archive",
                             {{"limit", "maxParts"}, {"max", limits.maxParts}});
        total += e.originalSize;
        if (limits.maxUncompressed && (total > limits.maxUncompressed || total < e.originalSize))
            throw ParseError("opc/zip-bomb", "OPC: uncompressed payload exceeds limit",
                             {{"limit", "maxUncompressed"}, {"max", limits.maxUncompressed}, {"actual", total}});
        if (limits.maxRatio > 0 && e.size > 0 && e.originalSize > limits.ratioFloor) {
            double ratio = static_cast<double>(e.originalSize) / static_cast<double>(e.size);
            if (ratio > limits.maxRatio)
                throw ParseError("opc/zip-bomb", "OPC: per-entry compression ratio exceeds limit",
                                 {{"limit", "maxRatio"}, {"max", limits.maxRatio}, {"name", e.name}, {"ratio", ratio}});
        }
        if (e.name.empty() || e.name.back() != '/') {  // folders are no parts
            auto [it, fresh] = seen.emplace(foldedName(e.name), e.name);
            if (!fresh)
                throw ParseError("opc/duplicate-part", "OPC: entries " + it->second + " and " + e.name + " name the same part",
                                 {{"partName", e.name}, {"other", it->second}});
        }
        return true;
    }
};

zip::Unzipped unzipWithin(ByteView bytes, const Limits& limits) {
    zip::UnzipOptions o;
    o.safe = true;
    o.keepRaw = true;  // unchanged parts are written back from their compressed form
    EntryLimits check{limits};
    o.filter = [&check](const zip::EntryInfo& e) { return check(e); };
    try {
        return zip::unzipSync(bytes, o);
    } catch (const OoxmlError&) {
        throw;
    } catch (const Error& e) {
        throw ParseError("opc/invalid-zip", std::string("OPC: failed to unzip archive: ") + e.what(), {},
                         std::current_exception());
    }
}

ContentTypes readContentTypes(const zip::Unzipped& files, const Limits& limits) {
    static constexpr std::string_view kName = "[Content_Types].xml";
    const Bytes* data = files.find(kName);
    if (!data) throw ParseError("opc/missing-content-types", "OPC: missing [Content_Types].xml", {{"partName", kName}});
    try {
        return contentTypes::parse(bytesToString(*data), limits.maxDepth);
    } catch (const OoxmlError& e) {
        if (e.code() == "opc/content-types-bad-root") throw;
        throw ParseError("opc/invalid-content-types", "OPC: failed to parse [Content_Types].xml", {{"partName", kName}},
                         std::current_exception());
    } catch (const Error&) {
        throw ParseError("opc/invalid-content-types", "OPC: failed to parse [Content_Types].xml", {{"partName", kName}},
                         std::current_exception());
    }
}

Relationships readRels(const std::string& name, const std::string& owner, const Bytes& data, const Limits& limits) {
    try {
        return relationships::parse(bytesToString(data), limits.maxDepth);
    } catch (const OoxmlError& e) {
        if (e.code() == "opc/relationships-bad-root") throw;
        throw ParseError("opc/invalid-rels", "OPC: failed to parse rels", {{"partName", name}, {"owner", owner}},
                         std::current_exception());
    } catch (const Error&) {
        throw ParseError("opc/invalid-rels", "OPC: failed to parse rels", {{"partName", name}, {"owner", owner}},
                         std::current_exception());
    }
}

}  // namespace

Package read(ByteView bytes, const ReadOptions& limits) {
    zip::Unzipped files = unzipWithin(bytes, limits);

    if (limits.maxDepth) {
        for (const auto& [name, data] : files.entries()) {
            if (!isXmlEntry(name) || !nestsDeeperThan(as_chars(data), limits.maxDepth)) continue;
            throw ParseError("opc/xml-too-deep",
                             "OPC: part " + name + " nests elements deeper than " + std::to_string(limits.maxDepth),
                             {{"limit", "maxDepth"}, {"max", limits.maxDepth}, {"partName", name}});
        }
    }

    Package pkg;
    pkg.contentTypes = readContentTypes(files, limits);
    for (const auto& [name, data] : files.entries()) {
        if (name == "[Content_Types].xml" || (!name.empty() && name.back() == '/')) continue;
        if (isRelsPath(name)) {
            std::string owner = ownerPartFromRels(name);
            Relationships list = readRels(name, owner, data, limits);
            pkg.rels.set(std::move(owner), std::move(list));
        } else {
            pkg.parts.set("/" + name, detail::sourcePartData(data, files.raw(name)));
        }
    }
    detail::keepSourceForms(pkg, files);
    return pkg;
}

}  // namespace oru::opc
