#pragma once
// Raw DEFLATE (RFC 1951, no zlib or gzip wrapper): the compressor at levels 0 to 9, the inflater
// with its output limits, and their streaming forms. Failures raise oru::Error with the codec's
// E-codes and errno (deflate/codec_error.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/bytes.h"

namespace oru::deflate {

struct DeflateOptions {
    int level = 6;  // 0 (stored) to 9; clamped
    bool lazy = false;
    std::optional<int> mem;  // memory level: hash size 2^min(22, 12 + mem)
    ByteView dictionary;     // its last 32,768 bytes are placed before the data
};

struct InflateOptions {
    ByteView dictionary;
    std::optional<std::uint64_t> maxOutput;       // unbounded when missing
    std::function<void(std::size_t)> onEnd;       // input bytes consumed, rounded up to a whole byte
};

// Compressed bytes, ending in a final block.
Bytes deflateSync(ByteView data, const DeflateOptions& options = {});

// The decompressed bytes. Empty input gives an empty result; bytes after the final block are ignored.
Bytes inflateSync(ByteView data, const InflateOptions& options = {});
// Decompresses into a caller's buffer ("output exceeds provided buffer" when it is too small) and
// returns the number of bytes written. Bytes of `out` past that number may be overwritten.
std::size_t inflateSync(ByteView data, std::span<std::uint8_t> out, const InflateOptions& options = {});

// ondata(bytes, final)
using OnData = std::function<void(ByteView bytes, bool final)>;

class DeflateStream {
public:
    DeflateStream(const DeflateOptions& options, OnData ondata);
    explicit DeflateStream(OnData ondata) : DeflateStream(DeflateOptions{}, std::move(ondata)) {}
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void push(ByteView chunk, bool final = false);
    void flush();

private:
    struct State;
    std::unique_ptr<State> s_;
};

struct InflateStreamOptions {
    ByteView dictionary;
    std::optional<std::uint64_t> maxOutput;
};

class InflateStream {
public:
    InflateStream(const InflateStreamOptions& options, OnData ondata);
    explicit InflateStream(OnData ondata) : InflateStream(InflateStreamOptions{}, std::move(ondata)) {}
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    void push(ByteView chunk, bool final = false);
    // True once the final block has ended.
    bool ended() const;
    // The input after the compressed data (empty until ended()).
    Bytes rest() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace oru::deflate
