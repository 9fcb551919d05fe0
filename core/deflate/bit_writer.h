#pragma once
// Appends bits least-significant first into a growing byte buffer through a 64-bit accumulator.
// A stream keeps one writer across steps so that a block may start inside the previous step's
// last byte; takeWholeBytes hands out what is complete and keeps the partial byte.
#include <cstdint>
#include <cstring>

#include "base/bytes.h"

namespace oru::deflate {

class BitWriter {
public:
    // Makes room for at least n more bytes.
    void reserve(std::size_t n) {
        if (pos_ + n + 8 > buf_.size()) buf_.resize(std::max(buf_.size() * 2, pos_ + n + 4096));
    }
    // Up to 32 bits; the caller has reserved the room.
    void put(std::uint32_t value, unsigned n) {
        acc_ |= std::uint64_t{value} << cnt_;
        cnt_ += n;
        if (cnt_ >= 32) {
            std::uint32_t w = static_cast<std::uint32_t>(acc_);
            std::uint8_t b[4] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                 static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
            std::memcpy(buf_.data() + pos_, b, 4);
            pos_ += 4;
            acc_ >>= 32;
            cnt_ -= 32;
        }
    }
    // Bits written so far, modulo 8 (for padding computations).
    unsigned bitPhase() const { return cnt_ & 7; }
    // Pads with zero bits to a byte boundary.
    void align() {
        if (cnt_ & 7) put(0, 8 - (cnt_ & 7));
    }
    // Appends bytes at a byte boundary.
    void bytes(const std::uint8_t* p, std::size_t n) {
        drainWhole();
        reserve(n);
        if (n) std::memcpy(buf_.data() + pos_, p, n);
        pos_ += n;
    }
    // The complete bytes written so far; the partial byte stays.
    Bytes takeWholeBytes() {
        drainWhole();
        Bytes out(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        return out;
    }
    // Everything, the last byte padded with zeros.
    Bytes finish() {
        align();
        return takeWholeBytes();
    }
    // Moves out the buffer (for one-shot use, avoids a copy).
    Bytes finishInPlace() {
        align();
        drainWhole();
        buf_.resize(pos_);
        pos_ = 0;
        return std::move(buf_);
    }

private:
    void drainWhole() {
        reserve(8);
        while (cnt_ >= 8) {
            buf_[pos_++] = static_cast<std::uint8_t>(acc_);
            acc_ >>= 8;
            cnt_ -= 8;
        }
    }
    Bytes buf_;
    std::size_t pos_ = 0;
    std::uint64_t acc_ = 0;
    unsigned cnt_ = 0;
};

}  // namespace oru::deflate
