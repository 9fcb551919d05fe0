/*
 * Finds LZ77 matches over hash chains and writes them as token pairs. The Scanner constructor
 * clamps the options, sizes head_ (one slot per hash value) and prev_ (one slot per window
 * position, indexed by position & wmask_), and primes the chains with every position below start.
 * fill moves at_ forward: findLongest looks for a match at each position, a lazy step may try the
 * next position instead, and every covered position is inserted into the chains. A match that no
 * longer fits the caller's buffer is held for the next fill call, and encodeTokens calls fill
 * until done().
 */
#include "deflate/lz77.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace oru::deflate::lz77 {
namespace {

// Length of the common prefix of a and b, at most limit bytes.
inline unsigned commonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
    unsigned n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        // On little-endian data the lowest set bit of the XOR lies in the first differing byte, so
        // ctz / 8 gives its index; for example, a difference first in byte 2 sets a bit in 16..23,
        // so the result is n + 2. Other byte orders fall back to the byte loop below.
        if (std::uint64_t d = x ^ y) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return n + static_cast<unsigned>(__builtin_ctzll(d) >> 3);
#else
            break;
#endif
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// Assembles the four bytes in little-endian order on either byte order, so masking with 0xFFFFFF
// in hash keeps exactly b0, b1 and b2.
inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

// Native byte order is enough here: findLongest only compares these values for equality.
inline std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

Scanner::Scanner(ByteView data, const Options& options) : data_(data.data()), len_(data.size()), o_(options) {
    o_.windowBits = std::clamp(o_.windowBits, 1u, 24u);
    o_.minMatch = std::max(o_.minMatch, 3u);
    o_.maxMatch = std::max(o_.maxMatch, o_.minMatch);
    o_.chainDepth = std::max(o_.chainDepth, 1u);
    o_.hashBits = std::clamp(o_.hashBits, 1u, 22u);
    nice_ = std::clamp(o_.niceLength.value_or(o_.maxMatch), o_.minMatch, o_.maxMatch);
    o_.goodLength = std::min(o_.goodLength, o_.maxMatch);
    o_.maxLazy = std::min(o_.maxLazy, nice_);
    // findLongest returns only matches longer than its best argument, so starting from minMatch -
    // 1 means every match it returns is at least minMatch long.
    atLeast_ = o_.minMatch - 1;
    // The last position that still has minMatch bytes to hash. It is negative for input shorter
    // than minMatch, in which case fill writes only literals.
    lastKey_ = static_cast<std::ptrdiff_t>(len_) - static_cast<std::ptrdiff_t>(o_.minMatch);
    wndSize_ = std::size_t{1} << o_.windowBits;
    wmask_ = wndSize_ - 1;
    hashShift_ = 32 - o_.hashBits;
    hashMask_ = (std::uint32_t{1} << o_.hashBits) - 1;
    at_ = o_.start;
    // With nothing after start, no tables are allocated; done() is already true and fill never
    // reads the chains.
    if (o_.start >= len_) return;
    head_.assign(std::size_t{1} << o_.hashBits, -1);
    prev_.assign(std::min(wndSize_, len_), -1);
    for (std::size_t p = 0; p < o_.start && static_cast<std::ptrdiff_t>(p) <= lastKey_; ++p) insert(p, hash(p));
}

inline std::uint32_t Scanner::hash(std::size_t p) const {
    const std::uint8_t* b = data_ + p;
    if (o_.multiplicativeHash) [[likely]] {
        std::uint32_t v;
        if (p + 4 <= len_) {
            // The four-byte load must stay inside the data, so the last three positions build the
            // value byte by byte.
            v = load32(b) & 0xFFFFFF;  // one load where a fourth byte exists
        } else {
            v = b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16);
        }
        return (v * 0x9E3779B1u) >> hashShift_;
    }
    if (o_.hashFn) return o_.hashFn(b) & hashMask_;
    std::uint32_t h = (b[0] * 0x1E35A7BDu) ^ (b[1] * 0x3A8F05C5u) ^ (b[2] * 0x60000005u);
    if (o_.minMatch >= 4) h ^= b[3] * 0x30000059u;
    return h >> hashShift_;
}

