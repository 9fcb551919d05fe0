// Restoring untouched parts: the written package is read back, and each side part this save did
// not change, whose media type is the same and whose source relationships all still exist, goes
// back byte for byte with its relationships.
#include "docxdoc/restore.h"

#include <algorithm>

#include "opc/package.h"

namespace oru::docxdoc {

namespace {

// The part a main document relates with a type ending in "/" + suffix, or "".
std::string related(const opc::Package& pkg, const std::string& main, const std::string& suffix) {
    std::string end = "/" + suffix;
    for (const auto& r : pkg.relsOf(main)) {
        if (r.external() || r.Type.size() < end.size() || r.Type.compare(r.Type.size() - end.size(), end.size(), end) != 0)
            continue;
        return opc::resolveTarget(main, r.Target);
    }
    return {};
}

}  // namespace

Bytes restoreParts(const SaveState& st, Bytes written) {
    const opc::Package& source = st.read.package;
    opc::Limits off{0, 0, 0, 0};
    opc::Package now = opc::read(written, off);
    std::string newMain = opc::officeDocumentPart(now);
    bool replaced = false;
    for (const char* suffix : {"styles", "settings", "numbering", "footnotes", "endnotes", "comments"}) {
        // Changed parts stay as written (the styles patcher is not needed: styles are never changed here).
        if (st.changedParts.count(suffix)) continue;
        std::string from = related(source, st.read.documentPart, suffix);
        std::string to = related(now, newMain, suffix);
        if (from.empty() || to.empty() || !source.hasPart(from) || !now.hasPart(to)) continue;
        if (source.contentTypeOf(from) != now.contentTypeOf(to)) continue;
        const opc::Relationships& have = now.relsOf(to);
        bool kept = true;
        for (const auto& r : source.relsOf(from)) {
            if (r.external()) continue;
            kept = kept && std::any_of(have.begin(), have.end(), [&](const opc::Relationship& x) {
                       return x.Id == r.Id && x.Type == r.Type && x.Target == r.Target && x.TargetMode == r.TargetMode;
                   });
        }
        if (!kept) continue;
        opc::PartData bytes = source.partData(from);
        if (now.partData(to) && bytes && *now.partData(to) == *bytes && have == source.relsOf(from)) continue;
        now.parts.set(to, bytes);
        if (source.relsOf(from).empty()) now.rels.erase(to);
        else now.rels.set(to, source.relsOf(from));
        replaced = true;
    }
    if (!replaced) return written;
    return opc::write(now);
}

}  // namespace oru::docxdoc
