// unzipSync: finds the end record and walks the central directory, then reads each entry from the
// offset it gives. The whole directory is checked first (names, limits, local headers, overlaps), so
// an archive that is refused is refused before any entry is inflated. Every read of a header is
// bounds checked; entry data is a view of the archive.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "base/utf.h"
#include "deflate/codec_error.h"
#include "deflate/deflate.h"
#include "zip/crc32.h"
#include "zip/zip.h"
#include "zip/zip_format.h"
#include "zip/zip_layout.h"

namespace oru::zip {
namespace {

using deflate::ErrNo;
using deflate::fail;
using format::get16;
using format::get32;
using format::get64;

// The most a deflate stream can expand: a 1-bit length-258 code and a 1-bit distance code give
// 258 bytes per 2 bits. A declared size above this cannot be reached, so no buffer is ever sized
// from a declaration beyond what the data could produce.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Entries up to this size, or up to 64 times their compressed size, inflate straight into a buffer of
// their declared size. Larger declarations grow the buffer with the output instead, so a lying
// header never makes the reader allocate more than the data produces.
constexpr std::uint64_t kTrustedDeclaredSize = 16u << 20;
constexpr std::uint64_t kTrustedRatio = 64;

[[noreturn]] void invalid() { fail(ErrNo::BadFormat, "invalid zip data"); }

// Bounds-checked view of the archive.
struct Reader {
    ByteView d;
    const std::uint8_t* at(std::uint64_t off, std::uint64_t len) const {
        if (off > d.size() || len > d.size() - off) invalid();
        return d.data() + off;
    }
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string decodeName(const std::uint8_t* p, std::size_t n, bool utf8) {
    std::string s;
    if (utf8) {
        s.assign(reinterpret_cast<const char*>(p), n);
        if (!is_valid_utf8(s)) s = utf16_to_utf8(utf8_to_utf16(s));  // ill-formed bytes become U+FFFD
    } else {
        s.reserve(n);
        for (std::size_t i = 0; i < n; ++i) append_utf8(s, p[i]);  // one character per byte
    }
    return s;
}

std::uint64_t findEnd(ByteView d) {
    if (d.size() < format::kEndSize) invalid();
    // A 65,535-byte comment is the most that may follow the record.
    const std::size_t lowest = d.size() > 65557 ? d.size() - 65557 : 0;
    for (std::size_t i = d.size() - format::kEndSize + 1; i-- > lowest;)
        if (get32(d.data() + i) == format::kEndSig) return i;
    invalid();
}

// Inflates an entry that declares `declared` bytes; more output fails with the codec's
// "output exceeds provided buffer".
Bytes inflateEntry(ByteView data, std::uint64_t declared) {
    std::uint64_t reachable = static_cast<std::uint64_t>(data.size()) * kMaxDeflateRatio + kMaxDeflateRatio;
    if (declared <= std::max(kTrustedDeclaredSize, static_cast<std::uint64_t>(data.size()) * kTrustedRatio)) {
        Bytes out(static_cast<std::size_t>(std::min(declared, reachable)));
        out.resize(deflate::inflateSync(data, out));
        return out;
    }
    deflate::InflateOptions o;
    o.maxOutput = declared;
    try {
        return deflate::inflateSync(data, o);
    } catch (const Error& e) {
        if (e.errno_value() == static_cast<int>(ErrNo::MaxOut)) fail(ErrNo::BadStream, "output exceeds provided buffer");
        throw;
    }
}

}  // namespace

bool isUnsafeName(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '/') return true;
    if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') return true;
    if (name.size() >= 3 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
        name[1] == ':' && (name[2] == '/' || name[2] == '\\'))
        return true;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (name.substr(start, i - start) == "..") return true;
            start = i + 1;
        }
    }
    return false;
}

const Bytes* Unzipped::find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

RawEntryPtr Unzipped::raw(std::string_view name) const {
    auto it = raw_.find(std::string(name));
    return it == raw_.end() ? nullptr : it->second;
}

void Unzipped::set(std::string name, Bytes data, RawEntryPtr raw) {
    if (raw)
        raw_[name] = std::move(raw);
    else
        raw_.erase(name);
    auto it = index_.find(name);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(data);
        return;
    }
    index_.emplace(name, entries_.size());
    entries_.emplace_back(std::move(name), std::move(data));
}

