// A package to archive bytes. The entry order, the compression level and the entries' time are
// fixed, so the same package always gives the same bytes. Parts whose bytes come unchanged from a
// read archive keep that archive's deflated data, so they are as the source compressed them.
#include <string>

#include "opc/package.h"
#include "opc/source_bytes.h"
#include "zip/zip.h"

namespace oru::opc {

namespace {

// 1 January 1980 00:00:00 local time: the earliest time an archive entry can hold.
std::time_t epoch1980() {
    std::tm tm{};
    tm.tm_year = 80;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string entryName(std::string_view partName) {
    return std::string(!partName.empty() && partName.front() == '/' ? partName.substr(1) : partName);
}

zip::FileEntry fromSource(std::string name, const PartData& data) {
    return zip::FileEntry::file(std::move(name), *data, {}, detail::sourceRaw(data));
}

}  // namespace

Bytes write(const Package& pkg, const WriteOptions& options) {
    zip::FileMap files;
    files.reserve(pkg.parts.size() + pkg.rels.size() + 1);
    const SourceForms* source = pkg.source.get();
    if (source && source->contentTypes && source->contentTypesBytes && *source->contentTypes == pkg.contentTypes) {
        files.push_back(fromSource("[Content_Types].xml", source->contentTypesBytes));
    } else {
        try {
            files.push_back(zip::FileEntry::file("[Content_Types].xml", to_bytes(contentTypes::serialize(pkg.contentTypes))));
        } catch (const std::exception&) {
            throw RenderError("opc/render-content-types", "OPC: failed to serialize [Content_Types].xml", {},
                              std::current_exception());
        }
    }
    for (const auto& [owner, list] : pkg.rels) {
        if (list.empty()) continue;
        std::string path = relsPathFor(owner);
        // A list as read goes back as read (its part was found where relsPathFor puts it).
        const auto* read = source ? source->rels.find(owner) : nullptr;
        if (read && read->second && read->first == list) {
            files.push_back(fromSource(path, read->second));
            continue;
        }
        try {
            files.push_back(zip::FileEntry::file(path, to_bytes(relationships::serialize(list))));
        } catch (const std::exception&) {
            throw RenderError("opc/render-rels", "OPC: failed to serialize rels", {{"owner", owner}, {"path", path}},
                              std::current_exception());
        }
    }
    // A part still holding the bytes read from an archive is written from their compressed form.
    for (const auto& [name, data] : pkg.parts)
        files.push_back(zip::FileEntry::file(entryName(name), data ? *data : Bytes{}, {}, data ? detail::sourceRaw(data) : nullptr));

    zip::EntryOptions all;
    all.mtime = options.mtime ? *options.mtime : epoch1980();
    try {
        return zip::zipSync(files, all);
    } catch (const std::exception&) {
        throw RenderError("opc/zip-failed", "OPC: failed to zip package", {}, std::current_exception());
    }
}

}  // namespace oru::opc
