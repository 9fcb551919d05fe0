#pragma once
// The decoder behind inflateSync and InflateStream: a resumable state machine over the current
// input. When the input runs out inside a header or a symbol, the position rolls back to its start
// and run() answers NeedInput; a one-shot call turns that into EEOF, a stream waits for more.
//
// Decoding uses two-level tables (an 11-bit root for literals/lengths, 8 bits for distances, with
// subtables for longer codes) and a 64-bit bit buffer in the inner loop; near the end of the input
// or of the output space a careful loop takes over that checks every bit it reads.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace oru::deflate {

struct DecodeTable {
    std::vector<std::uint32_t> entries;
    unsigned rootBits = 0;
    unsigned maxLen = 0;  // longest code; with fewer bits left an unreached entry means "need input"
};

class Inflater {
public:
    enum class Status { Done, NeedInput };
    enum class Phase { Header = 0, Stored = 1, Coded = 2, End = 3 };

    // limit: the largest absolute output position (dictionary included); fixedOut: a caller's buffer.
    Inflater(ByteView dictionary, std::optional<std::uint64_t> maxOutput, std::uint8_t* fixedOut,
             std::size_t fixedCap, std::size_t initialCap);

    Status run(ByteView in, std::size_t& bitPos);

    std::uint8_t* out() { return buf_; }
    std::size_t outLen() const { return len_; }
    std::size_t dictLen() const { return dictLen_; }
    Phase phase() const { return phase_; }
    // Keeps only the last `keep` bytes of output (a stream's window); base grows by what is dropped.
    void slide(std::size_t keep);
    Bytes takeOwned() { own_.resize(len_); return std::move(own_); }

private:
    void ensure(std::size_t more);
    bool header(ByteView in, std::size_t& pos);
    bool dynamicHeader(ByteView in, std::size_t& pos);
    Status coded(ByteView in, std::size_t& pos);
    void setEnd();

    Phase phase_ = Phase::Header;
    bool finalBlock_ = false;
    std::size_t storedRemaining_ = 0;
    const DecodeTable* lit_ = nullptr;
    const DecodeTable* dist_ = nullptr;
    DecodeTable dynLit_, dynDist_;

    Bytes own_;
    std::uint8_t* buf_ = nullptr;
    std::size_t cap_ = 0;     // bytes of buf_
    std::size_t len_ = 0;     // bytes valid
    std::size_t end_ = 0;     // usable end: min(cap_, limit_ - base_)
    std::uint64_t base_ = 0;  // bytes slid out of the buffer
    std::uint64_t limit_ = ~std::uint64_t{0};
    bool fixedOut_ = false;
    std::size_t dictLen_ = 0;
};

}  // namespace oru::deflate
