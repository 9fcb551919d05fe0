// The one-shot inflater and the inflate stream over the resumable decoder.
#include <algorithm>
#include <cstring>

#include "deflate/bitstream.h"
#include "deflate/codec_error.h"
#include "deflate/deflate.h"
#include "deflate/inflater.h"

namespace oru::deflate {
namespace {

constexpr std::size_t kWindow = 32768;

// Starts at three times the input, with a floor of 64 KiB; the comparison keeps 3 * inputLen from
// wrapping.
std::size_t initialCapacity(std::size_t inputLen) {
    return std::max<std::size_t>(65536, inputLen > (~std::size_t{0}) / 3 ? inputLen : 3 * inputLen);
}

// Runs a one-shot decode to the end of the final block; returns the bytes consumed.
std::size_t runToEnd(Inflater& inf, ByteView data) {
    // Anything short of the end of the final block is reported as truncated input. The byte count
    // is rounded up over a partly used last byte.
    std::size_t pos = 0;
    if (inf.run(data, pos) != Inflater::Status::Done) fail(ErrNo::Eof);
    return bitstream::byteOffset(pos);
}

}  // namespace

Bytes inflateSync(ByteView data, const InflateOptions& options) {
    if (data.empty()) return {};
    Inflater inf(options.dictionary, options.maxOutput, nullptr, 0, initialCapacity(data.size()));
    std::size_t consumed = runToEnd(inf, data);
    if (options.onEnd) options.onEnd(consumed);
    Bytes out = inf.takeOwned();
    // The owned buffer begins with the dictionary so that matches can reach into it; those bytes
    // are not part of the result.
    if (inf.dictLen()) out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(inf.dictLen()));
    return out;
}

std::size_t inflateSync(ByteView data, std::span<std::uint8_t> out, const InflateOptions& options) {
    if (data.empty()) return 0;
    // Only the dictionary-free case decodes straight into the caller's buffer, because a caller's
    // buffer gets no dictionary copied in front. Otherwise decoding goes through an owned buffer
    // and the result is copied.
    if (options.dictionary.empty()) {
        Inflater inf({}, options.maxOutput, out.data(), out.size(), 0);
        std::size_t consumed = runToEnd(inf, data);
        if (options.onEnd) options.onEnd(consumed);
        return inf.outLen();
    }
    Bytes result = inflateSync(data, options);
    if (result.size() > out.size()) fail(ErrNo::BadStream, "output exceeds provided buffer");
    if (!result.empty()) std::memcpy(out.data(), result.data(), result.size());
    return result.size();
}

struct InflateStream::State {
    State(const InflateStreamOptions& o, OnData cb)
        : inf(o.dictionary, o.maxOutput, nullptr, 0, 65536), emitted(inf.dictLen()), ondata(std::move(cb)) {}
    Inflater inf;
    Bytes input;           // unconsumed input
    std::size_t bitPos = 0;  // bit offset within input
    // Starts at the dictionary length so the dictionary is never emitted.
    std::size_t emitted;   // bytes of the output already handed out
    OnData ondata;
    bool done = false;
    bool ended = false;
};

InflateStream::InflateStream(const InflateStreamOptions& options, OnData ondata)
    : s_(std::make_unique<State>(options, std::move(ondata))) {}
InflateStream::~InflateStream() = default;

void InflateStream::push(ByteView chunk, bool final) {
    State& s = *s_;
    if (!s.ondata) fail(ErrNo::NoHandler);
    if (s.done) fail(ErrNo::StreamEnd);
    s.input.insert(s.input.end(), chunk.begin(), chunk.end());
    // After the final block ends, later chunks are appended but not decoded, so rest() sees every
    // byte after the compressed data.
    if (!s.ended) {
        s.ended = s.inf.run(s.input, s.bitPos) == Inflater::Status::Done;
        if (!s.ended) {
            // Drop the input that is consumed for good; keep the partly used byte.
            std::size_t whole = s.bitPos >> 3;
            s.input.erase(s.input.begin(), s.input.begin() + static_cast<std::ptrdiff_t>(whole));
            s.bitPos &= 7;
        }
    }
    if (final && !s.ended) fail(ErrNo::Eof);
    std::size_t len = s.inf.outLen();
    // The view points into the inflater's buffer and is valid only during the callback, because
    // the slide below moves those bytes.
    ByteView fresh(s.inf.out() + s.emitted, len - s.emitted);
    s.emitted = len;
    if (final) s.done = true;
    s.ondata(fresh, final);
    // Only the last 32 KiB stay as the match window; emitted is reset to the new end because every
    // slid byte was already handed out.
    s.inf.slide(kWindow);
    s.emitted = s.inf.outLen();
}

bool InflateStream::ended() const { return s_->ended; }

Bytes InflateStream::rest() const {
    if (!s_->ended) return {};
    // Starts at the first whole byte after the last bit of the final block.
    std::size_t from = bitstream::byteOffset(s_->bitPos);
    return bitstream::slice(s_->input, static_cast<std::ptrdiff_t>(from));
}

}  // namespace oru::deflate
