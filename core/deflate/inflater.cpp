/*
 * Decodes raw DEFLATE incrementally into one output buffer, which is either owned and growable or
 * a fixed buffer from the caller. run steps through the phases Header, then Stored or Coded, then
 * Header again or End. header and dynamicHeader parse the start of a block and build two-level
 * decode tables. coded decodes symbols with an unchecked fast loop while input and output margins
 * allow, and with a careful per-symbol loop otherwise. The caller keeps the bit position between
 * calls: headers and symbols never move it past an incomplete unit, so a call with more input
 * appended resumes cleanly. base_ counts bytes dropped by slide, so the output limit covers the
 * whole output.
 */
#include "deflate/inflater.h"

#include <algorithm>
#include <cstring>

#include "deflate/bitstream.h"
#include "deflate/codec_error.h"
#include "deflate/tables.h"

namespace oru::deflate {
namespace {

// A table entry: bits 0-7 the bits to consume, bits 8-11 extra bits (or a subtable's index bits),
// bits 12-15 flags, bits 16-31 the value (literal, length or distance base, subtable offset).
constexpr std::uint32_t kLit = 0x8000, kEob = 0x4000, kSub = 0x2000, kBad = 0x1000;
// lookup reads a bad entry that consumes nothing as a gap in an incomplete code; it may only seem
// reached because missing bits read as zero.
constexpr std::uint32_t kUnreached = kBad;  // bad with nothing to consume: no code reaches it

enum class Kind { LitLen, Dist, CodeLen };

// Literals carry their byte, 256 marks end of block, length and distance symbols carry their base
// and extra-bit count, and code-length symbols carry the symbol itself.
std::uint32_t leaf(Kind kind, unsigned sym, unsigned consume) {
    switch (kind) {
    case Kind::LitLen:
        if (sym < 256) return kLit | (sym << 16) | consume;
        if (sym == 256) return kEob | consume;
        if (sym <= 285)
            return (std::uint32_t{tables::length.base[sym - 257]} << 16) |
                   (std::uint32_t{tables::length.extra[sym - 257]} << 8) | consume;
        return kBad | consume;  // 286, 287
    case Kind::Dist:
        if (sym < 30)
            return (std::uint32_t{tables::distance.base[sym]} << 16) | (std::uint32_t{tables::distance.extra[sym]} << 8) |
                   consume;
        return kBad | consume;  // 30, 31
    case Kind::CodeLen: return (sym << 16) | consume;
    }
    return kUnreached;
}

// Builds a two-level table from code lengths (each 0..15). False when the lengths are
// over-subscribed: such a code is ambiguous, and no encoder writes one.
bool buildTable(DecodeTable& t, const std::uint8_t* lens, unsigned n, unsigned rootMax, Kind kind) {
    // Zero-length symbols are counted and then dropped.
    unsigned count[16] = {};
    for (unsigned s = 0; s < n; ++s) ++count[lens[s]];
    count[0] = 0;
    unsigned maxLen = 0;
    for (unsigned l = 1; l < 16; ++l)
        if (count[l]) maxLen = l;
    // left counts the unused codes at each length. A negative value means the lengths are
    // over-subscribed; a positive remainder (an incomplete code) is accepted, and its gaps keep
    // kUnreached.
    int left = 1;
    for (unsigned l = 1; l < 16; ++l) {
        left = left * 2 - static_cast<int>(count[l]);
        if (left < 0) return false;
    }
    // The root is never wider than the longest code. With no codes at all, a 1-bit root of
    // unreached entries makes every lookup return Bad.
    const unsigned root = maxLen == 0 ? 1 : std::min(rootMax, maxLen);
    t.rootBits = root;
    t.maxLen = maxLen;
    const std::size_t rootSize = std::size_t{1} << root;
    t.entries.assign(rootSize, kUnreached);
    if (maxLen == 0) return true;

    // Symbols ordered by length, then symbol: canonical codes increase along this order.
    unsigned offs[16] = {};
    for (unsigned l = 1; l < 15; ++l) offs[l + 1] = offs[l] + count[l];
    std::uint16_t sorted[320];
    for (unsigned s = 0; s < n; ++s)
        if (lens[s]) sorted[offs[lens[s]]++] = static_cast<std::uint16_t>(s);
    unsigned total = 0;
    for (unsigned l = 1; l < 16; ++l) total += count[l];

    unsigned remaining[16];
    std::copy(count, count + 16, remaining);
    // In canonical order each code is the previous one plus one, shifted left when the length
    // grows: lengths 1,2,3,3 give 0, 10, 110, 111.
    unsigned code = 0, prevLen = lens[sorted[0]];
    std::size_t curPrefix = ~std::size_t{0}, curOffset = 0;
    unsigned curSub = 0;
    for (unsigned i = 0; i < total; ++i) {
        unsigned sym = sorted[i], len = lens[sym];
        code <<= (len - prevLen);
        prevLen = len;
        unsigned r = bitstream::reverse(code, len);
        ++code;
        // Short codes fill every root slot whose low len bits equal the reversed code, a stride of
        // 2^len.
        if (len <= root) {
            std::uint32_t e = leaf(kind, sym, len);
            for (std::size_t k = r; k < rootSize; k += std::size_t{1} << len) t.entries[k] = e;
        } else {
            // Long codes that share their first root bits are adjacent in canonical order, so one
            // subtable serves a prefix until the prefix changes.
            std::size_t prefix = r & (rootSize - 1);
            if (prefix != curPrefix) {
                // The smallest subtable that holds every remaining code with this prefix.
                unsigned sub = len - root;
                int room = 1 << sub;
                // The subtable grows one bit at a time, and the codes of each next length are
                // taken from its free slots, until they fill it or maxLen is reached.
                while (sub + root < maxLen) {
                    room -= static_cast<int>(remaining[sub + root]);
                    if (room <= 0) break;
                    ++sub;
                    room <<= 1;
                }
                curOffset = t.entries.size();
                // Offsets must fit the 16-bit value field of an entry.
                if (curOffset + (std::size_t{1} << sub) > 0xFFFF) return false;
                t.entries.resize(curOffset + (std::size_t{1} << sub), kUnreached);
                // The root slot consumes the root bits and gives the subtable's offset and index
                // width.
                t.entries[prefix] = kSub | (sub << 8) | (static_cast<std::uint32_t>(curOffset) << 16) | root;
                curPrefix = prefix;
                curSub = sub;
            }
            if (len - root > curSub) return false;
            std::uint32_t e = leaf(kind, sym, len - root);
            for (std::size_t k = r >> root; k < (std::size_t{1} << curSub); k += std::size_t{1} << (len - root))
                t.entries[curOffset + k] = e;
        }
        --remaining[len];
    }
    return true;
}

struct FixedTables {
    DecodeTable lit, dist;
    FixedTables() {
        // The distance code is thirty 5-bit codes, so it is incomplete: its two unused slots stay
        // unreached.
        buildTable(lit, tables::fixed.lit, 288, 11, Kind::LitLen);
        std::uint8_t d[30];
        std::fill(d, d + 30, 5);
        buildTable(dist, d, 30, 8, Kind::Dist);
    }
};
const FixedTables& fixedTables() {
    static const FixedTables t;
    return t;
}

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Up to 57 bits from a bit position; bytes past the end read as 0.
inline std::uint64_t peek(ByteView in, std::size_t pos) {
    // Reads the 8 bytes at the bit's byte, or as many as remain. After up to 7 bits are shifted
    // out, at least 57 bits are left.
    std::size_t i = pos >> 3;
    std::uint64_t v = 0;
    if (i + 8 <= in.size()) {
        v = load64(in.data() + i);
    } else {
        for (std::size_t k = 0; i + k < in.size() && k < 8; ++k) v |= std::uint64_t{in[i + k]} << (8 * k);
    }
    return v >> (pos & 7);
}

enum class Look { Ok, Need, Bad };

// Looks a code up with `avail` real bits; `used` receives the bits of the code.
inline Look lookup(const DecodeTable& t, std::uint64_t bits, std::size_t avail, std::uint32_t& e, unsigned& used) {
    // A subtable is entered only when the full root bits are real, since missing bits read as zero
    // and could pick the wrong subtable.
    e = t.entries[bits & ((1u << t.rootBits) - 1)];
    used = 0;
    if (e & kSub) {
        if (avail < t.rootBits) return Look::Need;
        used = t.rootBits;
        e = t.entries[(e >> 16) + ((bits >> t.rootBits) & ((1u << ((e >> 8) & 15)) - 1))];
    }
    unsigned l = e & 0xFF;
    // An unreached slot is an error only when maxLen real bits are present; with fewer bits, the
    // zero-filled tail may be what led here.
    if ((e & kBad) && l == 0) return avail >= t.maxLen ? Look::Bad : Look::Need;
    if (used + l > avail) return Look::Need;
    used += l;
    return (e & kBad) ? Look::Bad : Look::Ok;
}

inline std::uint64_t lowBits(std::uint64_t v, unsigned n) { return v & ((std::uint64_t{1} << n) - 1); }

}  // namespace

Inflater::Inflater(ByteView dictionary, std::optional<std::uint64_t> maxOutput, std::uint8_t* fixedOut,
                   std::size_t fixedCap, std::size_t initialCap) {
    if (dictionary.size() > 32768) dictionary = dictionary.subspan(dictionary.size() - 32768);
    dictLen_ = dictionary.size();
    // The buffer starts with the dictionary, so the limit is moved up by dictLen_, saturating
    // instead of wrapping.
    if (maxOutput) limit_ = *maxOutput > ~std::uint64_t{0} - dictLen_ ? ~std::uint64_t{0} : dictLen_ + *maxOutput;
    // A caller's buffer gets no dictionary copied in and cannot grow.
    if (fixedOut) {
        fixedOut_ = true;
        buf_ = fixedOut;
        cap_ = fixedCap;
    } else {
        // An owned buffer starts at the larger of the hint and the dictionary size. It is cut to
        // the limit but never below the dictionary, and it holds at least 16 bytes.
        std::size_t cap = std::max(initialCap, dictLen_);
        if (limit_ < cap) cap = static_cast<std::size_t>(std::max<std::uint64_t>(limit_, dictLen_));
        own_.resize(std::max<std::size_t>(cap, 16));
        buf_ = own_.data();
        cap_ = own_.size();
        if (dictLen_) std::memcpy(buf_, dictionary.data(), dictLen_);
        len_ = dictLen_;
    }
    setEnd();
}

// end_ is the index where a write would pass the limit or the capacity. For example, limit 100,
// base_ 40 and 64 KiB of capacity give 60.
void Inflater::setEnd() {
    std::uint64_t room = limit_ - base_;
    end_ = room < cap_ ? static_cast<std::size_t>(room) : cap_;
}

// The limit check comes first, so an exhausted limit reports MaxOut rather than a buffer error.
// Growth doubles from at least 64 KiB until len_ + more fits, then is clipped to the room under
// the limit.
void Inflater::ensure(std::size_t more) {
    if (len_ + more <= end_) return;
    if (base_ + len_ + more > limit_) fail(ErrNo::MaxOut);
    if (fixedOut_) fail(ErrNo::BadStream, "output exceeds provided buffer");
    std::size_t cap = std::max<std::size_t>(cap_ * 2, 65536);
    while (cap < len_ + more) cap *= 2;
    std::uint64_t room = limit_ - base_;
    if (cap > room) cap = static_cast<std::size_t>(room);
    own_.resize(cap);
    buf_ = own_.data();
    cap_ = cap;
    setEnd();
}

// Moves the last keep bytes to the front as the match window. For example, len_ 100000 and keep
// 32768 drop 67232 bytes, which are added to base_.
void Inflater::slide(std::size_t keep) {
    if (len_ <= keep) return;
    std::size_t drop = len_ - keep;
    std::memmove(buf_, buf_ + drop, keep);
    base_ += drop;
    len_ = keep;
    setEnd();
}

bool Inflater::header(ByteView in, std::size_t& pos) {
    const std::size_t total = in.size() * 8;
    // Returns false without moving pos when the block's header bits are not all present, so the
    // header is read again once more input arrives.
    if (pos + 3 > total) return false;
    std::uint64_t b = peek(in, pos);
    bool final = b & 1;
    switch ((b >> 1) & 3) {
    case 0: {
        // A stored block skips to the byte boundary after the 3 header bits (pos 13 gives 16),
        // then reads LEN and its complement NLEN, 16 bits each.
        std::size_t p = (pos + 3 + 7) & ~std::size_t{7};
        if (p + 32 > total) return false;
        std::uint64_t v = peek(in, p);
        unsigned len = v & 0xFFFF, nlen = (v >> 16) & 0xFFFF;
        if (len != (~nlen & 0xFFFF)) fail(ErrNo::BadStream, "stored block LEN/NLEN mismatch");
        storedRemaining_ = len;
        phase_ = Phase::Stored;
        pos = p + 32;
        break;
    }
    case 1:
        lit_ = &fixedTables().lit;
        dist_ = &fixedTables().dist;
        phase_ = Phase::Coded;
        pos += 3;
        break;
    case 2: {
        std::size_t p = pos + 3;
        if (!dynamicHeader(in, p)) return false;
        lit_ = &dynLit_;
        dist_ = &dynDist_;
        phase_ = Phase::Coded;
        pos = p;
        break;
    }
    default: fail(ErrNo::BadBlock);
    }
    finalBlock_ = final;
    return true;
}

bool Inflater::dynamicHeader(ByteView in, std::size_t& pos) {
    const std::size_t total = in.size() * 8;
    // Works on a local position, so running out of input leaves pos at the header, and the whole
    // header is parsed again later.
    std::size_t p = pos;
    if (p + 14 > total) return false;
    std::uint64_t b = peek(in, p);
    unsigned hlit = (b & 31) + 257, hdist = ((b >> 5) & 31) + 1, hclen = ((b >> 10) & 15) + 4;
    if (hlit > 286 || hdist > 30) fail(ErrNo::BadStream, "too many length/distance codes");
    p += 14;
    if (p + 3 * hclen > total) return false;
    std::uint8_t clLens[19] = {};
    // The code-length code lengths arrive in the RFC's permuted order, 3 bits each; any that are
    // not sent stay 0.
    for (unsigned i = 0; i < hclen; ++i, p += 3) clLens[tables::codeLengthOrder[i]] = peek(in, p) & 7;
    DecodeTable cl;
    if (!buildTable(cl, clLens, 19, 7, Kind::CodeLen)) fail(ErrNo::BadStream, "invalid code-length code");

    std::uint8_t lens[320] = {};
    const unsigned n = hlit + hdist;
    // Literal/length and distance lengths form one sequence, so a repeat may run from one into the
    // other.
    for (unsigned i = 0; i < n;) {
        std::uint64_t bits = peek(in, p);
        std::size_t avail = total - p;
        std::uint32_t e;
        unsigned used;
        Look r = lookup(cl, bits, avail, e, used);
        if (r == Look::Need) return false;
        if (r == Look::Bad) fail(ErrNo::BadStream, "invalid code-length code");
        unsigned sym = e >> 16;
        if (sym < 16) {
            lens[i++] = static_cast<std::uint8_t>(sym);
            p += used;
            continue;
        }
        // Repeat codes: 16 copies the previous length 3-6 times (2 extra bits), 17 writes 3-10
        // zeros (3 bits), and 18 writes 11-138 zeros (7 bits), so 18 with extra value 5 gives 16
        // zeros.
        unsigned x = sym == 16 ? 2 : sym == 17 ? 3 : 7;
        if (sym == 16 && i == 0) fail(ErrNo::BadStream, "code-length repeat with no previous length");
        if (used + x > avail) return false;
        unsigned rep = static_cast<unsigned>(lowBits(bits >> used, x)) + (sym == 16 ? 3 : sym == 17 ? 3 : 11);
        if (i + rep > n) fail(ErrNo::BadStream, "code-length repeat overruns the table");
        std::uint8_t v = sym == 16 ? lens[i - 1] : 0;
        std::fill(lens + i, lens + i + rep, v);
        i += rep;
        p += used + x;
    }
    if (!buildTable(dynLit_, lens, hlit, 11, Kind::LitLen)) fail(ErrNo::BadSymbol);
    if (!buildTable(dynDist_, lens + hlit, hdist, 8, Kind::Dist)) fail(ErrNo::BadDistance);
    pos = p;
    return true;
}

Inflater::Status Inflater::coded(ByteView in, std::size_t& pos) {
    const std::uint8_t* const inBase = in.data();
    const std::size_t inSize = in.size();
    const std::size_t total = inSize * 8;
    const DecodeTable& lt = *lit_;
    const DecodeTable& dt = *dist_;
    const std::uint32_t* const le = lt.entries.data();
    const std::uint32_t* const de = dt.entries.data();
    const std::uint64_t litMask = (std::uint64_t{1} << lt.rootBits) - 1;
    const std::uint64_t distMask = (std::uint64_t{1} << dt.rootBits) - 1;
    // A match writes at most 258 bytes, and the 8-byte copy may run up to 7 bytes past it, which
    // the output margin covers.
    constexpr std::size_t kOutMargin = 258 + 16;
    constexpr std::size_t kInMargin = 16;

    for (;;) {
        // Fast loop: enough input for two 8-byte loads per symbol and room for a whole match.
        if (inSize >= kInMargin && (pos >> 3) <= inSize - kInMargin && end_ >= kOutMargin && len_ <= end_ - kOutMargin) {
            const std::uint8_t* ip = inBase + (pos >> 3);
            const std::uint8_t* const ipLimit = inBase + inSize - kInMargin;
            std::uint8_t* op = buf_ + len_;
            std::uint8_t* const opLimit = buf_ + end_ - kOutMargin;
            std::uint64_t bitbuf = 0;
            unsigned bitcnt = 0;
            // Puts 8 new bytes above the held bits and advances ip by the whole bytes now counted,
            // leaving 56 to 63 valid bits; ip*8 - bitcnt is always the next unread bit.
            auto refill = [&] {
                bitbuf |= load64(ip) << bitcnt;
                ip += (63 - bitcnt) >> 3;
                bitcnt |= 56;
            };
            auto consume = [&](unsigned n) {
                bitbuf >>= n;
                bitcnt -= n;
            };
            refill();
            consume(pos & 7);
            bool blockEnd = false;
            while (ip <= ipLimit && op <= opLimit) {
                refill();
                std::uint32_t e = le[bitbuf & litMask];
                // Up to three literals taken straight from the root table are decoded per refill.
                if (e & kLit) {
                    consume(e & 0xFF);
                    *op++ = static_cast<std::uint8_t>(e >> 16);
                    e = le[bitbuf & litMask];
                    if (e & kLit) {
                        consume(e & 0xFF);
                        *op++ = static_cast<std::uint8_t>(e >> 16);
                        e = le[bitbuf & litMask];
                        if (e & kLit) {
                            consume(e & 0xFF);
                            *op++ = static_cast<std::uint8_t>(e >> 16);
                            continue;
                        }
                    }
                }
                if (e & kSub) {
                    consume(e & 0xFF);
                    e = le[(e >> 16) + (bitbuf & ((1u << ((e >> 8) & 15)) - 1))];
                    if (e & kLit) {
                        consume(e & 0xFF);
                        *op++ = static_cast<std::uint8_t>(e >> 16);
                        continue;
                    }
                }
                if (e & (kEob | kBad)) {
                    if (e & kBad) {
                        // pos and len_ are stored first, so that after the throw they point at the
                        // bad symbol.
                        pos = static_cast<std::size_t>(ip - inBase) * 8 - bitcnt;
                        len_ = static_cast<std::size_t>(op - buf_);
                        fail(ErrNo::BadSymbol);
                    }
                    consume(e & 0xFF);
                    blockEnd = true;
                    break;
                }
                unsigned l = e & 0xFF, x = (e >> 8) & 15;
                std::size_t length = (e >> 16) + lowBits(bitbuf >> l, x);
                consume(l + x);
                refill();
                std::uint32_t d = de[bitbuf & distMask];
                if (d & kSub) {
                    consume(d & 0xFF);
                    d = de[(d >> 16) + (bitbuf & ((1u << ((d >> 8) & 15)) - 1))];
                }
                if (d & kBad) fail(ErrNo::BadDistance);
                l = d & 0xFF;
                x = (d >> 8) & 15;
                std::size_t dist = (d >> 16) + lowBits(bitbuf >> l, x);
                consume(l + x);
                // A distance may reach back over everything in the buffer, including the
                // dictionary and the kept window, and no further.
                if (dist > static_cast<std::size_t>(op - buf_)) fail(ErrNo::BadDistance);
                const std::uint8_t* src = op - dist;
                std::uint8_t* const stop = op + length;
                // At a distance of 8 or more, each 8-byte chunk reads only bytes already written.
                // Distance 1 repeats a single byte. Shorter distances copy byte by byte so the
                // pattern repeats: distance 2 over "ab" gives "abab".
                if (dist >= 8) {
                    do {
                        std::memcpy(op, src, 8);
                        op += 8;
                        src += 8;
                    } while (op < stop);
                } else if (dist == 1) {
                    std::memset(op, *src, length);
                } else {
                    for (std::size_t k = 0; k < length; ++k) op[k] = src[k];
                }
                op = stop;
            }
            // Bytes that were loaded but are still in bitbuf are given back, so pos is the first
            // unconsumed bit.
            pos = static_cast<std::size_t>(ip - inBase) * 8 - bitcnt;
            len_ = static_cast<std::size_t>(op - buf_);
            if (blockEnd) {
                phase_ = finalBlock_ ? Phase::End : Phase::Header;
                return Status::Done;
            }
        }

        // Careful loop: one symbol at a time, every bit checked; rolls back to the symbol's start.
        std::size_t avail = total - pos;
        std::uint64_t bits = peek(in, pos);
        std::uint32_t e;
        unsigned used;
        Look r = lookup(lt, bits, avail, e, used);
        // pos has not moved, so a symbol cut off by the end of the input is decoded again from its
        // start.
        if (r == Look::Need) return Status::NeedInput;
        if (r == Look::Bad) fail(ErrNo::BadSymbol);
        if (e & kLit) {
            ensure(1);
            buf_[len_++] = static_cast<std::uint8_t>(e >> 16);
            pos += used;
            continue;
        }
        if (e & kEob) {
            pos += used;
            phase_ = finalBlock_ ? Phase::End : Phase::Header;
            return Status::Done;
        }
        unsigned x = (e >> 8) & 15;
        // The length's extra bits, the distance code and its extra bits must all be present before
        // pos moves past any of them.
        if (used + x > avail) return Status::NeedInput;
        std::size_t length = (e >> 16) + lowBits(bits >> used, x);
        std::size_t p2 = pos + used + x;
        std::uint64_t dbits = peek(in, p2);
        std::size_t davail = total - p2;
        std::uint32_t d;
        unsigned dused;
        r = lookup(dt, dbits, davail, d, dused);
        if (r == Look::Need) return Status::NeedInput;
        if (r == Look::Bad) fail(ErrNo::BadDistance);
        unsigned dx = (d >> 8) & 15;
        if (dused + dx > davail) return Status::NeedInput;
        std::size_t dist = (d >> 16) + lowBits(dbits >> dused, dx);
        if (dist > len_) fail(ErrNo::BadDistance);
        // ensure may throw MaxOut, or the buffer-size error for a caller's buffer, before anything
        // is copied.
        ensure(length);
        for (std::size_t k = 0; k < length; ++k, ++len_) buf_[len_] = buf_[len_ - dist];
        pos = p2 + dused + dx;
    }
}

Inflater::Status Inflater::run(ByteView in, std::size_t& pos) {
    // Only the End phase returns Done; the end of a block moves on to the next phase, so one call
    // can decode many blocks.
    for (;;) {
        switch (phase_) {
        case Phase::Header:
            if (!header(in, pos)) return Status::NeedInput;
            break;
        case Phase::Stored: {
            // Stored data starts on a byte boundary, so pos counts whole bytes here, and whatever
            // part of the block is present gets copied.
            std::size_t at = pos >> 3;
            std::size_t n = std::min(storedRemaining_, in.size() > at ? in.size() - at : 0);
            if (n) {
                ensure(n);
                std::memcpy(buf_ + len_, in.data() + at, n);
                len_ += n;
                pos += n * 8;
                storedRemaining_ -= n;
            }
            // A stored block split across chunks keeps its remaining count between calls.
            if (storedRemaining_ != 0) return Status::NeedInput;
            phase_ = finalBlock_ ? Phase::End : Phase::Header;
            break;
        }
        case Phase::Coded:
            if (coded(in, pos) == Status::NeedInput) return Status::NeedInput;
            break;
        case Phase::End: return Status::Done;
        }
    }
}

}  // namespace oru::deflate
