/*
 * Reads and writes OpenDocument packages on top of the zip module. read validates the limits and
 * first scans the archive directory with a filter that refuses every entry, so nothing is
 * inflated. It then unzips for real with the output capped and splits the result into the
 * mimetype, the manifest and the other parts. write puts the mimetype first and stored, then the
 * parts in insertion order, then the manifest, reusing the bytes read while the listed paths are
 * unchanged. setPart keeps the part map and the manifest entry in step.
 */
#include "odf/package.h"

#include <cmath>
#include <unordered_set>
#include <set>

#include "odf/errors.h"
#include "odf/mimetype.h"
#include "zip/zip.h"

namespace oru::odf {

const Bytes* PartMap::find(std::string_view path) const {
    auto it = index_.find(std::string(path));
    // The pointer stays valid only until a set that appends, since entries_ may reallocate.
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// Overwriting keeps the path's first position; only a new path is appended, so entries() follows
// first insertion order.
void PartMap::set(std::string path, Bytes bytes) {
    auto it = index_.find(path);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(bytes);
        return;
    }
    // The index is taken from the size before the append, and path is copied into the index before
    // it is moved into entries_.
    index_.emplace(path, entries_.size());
    entries_.emplace_back(std::move(path), std::move(bytes));
}

namespace package {

namespace {

void checkLimit(double v, const char* name) {
    // NaN and infinity fail isfinite; negatives are refused because 0 is the only value that
    // disables a limit.
    if (!std::isfinite(v) || v < 0)
        throw ContractError("odf/contract-error/pkg",
                            std::string("pkg: ") + name + " must be a finite number >= 0 (0 disables)", {"pkg"});
}

[[noreturn]] void bomb(const std::string& reason, const char* limit, double max, double actual, const std::string& entry) {
    ErrorContext ctx;
    ctx.module = "pkg";
    ctx.part = entry;
    ctx.limit = limit;
    ctx.max = max;
    ctx.actual = actual;
    throw ParseError("odf/parse-error/zip-bomb", "pkg: " + reason, ctx);
}

// The three limits over the archive directory: run as the unzip filter, before an entry is inflated.
// A second entry of a name already seen is refused too: which one a reader takes would decide the
// content.
struct LimitCheck {
    const Limits& limits;
    // Counters are doubles so they compare directly with the limits; with maxParts 4096, the
    // 4097th entry throws.
    double count = 0;
    double total = 0;
    std::unordered_set<std::string> names;
    void operator()(const zip::EntryInfo& e) {
        count += 1;
        if (limits.maxParts > 0 && count > limits.maxParts)
            bomb("too many entries in archive", "maxParts", limits.maxParts, count, e.name);
        // The total is the sum of the sizes the directory declares, not of bytes inflated.
        total += static_cast<double>(e.originalSize);
        if (limits.maxUncompressed > 0 && total > limits.maxUncompressed)
            bomb("uncompressed payload exceeds limit", "maxUncompressed", limits.maxUncompressed, total, e.name);
        // For example, an entry declaring 100 MiB compressed to 256 KiB has ratio 400 and is
        // refused under the default 200; the same ratio at 32 MiB is below ratioFloor and passes.
        // A size of 0 skips the division.
        if (limits.maxRatio > 0 && e.size > 0 && static_cast<double>(e.originalSize) > limits.ratioFloor) {
            double ratio = static_cast<double>(e.originalSize) / static_cast<double>(e.size);
            if (ratio > limits.maxRatio)
                bomb("per-entry compression ratio exceeds limit", "maxRatio", limits.maxRatio, ratio, e.name);
        }
        // Checked after the limits, so a limit breach on that entry is reported first.
        if (!names.insert(e.name).second)
            throw ParseError("odf/parse-error/pkg", "pkg: duplicate entry " + e.name, {"pkg", e.name});
    }
};

// Whether the manifest lists the same paths as the manifest read (whose bytes are empty when there
// was none): then those bytes describe the package as well as a new serialization would.
bool sameEntries(const Manifest& m, const Bytes& asRead) {
    // Empty bytes mean no manifest was read, so the record must be serialized.
    if (asRead.empty()) return false;
    Manifest read;
    try {
        read = manifest::parse(as_chars(asRead));
    } catch (const Error&) {
        return false;
    }
    // Comparing sets ignores both order and repeated paths.
    std::set<std::string_view> a, b;
    for (const auto& e : m.entries) a.insert(e.fullPath);
    for (const auto& e : read.entries) b.insert(e.fullPath);
    // The manifest's own entry and the mimetype's are not parts; writers differ in listing them.
    for (auto* s : {&a, &b}) {
        s->erase(MANIFEST_PATH);
        s->erase(MIMETYPE_PATH);
    }
    return a == b;
}

}  // namespace

Package read(ByteView bytes, const Limits& limits) {
    checkLimit(limits.maxParts, "maxParts");
    checkLimit(limits.maxUncompressed, "maxUncompressed");
    checkLimit(limits.maxRatio, "maxRatio");
    checkLimit(limits.ratioFloor, "ratioFloor");
    zip::Unzipped files;
    try {
        // First the directory alone: every limit is checked before anything is inflated.
        LimitCheck scan{limits};
        zip::UnzipOptions dir;
        dir.filter = [&](const zip::EntryInfo& e) {
            scan(e);
            return false;
        };
        zip::unzipSync(bytes, dir);
        zip::UnzipOptions opts;
        // A maxUncompressed of 0 leaves the output uncapped, just as it disables the limit.
        if (limits.maxUncompressed > 0) opts.maxOutput = static_cast<std::uint64_t>(limits.maxUncompressed);
        files = zip::unzipSync(bytes, opts);
    } catch (const OdfError&) {
        throw;
    } catch (const Error& e) {
        throw ParseError("odf/parse-error/pkg", "pkg: not a valid ZIP archive", {"pkg"}, e.what());
    }
    const Bytes* mt = files.find(MIMETYPE_PATH);
    if (!mt) throw ParseError("odf/parse-error/pkg", "pkg: missing mimetype", {"pkg", std::string(MIMETYPE_PATH)});
    Package p;
    p.mimetype = mimetype::parse(*mt);
    const Bytes* mf = files.find(MANIFEST_PATH);
    if (!mf) throw ParseError("odf/parse-error/pkg", "pkg: missing META-INF/manifest.xml", {"pkg", std::string(MANIFEST_PATH)});
    p.manifest = manifest::parse(as_chars(*mf));
    // A package protected by a password: its content cannot be read without the key.
    if (const ManifestEntry* content = p.manifest.find("content.xml"))
        for (const auto& c : content->extras.children)
            if (c.name() == "manifest:encryption-data")
                throw ParseError("odf/parse-error/encrypted", "pkg: content.xml is encrypted", {"pkg", "content.xml"});
    p.manifestAsRead = *mf;
    for (const auto& [name, data] : files.entries()) {
        // Names ending in '/' are directory entries: "Pictures/" is skipped while "Pictures/a.png"
        // is kept.
        if (name == MIMETYPE_PATH || name == MANIFEST_PATH || (!name.empty() && name.back() == '/')) continue;
        p.parts.set(name, data);
    }
    return p;
}

Bytes write(const Package& pkg, const WriteOptions& options) {
    if (pkg.mimetype.empty()) throw ContractError("odf/contract-error/pkg", "pkg: package needs a mimetype", {"pkg"});
    std::time_t mtime;
    if (options.mtime) {
        mtime = *options.mtime;
    } else {
        // tm_year counts from 1900, so 80 is 1980; tm_isdst -1 lets mktime decide daylight saving
        // for local time.
        std::tm t{};
        t.tm_year = 80;
        t.tm_mon = 0;
        t.tm_mday = 1;
        t.tm_isdst = -1;
        mtime = std::mktime(&t);
    }
    zip::EntryOptions base;
    base.mtime = mtime;
    zip::FileMap files;
    zip::EntryOptions stored;
    // Level 0 stores the mimetype uncompressed, and pushing it before anything else makes it the
    // first entry.
    stored.level = 0;
    files.push_back(zip::FileEntry::file(std::string(MIMETYPE_PATH), mimetype::render(pkg.mimetype), stored));
    for (const auto& [name, data] : pkg.parts.entries()) {
        if (name == MIMETYPE_PATH || name == MANIFEST_PATH) continue;
        files.push_back(zip::FileEntry::file(name, data));
    }
    // The manifest goes last, as the bytes read when sameEntries holds and freshly serialized
    // otherwise.
    files.push_back(zip::FileEntry::file(std::string(MANIFEST_PATH), sameEntries(pkg.manifest, pkg.manifestAsRead)
                                                                          ? pkg.manifestAsRead
                                                                          : encodeText(manifest::serialize(pkg.manifest))));
    try {
        return zip::zipSync(files, base);
    } catch (const Error& e) {
        // A zip failure becomes a RenderError with the zip layer's message as cause.
        throw RenderError("odf/render-error/pkg", "pkg: failed to zip package", {"pkg"}, e.what());
    }
}

Package empty(std::string_view mt) {
    Package p;
    p.mimetype = std::string(mt);
    // manifestAsRead stays empty, so write always serializes this manifest.
    p.manifest = manifest::empty(mt);
    return p;
}

void setPart(Package& pkg, std::string_view path, Bytes bytes, std::string_view mediaType) {
    // Both the bytes and the manifest entry are replaced, so any version, size or extras the entry
    // had are dropped.
    pkg.parts.set(std::string(path), std::move(bytes));
    manifest::setEntry(pkg.manifest, path, mediaType);
}

const Bytes* getPart(const Package& pkg, std::string_view path) { return pkg.parts.find(path); }

std::optional<std::string> getPartText(const Package& pkg, std::string_view path) {
    const Bytes* b = pkg.parts.find(path);
    if (!b) return std::nullopt;
    return decodeText(*b);
}

}  // namespace package
}  // namespace oru::odf