// usable caps the match at maxMatch and at the bytes left. Nothing is searched once best already
// reaches nice_ or usable.
unsigned Scanner::findLongest(std::size_t p, unsigned best, unsigned budget, unsigned& dist) const {
    const unsigned usable = static_cast<unsigned>(std::min<std::size_t>(o_.maxMatch, len_ - p));
    if (best >= nice_ || best >= usable) return 0;
    const std::uint8_t* cur = data_ + p;
    const auto pos = static_cast<std::ptrdiff_t>(p);
    const auto wnd = static_cast<std::ptrdiff_t>(wndSize_);
    std::ptrdiff_t c = head_[hash(p)];
    std::ptrdiff_t skip = 0;
    unsigned found = 0;
    // A candidate must be at least 0 and less than a window back; c >= cand, so this covers c too.
    const std::ptrdiff_t lowest = std::max<std::ptrdiff_t>(pos - wnd, -1);
    // A longer candidate must agree with the current position at index best, so the pair at best-1
    // and best is checked first; with best = 3 that is bytes 2 and 3.
    std::uint16_t curHead = load16(cur), curTail = load16(cur + best - 1);
    while (budget-- > 0) {
        std::ptrdiff_t cand = c - skip;
        if (cand <= lowest) break;
        const std::uint8_t* m = data_ + cand;
        // The two bytes ending at the best length so far, then the first two.
        if (load16(m + best - 1) == curTail && load16(m) == curHead) {
            // The first two bytes are already known to be equal. Since best >= 2 and best <
            // usable, usable - 2 is at least 1.
            unsigned len = 2 + commonLength(m + 2, cur + 2, usable - 2);
            if (len > best) {
                best = found = len;
                dist = static_cast<unsigned>(pos - cand);
                if (best >= nice_ || best >= usable) break;
                curTail = load16(cur + best - 1);
                if (o_.chainSkip) {
                    // Continue along the sparsest chain inside the match: a position whose previous
                    // occurrence lies farthest back lets the walk skip the most candidates.
                    std::ptrdiff_t farthest = 0, pick = -1, pickM = 0;
                    // Candidates after this are pv - k: the walk follows the chain of the inner
                    // position q, and skip shifts each one back to align with p.
                    std::ptrdiff_t span = std::min<std::ptrdiff_t>(dist, len - 2);
                    for (std::ptrdiff_t k = 0; k < span; ++k) {
                        std::ptrdiff_t q = cand + k;
                        std::int32_t pv = prev_[static_cast<std::size_t>(q) & wmask_];
                        if (pv >= 0 && q - pv > farthest) {
                            farthest = q - pv;
                            pick = pv;
                            pickM = k;
                        }
                    }
                    // When none of these positions has an earlier occurrence recorded, the walk
                    // ends.
                    if (pick < 0) break;
                    c = pick;
                    skip = pickM;
                    continue;
                }
            }
        }
        c = prev_[static_cast<std::size_t>(c) & wmask_];
    }
    return found;
}

std::size_t Scanner::fill(std::int32_t* tokens, std::size_t maxTokens) {
    std::size_t n = 0;
    auto literal = [&](std::size_t p) {
        tokens[2 * n] = 0;
        tokens[2 * n + 1] = data_[p];
        ++n;
    };
    // A match held back by the previous call because the buffer was full comes out first, which
    // keeps the tokens in order.
    if (heldLen_ != 0 && n < maxTokens) {
        tokens[2 * n] = static_cast<std::int32_t>(heldLen_);
        tokens[2 * n + 1] = static_cast<std::int32_t>(heldDist_);
        ++n;
        heldLen_ = heldDist_ = 0;
    }
    const auto wnd = static_cast<std::ptrdiff_t>(wndSize_);
    while (n < maxTokens && static_cast<std::ptrdiff_t>(at_) <= lastKey_) {
        std::uint32_t h = hash(at_);
        // The next position's chain head is needed next round; start fetching it now.
        if (static_cast<std::ptrdiff_t>(at_) < lastKey_) __builtin_prefetch(&head_[hash(at_ + 1)]);
        std::int32_t newest = head_[h];
        unsigned len = 0, dist = 0;
        // Searches only when the newest entry in this hash chain is still inside the window.
        if (newest >= 0 && static_cast<std::ptrdiff_t>(at_) - newest < wnd)
            len = findLongest(at_, atLeast_, o_.chainDepth, dist);
        // Inserted after the search, so findLongest never returns the current position as its own
        // candidate.
        insert(at_, h);
        if (len == 0) {
            literal(at_++);
            continue;
        }
        if (o_.lazy && len < o_.maxLazy && static_cast<std::ptrdiff_t>(at_) < lastKey_) {
            // Matches of at least goodLength get a quarter of the chain budget, but never less
            // than 1; for example, a chainDepth of 16 gives 4.
            unsigned budget = len >= o_.goodLength ? std::max(1u, o_.chainDepth / 4) : o_.chainDepth;
            unsigned d2 = 0;
            if (unsigned l2 = findLongest(at_ + 1, len, budget, d2)) {
                literal(at_++);
                // at_ has moved to the new match start. The loop at 251 inserts only the positions
                // after at_, so this position is inserted here.
                insert(at_, hash(at_));
                len = l2;
                dist = d2;
            }
        }
        if (n < maxTokens) {
            tokens[2 * n] = static_cast<std::int32_t>(len);
            tokens[2 * n + 1] = static_cast<std::int32_t>(dist);
            ++n;
        } else {
            heldLen_ = len;
            heldDist_ = dist;
        }
        std::size_t end = at_ + len;
        for (std::size_t q = at_ + 1; q < end && static_cast<std::ptrdiff_t>(q) <= lastKey_; ++q) insert(q, hash(q));
        at_ = end;
    }
    while (n < maxTokens && at_ < len_ && heldLen_ == 0) literal(at_++);
    return n;
}

std::size_t encodeTokens(ByteView data, const Options& options, std::span<std::int32_t> tokens) {
    // Each byte after start yields at most one token, so 2 * need integers always suffice.
    std::size_t need = data.size() > options.start ? data.size() - options.start : 0;
    if (tokens.size() < 2 * need) throw std::invalid_argument("lz77.encodeTokens: tokens buffer too small");
    Scanner scanner(data, options);
    std::size_t count = 0;
    while (!scanner.done()) count += scanner.fill(tokens.data() + 2 * count, need - count);
    return count;
}

TokenList encodeTokens(ByteView data, const Options& options) {
    TokenList list;
    list.tokens.assign(2 * (data.size() > options.start ? data.size() - options.start : 0), 0);
    list.count = encodeTokens(data, options, list.tokens);
    return list;
}

}  // namespace oru::deflate::lz77
