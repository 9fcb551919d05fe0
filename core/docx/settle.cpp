#include "docx/settle.h"

#include <algorithm>
#include <map>

namespace oru::docx {

namespace {

using opc::Relationship;
using opc::Relationships;

std::string folder_of(std::string_view part) {
    auto s = part.rfind('/');
    return std::string(s == std::string_view::npos ? std::string_view() : part.substr(0, s));
}

// The same link: id, type, mode and what it leads to (a part, or an outside address as written).
bool same_link(const Relationship& written, const std::string& owner, const Relationship& read, const std::string& readOwner) {
    if (written.Id != read.Id || written.Type != read.Type || written.TargetMode != read.TargetMode) return false;
    if (written.external()) return written.Target == read.Target;
    return opc::resolveTarget(owner, written.Target) == opc::resolveTarget(readOwner, read.Target);
}

// The written list with the relationships the source had spelled and placed as the source had
// them: first those of the source in its order, then the new ones in the order written.
Relationships settle_list(const Relationships& written, const std::string& owner, const Relationships& read,
                          const std::string& readOwner) {
    bool sameFolder = folder_of(owner) == folder_of(readOwner);
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < read.size(); ++i) rank.emplace(read[i].Id, i);
    std::vector<std::pair<std::size_t, Relationship>> out;
    out.reserve(written.size());
    for (const Relationship& r : written) {
        auto it = rank.find(r.Id);
        if (it == rank.end()) {
            out.emplace_back(read.size(), r);
            continue;
        }
        const Relationship& was = read[it->second];
        out.emplace_back(it->second, sameFolder && same_link(r, owner, was, readOwner) ? was : r);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Relationships list;
    list.reserve(out.size());
    for (auto& [at, r] : out) list.push_back(std::move(r));
    return list;
}

const std::string* default_for(const opc::ContentTypes& types, const std::string& ext) {
    for (const auto& [k, v] : types.defaults)
        if (opc::partExt("x." + k) == ext) return &v;
    return nullptr;
}

// The source's content types, changed only where a written part needs another media type than
// they give it, and without overrides for source parts the package no longer holds.
opc::ContentTypes settle_types(const opc::Package& pkg, const opc::Package& source) {
    opc::ContentTypes out = source.contentTypes;
    std::vector<std::string> gone;
    for (const auto& [name, type] : out.overrides)
        if (source.hasPart(name) && !pkg.hasPart(name)) gone.push_back(name);
    for (const auto& name : gone) out.overrides.erase(name);
    for (const auto& [name, data] : pkg.parts) {
        auto want = pkg.contentTypeOf(name);
        if (!want || opc::contentTypes::lookup(out, name) == want) continue;
        std::string ext = opc::partExt(name);
        const std::string* writtenDefault = default_for(pkg.contentTypes, ext);
        if (!ext.empty() && !default_for(out, ext) && writtenDefault && *writtenDefault == *want && !out.overrides.find(name))
            out.defaults.set(ext, *want);
        else
            out.overrides.set(name, *want);
    }
    return out;
}

}  // namespace

void settleOnSource(opc::Package& pkg, const opc::Package& source,
                    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::map<std::string, std::string> readOwner;  // written owner -> source owner
    for (const auto& [from, to] : pairs) readOwner.emplace(to, from);
    std::vector<std::pair<std::string, Relationships>> settled;
    for (const auto& [owner, list] : pkg.rels) {
        auto it = readOwner.find(owner);
        const std::string& was = it == readOwner.end() ? owner : it->second;
        const Relationships* read = source.rels.find(was);
        if (read) settled.emplace_back(owner, settle_list(list, owner, *read, was));
    }
    for (auto& [owner, list] : settled) pkg.rels.set(owner, std::move(list));
    pkg.contentTypes = settle_types(pkg, source);
    pkg.source = source.source;
}

}  // namespace oru::docx
