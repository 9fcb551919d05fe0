#pragma once
// META-INF/manifest.xml: the list of the package's files with their media types. What the record
// does not model (other attributes, child elements such as encryption data) is kept for writing
// back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "odf/shared.h"

namespace oru::odf {

struct ManifestEntry {
    std::string fullPath;
    std::string mediaType;
    std::optional<std::string> version;
    std::optional<std::string> size;
    Extras extras;
};

struct Manifest {
    std::optional<std::string> version;  // nothing: no manifest:version attribute
    std::vector<ManifestEntry> entries;
    Extras extras;       // other root attributes and child elements
    KeepAlive keep;      // the arenas the kept XML lives in

    const ManifestEntry* find(std::string_view path) const;
};

namespace manifest {

// A ParseError "odf/parse-error/manifest" when the XML is bad or the root is not manifest:manifest.
Manifest parse(std::string_view text);
std::string serialize(const Manifest& manifest);
// Version "1.4" and one entry: "/" with the given media type, version "1.4".
Manifest empty(std::string_view mediaType);
// Replaces the entry of that path (or appends one) with just its path and media type.
void setEntry(Manifest& manifest, std::string_view path, std::string_view mediaType);

}  // namespace manifest
}  // namespace oru::odf
