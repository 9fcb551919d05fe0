// zipSync: every entry's headers and data are worked out first, then laid out in one exactly
// sized buffer: local headers with data, the central directory, the end record.
#include <cstring>

#include "deflate/codec_error.h"
#include "deflate/deflate.h"
#include "zip/crc32.h"
#include "zip/zip.h"
#include "zip/zip_format.h"

namespace oru::zip {
namespace {

// One archive entry with its full path. `data` points into the caller's FileMap, or at a shared
// empty buffer for folders. `raw`, when set, is data already deflated.
struct Flat {
    std::string name;
    const Bytes* data;
    EntryOptions options;
    const RawEntry* raw = nullptr;
};

// Depth first: a folder's entry comes before its children. A folder "a" holding file "b" gives
// "a/" and then "a/b". Folders take the base options; files overlay their own.
void flatten(const FileMap& files, const std::string& prefix, const EntryOptions& base, std::vector<Flat>& out) {
    // Static, so the pointers stored for folder entries stay valid after flatten returns.
    static const Bytes kEmpty;
    for (const auto& f : files) {
        std::string name = prefix + f.name;
        if (f.isFolder) {
            out.push_back({name + "/", &kEmpty, base, nullptr});
            flatten(f.children, name + "/", base, out);
        } else {
            out.push_back({name, &f.data, f.options ? base.overlaid(*f.options) : base, f.raw.get()});
        }
    }
}

deflate::DeflateOptions codecOptions(const EntryOptions& o) {
    deflate::DeflateOptions d;
    d.level = o.level.value_or(6);
    d.lazy = o.lazy.value_or(false);
    d.mem = o.mem;
    return d;
}

}  // namespace

// Each field set in `over` replaces this one's; an unset field keeps it. With a base of level 6
// and an mtime, and `over` with only level 0, the result has level 0 and the base mtime.
EntryOptions EntryOptions::overlaid(const EntryOptions& over) const {
    EntryOptions r = *this;
    if (over.level) r.level = over.level;
    if (over.lazy) r.lazy = over.lazy;
    if (over.mem) r.mem = over.mem;
    if (over.mtime) r.mtime = over.mtime;
    if (over.comment) r.comment = over.comment;
    if (over.extra) r.extra = over.extra;
    return r;
}

Bytes zipSync(const FileMap& files, const EntryOptions& options) {
    std::vector<Flat> flat;
    flatten(files, "", options, flat);
    std::vector<format::EntryHeader> headers;
    // Sized once before the loop, so the pointers that `bodies` keeps into it are never
    // invalidated by reallocation.
    std::vector<Bytes> compressed;  // deflated data; stored entries use their input directly
    std::vector<const Bytes*> bodies;  // what follows each local header
    headers.reserve(flat.size());
    compressed.resize(flat.size());
    bodies.resize(flat.size());
    std::uint64_t total = 0, dirSize = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        format::EntryHeader h = format::prepare(flat[i].name, flat[i].options);
        const Bytes& data = *flat[i].data;
        h.crc = crc32(data);
        h.size = data.size();
        const RawEntry* raw = flat[i].raw;
        // Raw data is reused only if it is deflated and matches both the size and the CRC of the
        // entry's bytes; otherwise it is deflated afresh.
        if (h.method == 8 && raw && raw->method() == 8 && raw->size() == data.size() && raw->crc() == h.crc) {
            // Already deflated data of these bytes: copied as it is.
            bodies[i] = &raw->data();
        } else if (h.method == 8) {
            compressed[i] = deflate::deflateSync(data, codecOptions(flat[i].options));
            bodies[i] = &compressed[i];
        } else {
            bodies[i] = &data;
        }
        h.compressedSize = bodies[i]->size();
        if (h.size > 0xFFFFFFFFull || h.compressedSize > 0xFFFFFFFFull)
            deflate::fail(deflate::ErrNo::BadFormat, "zip: entry too large (at most 4 GiB) " + h.name);
        // The offset is the length of all earlier local headers and bodies, so that `total` ends
        // as the start of the central directory.
        h.offset = total;
        total += format::localSize(h) + h.compressedSize;
        dirSize += format::centralSize(h);
        headers.push_back(std::move(h));
    }
    Bytes out;
    // Sizes were all computed in the first pass, so one allocation holds the whole archive.
    out.reserve(static_cast<std::size_t>(total + dirSize + format::kEndSize));
    for (std::size_t i = 0; i < flat.size(); ++i) {
        format::appendLocal(out, headers[i]);
        const Bytes& body = *bodies[i];
        out.insert(out.end(), body.begin(), body.end());
    }
    for (const auto& h : headers) format::appendCentral(out, h);
    format::appendEnd(out, headers.size(), dirSize, total);
    return out;
}

}  // namespace oru::zip
