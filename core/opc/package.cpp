// The package record and the small functions around it; reading and writing archives live in
// package_read.cpp and package_write.cpp.
#include <algorithm>

#include "base/utf.h"
#include "opc/package.h"

namespace oru::opc {

namespace {

// What trackUnmodelledParts hands to the copy it gives the work: the parts read, while it runs.
struct ReadLog {
    // Part names read through partData while the log is active; a name read several times is
    // stored once.
    std::unordered_set<std::string> names;
    // Cleared by Stop once work returns or throws, so copies of the tracked package kept after the
    // call no longer record reads.
    bool active = true;
};

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

const Bytes* Package::part(std::string_view name) const {
    PartData data = partData(name);
    return data.get();
}

// Looks the part up first and logs its name only when it exists, a read log is attached and that
// log is still active; asking for an absent part records nothing.
PartData Package::partData(std::string_view name) const {
    const PartData* data = parts.find(name);
    if (!data) return nullptr;
    if (readLog_) {
        // readLog_ is set only by trackUnmodelledParts, which stores a ReadLog there, so this cast
        // gets back that type.
        auto* log = static_cast<ReadLog*>(readLog_.get());
        if (log->active) log->names.emplace(name);
    }
    return *data;
}

const Relationships& Package::relsOf(std::string_view owner) const {
    // A function-local static gives owners without a list a lasting empty list to return by
    // reference.
    static const Relationships none;
    const Relationships* list = rels.find(owner);
    return list ? *list : none;
}

bool operator==(const Package& a, const Package& b) {
    // Content types and relationship maps compare in order too, so the same lists in another owner
    // order differ.
    if (!(a.contentTypes == b.contentTypes) || !(a.rels == b.rels) || a.parts.size() != b.parts.size()) return false;
    for (std::size_t i = 0; i < a.parts.size(); ++i) {
        const auto& [an, ad] = a.parts.entries()[i];
        const auto& [bn, bd] = b.parts.entries()[i];
        if (an != bn) return false;
        // Parts match when both hold the same pointer (both null included), or when both are
        // non-null with equal bytes.
        if (ad != bd && (!ad || !bd || *ad != *bd)) return false;
    }
    return true;
}

Limits defaultLimits() { return Limits{}; }

Package empty() {
    Package pkg;
    pkg.contentTypes.defaults.set("rels", std::string(CT::relationships));
    pkg.contentTypes.defaults.set("xml", std::string(CT::xml));
    pkg.rels.set("/", {});
    return pkg;
}

Package setPart(Package pkg, std::string partName, PartData bytes, std::optional<std::string> mediaType) {
    if (mediaType) pkg.contentTypes.overrides.set(partName, std::move(*mediaType));
    // Null bytes are stored as an empty shared Bytes, so parts set here never hold null.
    pkg.parts.set(std::move(partName), bytes ? std::move(bytes) : std::make_shared<const Bytes>());
    return pkg;
}

Package setPart(Package pkg, std::string partName, Bytes bytes, std::optional<std::string> mediaType) {
    return setPart(std::move(pkg), std::move(partName), std::make_shared<const Bytes>(std::move(bytes)),
                   std::move(mediaType));
}

Package setRels(Package pkg, std::string owner, Relationships list) {
    pkg.rels.set(std::move(owner), std::move(list));
    return pkg;
}

std::string bytesToString(ByteView bytes) {
    std::string_view text = as_chars(bytes);
    // Drops a UTF-8 byte-order mark before checking validity.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (is_valid_utf8(text)) return std::string(text);
    return utf16_to_utf8(utf8_to_utf16(text));
}

Bytes stringToBytes(std::string_view text) { return to_bytes(text); }

bool isRelsPath(std::string_view name) {
    if (name == "_rels/.rels") return true;
    if (!endsWith(name, ".rels")) return false;
    // For "word/_rels/document.xml.rels" the folder before the last slash is "word/_rels", which
    // ends in "/_rels"; a top-level "_rels/x.rels" fails, because "_rels" lacks the leading slash.
    std::size_t slash = name.rfind('/');
    return slash != std::string_view::npos && endsWith(name.substr(0, slash), "/_rels");
}

std::string ownerPartFromRels(std::string_view name) {
    if (name == "_rels/.rels") return "/";
    std::size_t at = name.rfind("/_rels/");
    std::string_view folder = at == std::string_view::npos ? std::string_view() : name.substr(0, at);
    // Adding 7 skips "/_rels/", so "word/_rels/document.xml.rels" gives folder "word" and file
    // "document.xml.rels".
    std::string_view file = at == std::string_view::npos ? name : name.substr(at + 7);
    if (endsWith(file, ".rels")) file.remove_suffix(5);
    std::string out = "/";
    out += folder;
    out += '/';
    out += file;
    return out;
}

std::vector<UnmodelledPart> trackUnmodelledParts(const Package& pkg, const std::function<void(const Package&)>& work) {
    auto log = std::make_shared<ReadLog>();
    Package tracked = pkg;
    // Stores the ReadLog in the type-erased pointer while keeping shared ownership, so copies of
    // tracked carry the same log.
    tracked.readLog_ = std::shared_ptr<void>(log, log.get());
    // Copies of the tracked package made during the work keep the log; they stop recording here.
    struct Stop {
        ReadLog& log;
        ~Stop() { log.active = false; }
    } stop{*log};
    work(tracked);
    std::vector<UnmodelledPart> out;
    // Only the caller's original parts are listed; parts that work adds to copies are never
    // reported.
    for (const auto& [name, data] : pkg.parts)
        if (!log->names.count(name)) out.push_back({name, lookupCT(pkg, name)});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.partName < b.partName; });
    return out;
}

std::string officeDocumentPart(const Package& pkg) {
    for (const Relationship& r : pkg.relsOf("/")) {
        // The first matching relationship decides: a missing target throws instead of falling back
        // to a later relationship.
        if (r.Type != REL_TYPE::officeDocument && !endsWith(r.Type, "/officeDocument")) continue;
        std::string name = resolveTarget("/", r.Target);
        if (!pkg.hasPart(name))
            throw ParseError("docx/missing-document-part", "docx: missing part " + name, {{"partName", name}});
        return name;
    }
    // Reached only when no package relationship has a matching type.
    throw ParseError("docx/missing-officeDocument-rel", "docx: no officeDocument relationship");
}

}  // namespace oru::opc
