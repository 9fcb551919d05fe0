#pragma once
// An OpenDocument package: a ZIP archive with a `mimetype` entry (first and stored when written),
// META-INF/manifest.xml, and the other parts as bytes. Reading checks the limits from the archive
// directory before any entry is inflated, so a hostile archive is refused without expanding it.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "odf/manifest.h"

namespace oru::odf {

inline constexpr std::string_view MIMETYPE_PATH = "mimetype";
inline constexpr std::string_view MANIFEST_PATH = "META-INF/manifest.xml";

// Part path -> bytes, in insertion order.
class PartMap {
public:
    const Bytes* find(std::string_view path) const;
    void set(std::string path, Bytes bytes);
    bool contains(std::string_view path) const { return find(path) != nullptr; }
    const std::vector<std::pair<std::string, Bytes>>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, Bytes>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

struct Package {
    std::string mimetype;
    Manifest manifest;
    PartMap parts;  // never holds the mimetype, the manifest or directory entries
    // The manifest's bytes as read (empty for a new package): written again as they are while the
    // manifest lists the same paths, whatever order or spelling a new serialization would give.
    Bytes manifestAsRead;
};

// Each limit: a finite number >= 0, where 0 switches it off.
struct Limits {
    double maxParts = 4096;                // entries in the archive
    double maxUncompressed = 268435456.0;  // sum of the declared uncompressed sizes (256 MiB)
    double maxRatio = 200;                 // declared uncompressed / compressed size, per entry
    // maxRatio applies only to entries declaring more than this (64 MiB). Repetitive text deflates
    // far beyond 200:1 (our own writers' output of a few thousand equal lines does), and an entry
    // below this size costs little memory; maxUncompressed bounds what all entries add up to. Above
    // it, a small archive declaring a large share of that total is still refused on the ratio.
    double ratioFloor = 67108864.0;
};
inline const Limits DEFAULT_LIMITS{};

struct WriteOptions {
    // Modification time of every entry; default 1 January 1980 00:00:00 local time.
    std::optional<std::time_t> mtime;
};

namespace package {

// A package whose manifest gives content.xml encryption data (protected by a password) is a
// ParseError "odf/parse-error/encrypted".
// Limits: "odf/parse-error/zip-bomb"; two entries of one name: "odf/parse-error/pkg"; a broken or
// ambiguous archive (overlapping entries, local headers that disagree): "odf/parse-error/pkg" with
// the ZIP layer's message as cause.
Package read(ByteView bytes, const Limits& limits = DEFAULT_LIMITS);
Bytes write(const Package& package, const WriteOptions& options = {});
// A package whose manifest holds only the root entry.
Package empty(std::string_view mimetype);
// Puts the bytes and sets the manifest entry (media type default "application/octet-stream").
void setPart(Package& package, std::string_view path, Bytes bytes, std::string_view mediaType = {});
const Bytes* getPart(const Package& package, std::string_view path);
std::optional<std::string> getPartText(const Package& package, std::string_view path);

}  // namespace package
}  // namespace oru::odf
