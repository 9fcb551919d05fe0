#pragma once
// Reading and writing the side parts of a package, and carrying over the parts a writer does not
// regenerate.
#include <optional>

#include "odf/package.h"
#include "odf/side_parts.h"
#include "odf/version.h"

namespace oru::odf {

struct Sidecars {
    std::optional<Meta> meta;
    std::optional<Settings> settings;
    std::optional<Styles> styles;
};

// The side parts present in the package.
Sidecars readSidecars(const Package& package);

// Writes meta.xml, settings.xml and styles.xml into out from the given records, else the source's,
// else empty ones; meta.xml always names GENERATOR unless the caller's own meta names another.
// Each part keeps the namespaces of its source part and takes its kept version.
void writeSidecars(Package& out, const Package* source, const Sidecars& given, const Sidecars& sourceRecords,
                   const KeptVersions& versions);

// Copies every source part that is not regenerated and that out does not hold yet, with the media
// type the source manifest gave it, and sets the source's directory entries again.
void carryParts(Package& out, const Package& source);

}  // namespace oru::odf
