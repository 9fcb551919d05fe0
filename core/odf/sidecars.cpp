#include "odf/sidecars.h"

#include "odf/root_attrs.h"

namespace oru::odf {

namespace {

Version sourceVersion(const Package& source, std::string_view part) {
    for (const auto& a : sourceRootAttrs(source, part))
        if (a.name == "office:version") return a.value;
    return std::nullopt;
}

}  // namespace

Sidecars readSidecars(const Package& package) {
    Sidecars s;
    if (auto t = package::getPartText(package, "meta.xml")) s.meta = meta::parse(*t);
    if (auto t = package::getPartText(package, "settings.xml")) s.settings = settings::parse(*t);
    if (auto t = package::getPartText(package, "styles.xml")) s.styles = styles::parse(*t);
    return s;
}

void writeSidecars(Package& out, const Package* source, const Sidecars& given, const Sidecars& sourceRecords,
                   const KeptVersions& versions, std::size_t* forbidden) {
    auto options = [&](std::string_view part, bool counted) {
        SerializeOptions o;
        o.version = versions.of(part);
        if (source) o.namespaces = sourceNamespaces(*source, part);
        if (counted) o.forbidden = forbidden;
        return o;
    };
    // meta.xml is always brought up to date, but not added to a package that had none unless the
    // caller gives its record.
    Meta m;
    if (given.meta) {
        m = *given.meta;
        if (!m.generator) m.generator = std::string(GENERATOR);
    } else {
        m = sourceRecords.meta ? *sourceRecords.meta : meta::empty();
        m.generator = std::string(GENERATOR);
    }
    if (given.meta || !source || source->parts.contains("meta.xml"))
        package::setPart(out, "meta.xml", encodeText(meta::serialize(m, options("meta.xml", true))), CT::XML);
    // Settings and styles: a record the writer did not change goes back as the source's bytes; a
    // part the source lacked is written only when the caller gives its record (a document from no
    // package gets every part).
    auto put = [&](std::string_view part, const auto* record, const auto* sourceRecord, auto serialize, auto empty) {
        const Bytes* asRead = source ? source->parts.find(part) : nullptr;
        if (asRead && sourceRecord && sourceVersion(*source, part) == versions.of(part) &&
            (!record || serialize(*record, options(part, false)) == serialize(*sourceRecord, options(part, false)))) {
            package::setPart(out, part, *asRead, CT::XML);
            return;
        }
        if (source && !record && !asRead) return;
        std::string text = record ? serialize(*record, options(part, true))
                         : sourceRecord ? serialize(*sourceRecord, options(part, true))
                                        : serialize(empty(), options(part, true));
        package::setPart(out, part, encodeText(text), CT::XML);
    };
    put("settings.xml", given.settings ? &*given.settings : nullptr, sourceRecords.settings ? &*sourceRecords.settings : nullptr,
        [](const Settings& r, const SerializeOptions& o) { return settings::serialize(r, o); }, [] { return Settings{}; });
    put("styles.xml", given.styles ? &*given.styles : nullptr, sourceRecords.styles ? &*sourceRecords.styles : nullptr,
        [](const Styles& r, const SerializeOptions& o) { return styles::serialize(r, o); }, [] { return Styles{}; });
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
    out.manifestAsRead = source.manifestAsRead;
}

}  // namespace oru::odf
