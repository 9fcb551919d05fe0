#include "odf/sidecars.h"

#include "odf/root_attrs.h"

namespace oru::odf {

Sidecars readSidecars(const Package& package) {
    Sidecars s;
    if (auto t = package::getPartText(package, "meta.xml")) s.meta = meta::parse(*t);
    if (auto t = package::getPartText(package, "settings.xml")) s.settings = settings::parse(*t);
    if (auto t = package::getPartText(package, "styles.xml")) s.styles = styles::parse(*t);
    return s;
}

void writeSidecars(Package& out, const Package* source, const Sidecars& given, const Sidecars& sourceRecords,
                   const KeptVersions& versions) {
    auto options = [&](std::string_view part) {
        SerializeOptions o;
        o.version = versions.of(part);
        if (source) o.namespaces = sourceNamespaces(*source, part);
        return o;
    };
    Meta m;
    if (given.meta) {
        m = *given.meta;
        if (!m.generator) m.generator = std::string(GENERATOR);
    } else {
        m = sourceRecords.meta ? *sourceRecords.meta : meta::empty();
        m.generator = std::string(GENERATOR);
    }
    package::setPart(out, "meta.xml", encodeText(meta::serialize(m, options("meta.xml"))), CT::XML);
    const Settings& st = given.settings ? *given.settings : sourceRecords.settings ? *sourceRecords.settings : Settings{};
    package::setPart(out, "settings.xml", encodeText(settings::serialize(st, options("settings.xml"))), CT::XML);
    const Styles& sy = given.styles ? *given.styles : sourceRecords.styles ? *sourceRecords.styles : Styles{};
    package::setPart(out, "styles.xml", encodeText(styles::serialize(sy, options("styles.xml"))), CT::XML);
}

void carryParts(Package& out, const Package& source) {
    // The source's whole manifest entry goes with a carried part or folder: its version, size and
    // encryption data describe those very bytes.
    auto putEntry = [&](const ManifestEntry& e) {
        for (auto& x : out.manifest.entries)
            if (x.fullPath == e.fullPath) {
                x = e;
                return;
            }
        out.manifest.entries.push_back(e);
    };
    for (const auto& [path, bytes] : source.parts.entries()) {
        if (isRegeneratedPart(path) || path == MIMETYPE_PATH || path == MANIFEST_PATH || out.parts.contains(path)) continue;
        const ManifestEntry* e = source.manifest.find(path);
        package::setPart(out, path, bytes, e && !e->mediaType.empty() ? std::string_view(e->mediaType) : std::string_view());
        if (e) putEntry(*e);
    }
    for (const auto& e : source.manifest.entries)
        if (e.fullPath.size() > 1 && e.fullPath.back() == '/') putEntry(e);
    out.manifest.keep.insert(out.manifest.keep.end(), source.manifest.keep.begin(), source.manifest.keep.end());
}

}  // namespace oru::odf
