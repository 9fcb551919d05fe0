#pragma once
// Open Packaging Conventions packages (ECMA-376 Part 2): a ZIP archive of parts, the content types
// of "[Content_Types].xml", and relationship parts linking parts to one another. read() turns
// archive bytes into a Package within limits that stop hostile archives; write() turns a Package
// back into archive bytes, the same bytes every time for the same package.
//
// Everything the Word side shares about packages is reachable from this header: the error family
// (errors.h), content types, relationships, the relationship id allocator, and the tables of
// relationship types, media types and namespaces (ooxml_names.h).
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "base/bytes.h"
#include "opc/content_types.h"
#include "opc/errors.h"
#include "opc/ooxml_names.h"
#include "opc/ordered_map.h"
#include "opc/relationships.h"
#include "opc/rid_allocator.h"

namespace oru::opc {

// A part's bytes, shared between packages that hold the same part (copying a Package copies
// pointers, not contents).
using PartData = std::shared_ptr<const Bytes>;

// A part nobody read while trackUnmodelledParts ran.
struct UnmodelledPart {
    std::string partName;
    std::optional<std::string> contentType;
    friend bool operator==(const UnmodelledPart&, const UnmodelledPart&) = default;
};

// The content types and relationship parts as an archive held them: the records read from them,
// and their bytes. write() puts the bytes back for every record still equal to the one they gave,
// so a package saved without a change to them keeps them as they were, whitespace and order alike.
struct SourceForms {
    std::optional<ContentTypes> contentTypes;
    PartData contentTypesBytes;
    OrderedMap<std::pair<Relationships, PartData>> rels;  // owner -> list read, bytes
};

class Package;
std::vector<UnmodelledPart> trackUnmodelledParts(const Package& pkg, const std::function<void(const Package&)>& work);

class Package {
public:
    ContentTypes contentTypes;
    // Part name ("/word/document.xml") -> bytes. Relationship parts and "[Content_Types].xml" are
    // not parts.
    OrderedMap<PartData> parts;
    // Owner part name -> its relationships; the package's own ("_rels/.rels") under "/".
    OrderedMap<Relationships> rels;

    // The bytes of a part, or nullptr. Readers go through here (or partData) so that
    // trackUnmodelledParts sees what they used; listing names or testing existence does not count.
    const Bytes* part(std::string_view name) const;
    PartData partData(std::string_view name) const;
    bool hasPart(std::string_view name) const { return parts.contains(name); }
    // The owner's relationships; an empty list when it has none.
    const Relationships& relsOf(std::string_view owner) const;
    // The media type of a part: contentTypes::lookup on this package's content types.
    std::optional<std::string> contentTypeOf(std::string_view partName) const {
        return contentTypes::lookup(contentTypes, partName);
    }

    // What the archive this package was read from held (null for a package built in memory).
    // Not part of the package's value: equality ignores it.
    std::shared_ptr<const SourceForms> source;

