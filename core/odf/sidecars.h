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

// Writes meta.xml, settings.xml and styles.xml into out from the given records, else the source's
// (`sourceRecords`: the records as read from `source`), else empty ones; meta.xml always names GENERATOR unless the caller's own meta names another.
// Each part keeps the namespaces of its source part and takes its kept version. Settings and
// styles that come to what the source part said are its bytes as read, and a part the source
// package lacked is not added unless its record is given. `forbidden` counts the characters XML
// forbids that the written parts left out.
void writeSidecars(Package& out, const Package* source, const Sidecars& given, const Sidecars& sourceRecords,
                   const KeptVersions& versions, std::size_t* forbidden = nullptr);

// Copies every source part that is not regenerated and that out does not hold yet, with the media
// type the source manifest gave it, and sets the source's directory entries again. The source
// manifest's bytes go along: written again while no entry is added or removed.
void carryParts(Package& out, const Package& source);

}  // namespace oru::odf
