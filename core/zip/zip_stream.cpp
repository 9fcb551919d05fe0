// ZipStream: entries written whole (add) or piece by piece (openEntry, with a data descriptor), the
// central directory and end record on finalize. Every piece goes to ondata as soon as it exists.
#include <stdexcept>

#include "deflate/codec_error.h"
#include "deflate/deflate.h"
#include "zip/crc32.h"
#include "zip/zip.h"
#include "zip/zip_format.h"

namespace oru::zip {

// State shared through a shared_ptr by the stream and by each entry writer it opens. `written`
// counts every byte passed to ondata, so it is both the offset of the next local header and, at
// finalize, the offset of the central directory.
struct ZipStream::State {
    EntryOptions options;
    OnData ondata;
    std::vector<format::EntryHeader> done;  // entries written, for the central directory
    std::uint64_t written = 0;
    bool entryOpen = false;
    bool finalized = false;

    // The count is raised before ondata runs, so a handler that throws still leaves `written`
    // matching the bytes it was offered.
    void emit(const Bytes& bytes, bool final) {
        written += bytes.size();
        ondata(bytes, final);
    }
    // These checks guard add, openEntry and finalize. While a writer from openEntry has not
    // received its final chunk, they throw a logic_error. After finalize they fail with StreamEnd,
    // and with no handler they fail with NoHandler.
    void checkIdle() {
        if (entryOpen) throw std::logic_error("ZipStream: an entry is still open");
        if (finalized) deflate::fail(deflate::ErrNo::StreamEnd);
        if (!ondata) deflate::fail(deflate::ErrNo::NoHandler);
    }
};

// Holds its own shared_ptr to the stream state, so the stream's bookkeeping stays alive as long as
// the writer does. The CRC and the sizes accumulate over the uncompressed chunks.
struct ZipEntryWriter::State {
    std::shared_ptr<ZipStream::State> zip;
    format::EntryHeader header;
    Crc32 crc;
    std::unique_ptr<deflate::DeflateStream> deflater;
    bool finished = false;
};

ZipStream::ZipStream(const EntryOptions& options, OnData ondata) : s_(std::make_shared<State>()) {
    s_->options = options;
    s_->ondata = std::move(ondata);
}
ZipStream::~ZipStream() = default;

void ZipStream::add(const std::string& name, ByteView data, const EntryOptions& options) {
    s_->checkIdle();
    // Fields set in `options` replace the stream's defaults; unset ones keep them.
    EntryOptions o = s_->options.overlaid(options);
    format::EntryHeader h = format::prepare(name, o);
    h.crc = crc32(data);
    h.size = data.size();
    Bytes body;
    // Method 8 deflates with level 6 and lazy off unless the options set them; any other method
    // stores the bytes as they are.
    if (h.method == 8) {
        deflate::DeflateOptions d;
        d.level = o.level.value_or(6);
        d.lazy = o.lazy.value_or(false);
        d.mem = o.mem;
        body = deflate::deflateSync(data, d);
    } else {
        body.assign(data.begin(), data.end());
    }
    h.compressedSize = body.size();
    // The sizes must fit 32 bits, or the call fails with BadFormat before anything is emitted.
    if (h.size > 0xFFFFFFFFull || h.compressedSize > 0xFFFFFFFFull)
        deflate::fail(deflate::ErrNo::BadFormat, "zip: entry too large (at most 4 GiB) " + h.name);
    // The offset is taken before emit, because emit advances `written` past this entry.
    h.offset = s_->written;
    Bytes out;
    out.reserve(format::localSize(h) + body.size());
    format::appendLocal(out, h);
    out.insert(out.end(), body.begin(), body.end());
    s_->emit(out, false);
    s_->done.push_back(std::move(h));
}

ZipEntryWriter ZipStream::openEntry(const std::string& name, const EntryOptions& options) {
    s_->checkIdle();
    EntryOptions o = s_->options.overlaid(options);
    auto st = std::make_shared<ZipEntryWriter::State>();
    st->zip = s_;
    st->header = format::prepare(name, o);
    // The local header goes out before any data, so its CRC and sizes are not yet known. The
    // data-descriptor flag, set in both the local and the central flags, says they follow the data
    // instead.
    st->header.flags |= format::kFlagDescriptor;
    st->header.centralFlags |= format::kFlagDescriptor;
    st->header.offset = s_->written;
    Bytes local;
    format::appendLocal(local, st->header);
    // From here until push(..., true), the stream refuses add, openEntry and finalize.
    s_->entryOpen = true;
    s_->emit(local, false);
    if (st->header.method == 8) {
        deflate::DeflateOptions d;
        d.level = o.level.value_or(6);
        d.lazy = o.lazy.value_or(false);
        d.mem = o.mem;
        // A raw pointer is captured because the deflater is owned by this state. Capturing `st`
        // would make the state hold itself alive through its own deflater.
        ZipEntryWriter::State* raw = st.get();
        st->deflater = std::make_unique<deflate::DeflateStream>(d, [raw](ByteView piece, bool) {
            // Every piece counts toward compressedSize; empty pieces are not passed on to ondata.
            raw->header.compressedSize += piece.size();
            if (!piece.empty()) raw->zip->emit(Bytes(piece.begin(), piece.end()), false);
        });
    }
    ZipEntryWriter w;
    w.s_ = std::move(st);
    return w;
}

void ZipEntryWriter::push(ByteView chunk, bool final) {
    // Also rejects a writer whose state is null.
    if (!s_ || s_->finished) throw std::logic_error("ZipStream entry already finalized");
    State& s = *s_;
    s.crc.append(chunk);
    s.header.size += chunk.size();
    if (s.deflater) {
        // Stored entries emit each non-empty chunk directly; deflated ones emit through the
        // deflater's callback set in openEntry.
        s.deflater->push(chunk, final);
    } else {
        s.header.compressedSize += chunk.size();
        if (!chunk.empty()) s.zip->emit(Bytes(chunk.begin(), chunk.end()), false);
    }
    // Only the final push writes the descriptor and records the entry.
    if (!final) return;
    s.finished = true;
    s.header.crc = s.crc.get();
    if (s.header.size > 0xFFFFFFFFull || s.header.compressedSize > 0xFFFFFFFFull)
        deflate::fail(deflate::ErrNo::BadFormat, "zip: entry too large (at most 4 GiB) " + s.header.name);
    // Descriptor layout: signature, CRC, compressed size and uncompressed size, 4 bytes each at
    // offsets 0, 4, 8 and 12.
    Bytes desc(format::kDescriptorSize);
    format::put32(desc.data(), format::kDescriptorSig);
    format::put32(desc.data() + 4, s.header.crc);
    format::put32(desc.data() + 8, static_cast<std::uint32_t>(s.header.compressedSize));
    format::put32(desc.data() + 12, static_cast<std::uint32_t>(s.header.size));
    s.zip->emit(desc, false);
    // Recording the entry and clearing `entryOpen` returns the stream to idle, so add, openEntry
    // or finalize may follow.
    s.zip->done.push_back(s.header);
    s.zip->entryOpen = false;
}

void ZipStream::finalize() {
    s_->checkIdle();
    Bytes out;
    std::uint64_t offset = s_->written;
    // `offset` is taken before the directory bytes exist; dirSize counts only the central entries,
    // measured before the end record is appended.
    for (const auto& h : s_->done) format::appendCentral(out, h);
    std::uint64_t dirSize = out.size();
    format::appendEnd(out, s_->done.size(), dirSize, offset);
    // Marked finalized before the last emit, so any later call fails with StreamEnd.
    s_->finalized = true;
    s_->emit(out, true);
}

}  // namespace oru::zip