Unzipped unzipSync(ByteView archive, const UnzipOptions& options) {
    Reader r{archive};
    const std::uint64_t end = findEnd(archive);
    const std::uint8_t* e = r.at(end, format::kEndSize);
    std::uint64_t count = get16(e + 8);
    std::uint64_t offset = get32(e + 16);
    Unzipped result;
    if (count == 0) return result;
    if (offset == 0xFFFFFFFFu || count == 0xFFFF) {
        if (end >= 12) {
            std::uint64_t z64 = get32(r.at(end - 12, 4));
            if (z64 + 56 <= archive.size() && get32(archive.data() + z64) == format::kZip64EndSig) {
                count = get32(r.at(z64 + 32, 4));
                offset = get64(r.at(z64 + 48, 8));
            }
        }
    }

    // First the directory: every entry the filter keeps is named once, within the output budget,
    // with a local header that agrees and data of its own.
    std::vector<layout::DirEntry> plan;
    std::unordered_set<std::string> names;
    std::uint64_t produced = 0;
    std::uint64_t p = offset;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* c = r.at(p, format::kCentralSize);
        const unsigned flags = get16(c + 8);
        layout::DirEntry entry;
        entry.method = get16(c + 10);
        entry.crc = get32(c + 16);
        std::uint64_t csize = get32(c + 20), usize = get32(c + 24);
        const unsigned nameLen = get16(c + 28), extraLen = get16(c + 30), commentLen = get16(c + 32);
        std::uint64_t local = get32(c + 42);
        const std::uint8_t* nameBytes = r.at(p + format::kCentralSize, nameLen);
        const std::uint8_t* extra = r.at(p + format::kCentralSize + nameLen, extraLen);
        if (csize == 0xFFFFFFFFu) {
            // ZIP64: uncompressed size, compressed size and local header offset from field 1,
            // looked for inside this entry's extra area only.
            bool found = false;
            for (unsigned k = 0; k + 4 <= extraLen;) {
                unsigned id = get16(extra + k), len = get16(extra + k + 2);
                if (k + 4 + len > extraLen) break;
                if (id == 1) {
                    if (len < 24) break;
                    usize = get64(extra + k + 4);
                    csize = get64(extra + k + 12);
                    local = get64(extra + k + 20);
                    found = true;
                    break;
                }
                k += 4 + len;
            }
            if (!found) invalid();
        }
        p += format::kCentralSize + nameLen + extraLen + commentLen;

        std::string name = decodeName(nameBytes, nameLen, flags & format::kFlagUtf8);
        if (options.safe && isUnsafeName(name)) fail(ErrNo::UnsafePath, "zip-slip: unsafe entry path " + quoted(name));
        std::replace(name.begin(), name.end(), '\\', '/');
        if (options.filter && !options.filter(EntryInfo{name, csize, usize, entry.method})) continue;
        // Two entries of one name would leave the content to whichever a reader takes.
        if (!names.insert(name).second)
            layout::refuse(layout::Ambiguity::DupName, "zip: duplicate entry name " + quoted(name));

        entry.name = std::move(name);
        entry.rawName = ByteView(nameBytes, nameLen);
        entry.compressedSize = csize;
        entry.size = usize;
        entry.local = local;
        layout::locate(archive, entry, options.verify);

        std::uint64_t outSize = entry.method == 0 ? csize : usize;
        if (options.maxOutput && outSize > *options.maxOutput - std::min(produced, *options.maxOutput))
            fail(ErrNo::MaxOut, "zip: output limit exceeded (maxOutput) at " + quoted(entry.name));
        produced += outSize;
        if (entry.method != 0 && entry.method != 8)
            fail(ErrNo::BadMethod, "unknown compression type " + std::to_string(entry.method));
        plan.push_back(std::move(entry));
    }
    layout::checkNoOverlap(plan);

    for (layout::DirEntry& e : plan) {
        ByteView data = archive.subspan(static_cast<std::size_t>(e.dataStart), static_cast<std::size_t>(e.compressedSize));
        Bytes out = e.method == 0 ? Bytes(data.begin(), data.end()) : inflateEntry(data, e.size);
        if (options.verify && (out.size() != e.size || crc32(out) != e.crc))
            fail(ErrNo::Checksum, "zip: incorrect data check (CRC-32 or size mismatch) for " + quoted(e.name));
        // Kept only for data the inflater just turned into bytes of the declared CRC-32 and size.
        RawEntryPtr raw;
        if (options.keepRaw && options.verify && e.method == 8)
            raw.reset(new RawEntry(e.method, e.crc, e.size, Bytes(data.begin(), data.end())));
        result.set(std::move(e.name), std::move(out), std::move(raw));
    }
    return result;
}

void ZipStreamReader::push(ByteView chunk, bool final) {
    if (done_) fail(ErrNo::StreamEnd);
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
    if (!final) return;
    done_ = true;
    Unzipped files = unzipSync(buffer_, options_);
    buffer_.clear();
    const auto& list = files.entries();
    for (std::size_t i = 0; i < list.size(); ++i) onfile_(list[i].first, list[i].second, i + 1 == list.size());
}

}  // namespace oru::zip
