#pragma once
// The rule that keeps the source's ODF version: without keepVersion every part says "1.4"; with
// it, each regenerated part keeps the office:version of its own source root and the manifest
// follows content.xml.
#include <optional>
#include <string>
#include <string_view>

#include "odf/package.h"

namespace oru::odf {

// A version to write; nothing means no version attribute at all.
using Version = std::optional<std::string>;

struct KeptVersions {
    Version content, styles, meta, settings, manifest;
    const Version& of(std::string_view part) const;
};

// The versions to write for a document read from source (nullptr when it came from no package).
KeptVersions keptVersion(const Package* source, bool keepVersion);
// Writes the version into the manifest and into its "/" entry.
void applyManifestVersion(Package& package, const Version& version);

}  // namespace oru::odf
