#pragma once
// ZIP archives held whole in memory (PKWARE APPNOTE 6.3): zipSync writes, unzipSync reads with CRC
// checks, an entry filter, an output limit and refusal of unsafe paths and ambiguous layouts. ZipStream writes
// an archive piece by piece and ZipStreamReader buffers one and reads it at the end. Failures raise
// oru::Error with the codec's E-codes and errno (deflate/codec_error.h).
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"
#include "deflate/deflate.h"

namespace oru::zip {

struct EntryOptions {
    std::optional<int> level;  // 0 = stored (method 0), anything else deflated (method 8); missing = 6
    std::optional<bool> lazy;  // passed on to the compressor
    std::optional<int> mem;
    std::optional<std::time_t> mtime;  // missing = now
    std::optional<std::string> comment;  // UTF-8
    std::optional<std::map<std::uint16_t, Bytes>> extra;  // header id -> field data

    // This options record with every field that `over` sets taken from `over`.
    EntryOptions overlaid(const EntryOptions& over) const;
};

class Unzipped;
struct UnzipOptions;
Unzipped unzipSync(ByteView archive, const UnzipOptions& options);

// An entry's data as an archive stores it, kept by unzipSync (UnzipOptions::keepRaw) for deflated
// entries it inflated and found to match their CRC-32 and size. Only the reader makes these, so a
// writer can put the bytes into a new archive as they are, without compressing the data again and
// without trusting data nobody checked.
class RawEntry {
public:
    unsigned method() const { return method_; }
    std::uint32_t crc() const { return crc_; }
    std::uint64_t size() const { return size_; }  // uncompressed
    const Bytes& data() const { return data_; }   // compressed

private:
    friend Unzipped unzipSync(ByteView archive, const UnzipOptions& options);
    RawEntry(unsigned method, std::uint32_t crc, std::uint64_t size, Bytes data)
        : method_(method), crc_(crc), size_(size), data_(std::move(data)) {}
    unsigned method_;
    std::uint32_t crc_;
    std::uint64_t size_;
    Bytes data_;
};
using RawEntryPtr = std::shared_ptr<const RawEntry>;

// The writer's input: files and folders in order. A folder "d" becomes an entry "d/" followed by its
// members named "d/" + member name.
struct FileEntry {
    std::string name;
    Bytes data;
    std::optional<EntryOptions> options;
    bool isFolder = false;
    std::vector<FileEntry> children;
    // The data already compressed, from an archive read earlier. zipSync writes it instead of
    // compressing `data` when the entry is to be deflated and `raw` has the CRC-32 and size of
    // `data`; otherwise it is ignored.
    RawEntryPtr raw;

    static FileEntry file(std::string name, Bytes data, std::optional<EntryOptions> options = {}, RawEntryPtr raw = {}) {
        return FileEntry{std::move(name), std::move(data), std::move(options), false, {}, std::move(raw)};
    }
    static FileEntry folder(std::string name, std::vector<FileEntry> children) {
        return FileEntry{std::move(name), {}, {}, true, std::move(children), {}};
    }
};
using FileMap = std::vector<FileEntry>;

Bytes zipSync(const FileMap& files, const EntryOptions& options = {});

struct EntryInfo {
    std::string name;
    std::uint64_t size = 0;          // compressed size
    std::uint64_t originalSize = 0;  // declared uncompressed size
    unsigned compression = 0;        // method
};

struct UnzipOptions {
    bool safe = true;                          // refuse unsafe entry paths
    std::optional<std::uint64_t> maxOutput;    // total output bytes; unbounded when missing
    std::function<bool(const EntryInfo&)> filter;  // sees all entries before any inflates; false skips; a throw stops
    bool verify = true;                        // check CRC-32 and length
    bool keepRaw = false;  // also keep the compressed form of deflated entries (only when verify is on)
};

// Entries by name in directory order (unzipSync refuses two entries of one name: EDUPNAME).
class Unzipped {
public:
    const Bytes* find(std::string_view name) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<std::string, Bytes>>& entries() const { return entries_; }
    // The compressed form kept for an entry, or nullptr.
    RawEntryPtr raw(std::string_view name) const;
    // Stores an entry; its compressed form is `raw` (none when null), replacing what was kept before.
    void set(std::string name, Bytes data, RawEntryPtr raw = {});

private:
    std::vector<std::pair<std::string, Bytes>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
    std::unordered_map<std::string, RawEntryPtr> raw_;
};

Unzipped unzipSync(ByteView archive, const UnzipOptions& options = {});

// True when a name is unsafe as a path: it starts with "/", with two backslashes, or with a drive
// letter, a colon and a slash or backslash, or has a segment (split at "/" or "\") that is "..".
bool isUnsafeName(std::string_view name);

class ZipStream;

// The handle of an entry opened on a ZipStream; push(chunk, final) feeds the entry's data.
class ZipEntryWriter {
public:
    void push(ByteView chunk, bool final = false);

private:
    friend class ZipStream;
    struct State;
    std::shared_ptr<State> s_;
};

class ZipStream {
public:
    using OnData = deflate::OnData;
    ZipStream(const EntryOptions& options, OnData ondata);
    explicit ZipStream(OnData ondata) : ZipStream(EntryOptions{}, std::move(ondata)) {}
    ~ZipStream();

    // Writes a whole entry at once.
    void add(const std::string& name, ByteView data, const EntryOptions& options = {});
    // Writes the local header (sizes follow in a data descriptor) and returns the entry's handle.
    ZipEntryWriter openEntry(const std::string& name, const EntryOptions& options = {});
    // Writes the central directory and the end record.
    void finalize();

    struct State;

private:
    std::shared_ptr<State> s_;
};

// Collects an archive's chunks and, on the final one, reads it and calls onfile(name, bytes, isLast).
class ZipStreamReader {
public:
    using OnFile = std::function<void(const std::string& name, const Bytes& data, bool isLast)>;
    ZipStreamReader(const UnzipOptions& options, OnFile onfile) : options_(options), onfile_(std::move(onfile)) {}
    explicit ZipStreamReader(OnFile onfile) : ZipStreamReader(UnzipOptions{}, std::move(onfile)) {}
    void push(ByteView chunk, bool final = false);

private:
    UnzipOptions options_;
    OnFile onfile_;
    Bytes buffer_;
    bool done_ = false;
};

}  // namespace oru::zip
