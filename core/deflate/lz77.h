#pragma once
// The LZ77 match finder: turns bytes into literal and match tokens over hash chains (flat signed
// arrays `head` and `prev`, -1 = empty). Tokens are int32 pairs: (0, byte) for a literal and
// (length, distance) for a match.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/bytes.h"

namespace oru::deflate::lz77 {

struct Options {
    unsigned windowBits = 16;  // at most 24
    unsigned minMatch = 4;     // at least 3
    unsigned maxMatch = 258;
    unsigned chainDepth = 16;  // at least 1
    bool lazy = false;
    unsigned hashBits = 17;  // at most 22
    std::optional<unsigned> niceLength;  // missing: maxMatch; kept between minMatch and maxMatch
    unsigned goodLength = 258;           // at most maxMatch
    unsigned maxLazy = 258;              // at most niceLength
    bool chainSkip = false;
    std::size_t start = 0;  // positions below start prime the chains (a dictionary or a stream's window)
    // Optional hash of the bytes at a position; its result is masked to hashBits bits.
    std::function<std::uint32_t(const std::uint8_t* bytes)> hashFn;
    // The compressor's own hash, (b0 + b1 * 256 + b2 * 65536) * 0x9E3779B1, top hashBits bits.
    bool multiplicativeHash = false;
};

inline const Options DEFAULT{};

class Scanner {
public:
    Scanner(ByteView data, const Options& options);
    // Writes up to maxTokens tokens (2 * maxTokens integers); returns how many were written.
    std::size_t fill(std::int32_t* tokens, std::size_t maxTokens);
    bool done() const { return at_ >= len_ && heldLen_ == 0; }

private:
    std::uint32_t hash(std::size_t p) const;
    void insert(std::size_t p, std::uint32_t h) {
        prev_[p & wmask_] = head_[h];
        head_[h] = static_cast<std::int32_t>(p);
    }
    // Longest match at p longer than best, or 0. Sets dist.
    unsigned findLongest(std::size_t p, unsigned best, unsigned budget, unsigned& dist) const;

    const std::uint8_t* data_;
    std::size_t len_;
    std::ptrdiff_t lastKey_;
    std::size_t wndSize_, wmask_;
    std::vector<std::int32_t> head_, prev_;
    Options o_;
    unsigned nice_, atLeast_, hashShift_;
    std::uint32_t hashMask_;
    std::size_t at_;
    unsigned heldLen_ = 0, heldDist_ = 0;
};

struct TokenList {
    std::vector<std::int32_t> tokens;
    std::size_t count = 0;
};
// Tokens for the whole input after options.start.
TokenList encodeTokens(ByteView data, const Options& options = DEFAULT);
// The same into a caller's buffer of at least 2 * (data length - start) integers; returns the count.
std::size_t encodeTokens(ByteView data, const Options& options, std::span<std::int32_t> tokens);

}  // namespace oru::deflate::lz77