    // Same content types, parts (names, order and bytes) and relationships.
    friend bool operator==(const Package& a, const Package& b);

private:
    friend std::vector<UnmodelledPart> trackUnmodelledParts(const Package&, const std::function<void(const Package&)>&);
    // Set while trackUnmodelledParts runs its work: the names of the parts read.
    std::shared_ptr<void> readLog_;
};

// The limits of read(); 0 switches a limit off.
struct Limits {
    std::uint64_t maxParts = 8192;              // archive entries, counted in directory order
    std::uint64_t maxUncompressed = 268435456;  // running total of declared uncompressed sizes (256 MiB)
    double maxRatio = 200;                      // declared size / compressed size of one entry (compressed > 0)
    std::uint64_t maxDepth = 1000;              // element nesting of ".xml", ".rels" and ".vml" parts
    // maxRatio applies only to entries declaring more than this (64 MiB). Repetitive text deflates
    // far beyond 200:1 (our own writers' output of a few thousand equal lines does), and an entry
    // below this size costs little memory; maxUncompressed bounds what all entries add up to. Above
    // it, a small archive declaring a large share of that total is still refused on the ratio.
    std::uint64_t ratioFloor = 64u << 20;
};
using ReadOptions = Limits;

Limits defaultLimits();

struct WriteOptions {
    // Modification time of every entry; missing = 1 January 1980 00:00:00 local time, so the same
    // package always gives the same bytes.
    std::optional<std::time_t> mtime;
};

// Archive bytes to a package. Limits: ParseError "opc/zip-bomb" (checked from the archive's
// directory before the entry is inflated), "opc/xml-too-deep"; two entries naming one part, compared
// case-insensitively as part names are: "opc/duplicate-part"; a broken or ambiguous archive
// "opc/invalid-zip" (with the ZIP layer's error as cause); "opc/missing-content-types", "opc/invalid-content-types",
// "opc/content-types-bad-root", "opc/invalid-rels", "opc/relationships-bad-root".
Package read(ByteView bytes, const ReadOptions& options = {});

// A package to archive bytes: "[Content_Types].xml", one relationship part per owner with a
// non-empty list (map order), then the parts (map order), all deflated: at the default level, except
// parts still holding the bytes read() gave them, which keep the deflated data of the archive read.
// A package read from an archive writes its content types and relationship lists that equal those
// read as the bytes read.
// Failures are RenderError "opc/render-content-types", "opc/render-rels" or "opc/zip-failed".
Bytes write(const Package& pkg, const WriteOptions& options = {});

// A new package: defaults "rels" and "xml", no overrides, no parts, an empty list for "/".
Package empty();
// The package with the part stored and, when a media type is given, an override for it.
Package setPart(Package pkg, std::string partName, PartData bytes, std::optional<std::string> mediaType = {});
Package setPart(Package pkg, std::string partName, Bytes bytes, std::optional<std::string> mediaType = {});
// The package with the owner's relationship list replaced.
Package setRels(Package pkg, std::string owner, Relationships list);

// UTF-8 bytes to text: ill-formed sequences become U+FFFD, a leading byte-order mark is dropped.
std::string bytesToString(ByteView bytes);
Bytes stringToBytes(std::string_view text);
inline std::string decodeText(ByteView bytes) { return bytesToString(bytes); }
inline Bytes encodeText(std::string_view text) { return stringToBytes(text); }

// True for "_rels/.rels" and for names ending in ".rels" whose folder ends in "/_rels".
bool isRelsPath(std::string_view entryName);
// The owner of a relationship part: "/" for "_rels/.rels", else "/" + the folder before "/_rels/"
// + "/" + the file name without ".rels" ("word/_rels/document.xml.rels" -> "/word/document.xml").
std::string ownerPartFromRels(std::string_view entryName);

// The media type of a part in the package (contentTypes::lookup).
inline std::optional<std::string> lookupCT(const Package& pkg, std::string_view partName) {
    return pkg.contentTypeOf(partName);
}

// Whether the markup of an XML text nests start tags deeper than the limit, found in one pass
// over the markup only (no tree is built): the check read() runs on every XML part before any
// parser sees it. Self-closing tags do not count; an unterminated construct ends the scan with
// "not too deep".
bool nestsDeeperThan(std::string_view text, std::uint64_t limit);

// Runs work(pkg) while every read of a part through Package::part / partData (on pkg or on copies
// made of it during the work) is recorded, and returns the parts never read, sorted by name,
// with their media types.
std::vector<UnmodelledPart> trackUnmodelledParts(const Package& pkg, const std::function<void(const Package&)>& work);

template <typename T>
struct Tracked {
    T value;
    std::vector<UnmodelledPart> unmodelledParts;
};

// The same, keeping the work's result: { value, unmodelledParts }.
template <typename Work>
    requires(!std::is_void_v<std::invoke_result_t<Work&, const Package&>>)
auto trackUnmodelledParts(const Package& pkg, Work&& work) -> Tracked<std::invoke_result_t<Work&, const Package&>> {
    std::optional<std::invoke_result_t<Work&, const Package&>> value;
    auto unread = trackUnmodelledParts(pkg, std::function<void(const Package&)>([&](const Package& p) { value.emplace(work(p)); }));
    return {std::move(*value), std::move(unread)};
}

// The main document of a word-processing package: the target of the first package relationship
// whose type is the officeDocument type or ends with "/officeDocument" (strict packages), as a part
// name. None: ParseError "docx/missing-officeDocument-rel"; a target that is not a part (one that
// climbs out of the package resolves inside it and is simply not there):
// ParseError "docx/missing-document-part".
std::string officeDocumentPart(const Package& pkg);

}  // namespace oru::opc
