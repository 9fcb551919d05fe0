// Restoring untouched parts: the written package is read back, and each part written from a
// record equal to the one read, still under its own name with the same media type and with every
// relationship of its source still there, goes back byte for byte. The records decide rather than
// the bytes: writing a record renders it in the writer's own form, which a source rarely has.
#include "docxdoc/restore.h"

#include <algorithm>

#include "opc/package.h"

namespace oru::docxdoc {

namespace {

template <typename T>
void side(std::vector<std::string>& out, const SaveState& st, const char* name, const std::optional<T>& now,
          const std::optional<T>& read, const std::string& part) {
    if (!part.empty() && !st.changedParts.count(name) && now && read && *now == *read) out.push_back(part);
}

void stories(std::vector<std::string>& out, const docx::Ordered<docx::HeaderFooter>& now,
             const docx::Ordered<docx::HeaderFooter>& read) {
    for (const auto& [key, h] : now.entries)
        if (const docx::HeaderFooter* was = read.find(key); was && !was->partName.empty() && *was == h)
            out.push_back(was->partName);
}

}  // namespace

std::vector<std::string> untouchedParts(const SaveState& st, const docx::DocumentTree& tree, const docx::WriteOptions& wo) {
    const docx::ReadResult& read = st.read;
    std::vector<std::string> out;
    if (tree == read.document) out.push_back(read.documentPart);
    stories(out, wo.headers, read.headers);
    stories(out, wo.footers, read.footers);
    side(out, st, "styles", wo.styles, read.styles, read.stylesPart);
    side(out, st, "settings", wo.settings, read.settings, read.settingsPart);
    side(out, st, "numbering", wo.numbering, read.numbering, read.numberingPart);
    side(out, st, "footnotes", wo.footnotes, read.footnotes, read.footnotesPart);
    side(out, st, "endnotes", wo.endnotes, read.endnotes, read.endnotesPart);
    side(out, st, "comments", wo.comments, read.comments, read.commentsPart);
    return out;
}

Bytes restoreParts(const opc::Package& source, Bytes written, const std::vector<std::string>& untouched) {
    opc::Limits off{0, 0, 0, 0};
    opc::Package now = opc::read(written, off);
    bool replaced = false;
    for (const std::string& name : untouched) {
        opc::PartData bytes = source.partData(name);
        opc::PartData have = now.partData(name);
        if (!bytes || !have || *have == *bytes) continue;
        if (source.contentTypeOf(name) != now.contentTypeOf(name)) continue;
        // The source bytes name relationships by id: each must still lead where it led.
        const opc::Relationships& rels = now.relsOf(name);
        bool kept = std::all_of(source.relsOf(name).begin(), source.relsOf(name).end(), [&](const opc::Relationship& r) {
            return std::any_of(rels.begin(), rels.end(), [&](const opc::Relationship& x) {
                return x.Id == r.Id && x.Type == r.Type && x.Target == r.Target && x.TargetMode == r.TargetMode;
            });
        });
        if (!kept) continue;
        now.parts.set(name, bytes);
        replaced = true;
    }
    if (!replaced) return written;
    return opc::write(now);
}

}  // namespace oru::docxdoc
