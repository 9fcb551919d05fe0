/*
 * Chooses the office:version that each regenerated part is written with, and stamps the manifest's
 * version. keptVersion either gives ODF_VERSION to all five slots or reads each part's root
 * attribute from the source, and a part absent from the source follows content.xml; of then maps a
 * part path to its slot.
 */
#include "odf/version.h"

#include <cstdlib>

#include "odf/root_attrs.h"

namespace oru::odf {

const Version& KeptVersions::of(std::string_view part) const {
    if (part == "styles.xml") return styles;
    if (part == "meta.xml") return meta;
    if (part == "settings.xml") return settings;
    if (part == "META-INF/manifest.xml") return manifest;
    // Any other path, content.xml among them, gets the content slot.
    return content;
}

namespace {

Version rootVersion(const Package& source, std::string_view part) {
    for (const auto& a : sourceRootAttrs(source, part))
        if (a.name == "office:version") return a.value;
    return std::nullopt;
}

}  // namespace

KeptVersions keptVersion(const Package* source, bool keepVersion) {
    const std::string v(ODF_VERSION);
    if (!keepVersion || !source) return {v, v, v, v, v};
    KeptVersions k;
    Version content = rootVersion(*source, "content.xml");
    k.content = content;
    auto partVersion = [&](std::string_view part) -> Version {
        return source->parts.contains(part) ? rootVersion(*source, part) : content;
    };
    k.styles = partVersion("styles.xml");
    k.meta = partVersion("meta.xml");
    k.settings = partVersion("settings.xml");
    if (content) {
        // Manifest versions exist from ODF 1.2 on.
        double n = std::strtod(content->c_str(), nullptr);
        // strtod reads the leading number: "1.3" gives 1.3, so the manifest keeps content's
        // version, while "1.1" gives 1.1, so the manifest gets none.
        k.manifest = n >= 1.2 ? content : std::nullopt;
    } else {
        k.manifest = source->manifest.version ? source->manifest.version : Version(v);
    }
    return k;
}

void applyManifestVersion(Package& package, const Version& version) {
    package.manifest.version = version;
    for (auto& e : package.manifest.entries)
        if (e.fullPath == "/") e.version = version;
}

}  // namespace oru::odf
