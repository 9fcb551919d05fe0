// Block coding (RFC 1951 section 3.2.3 to 3.2.7): each block of up to 16,384 tokens is written in the
// cheapest of the stored, fixed and dynamic forms.
#include "deflate/compress.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "deflate/huffman.h"
#include "deflate/lz77.h"
#include "deflate/tables.h"

namespace oru::deflate {
namespace {

// Tokens per block handed to the scanner; each block gets its own choice of type and its own
// trees.
constexpr std::size_t kBlockTokens = 16384;
// A stored block's length field is 16 bits, so longer input needs several stored blocks.
constexpr std::size_t kMaxStored = 65535;

struct LevelSettings {
    unsigned chainDepth, niceLength, goodLength, maxLazy;  // 0 = the scanner's default
};
// The row index is the level after clamping. Level 0 never reads its row because compressStep only
// stores at that level. Zero goodLength or maxLazy leaves the scanner's default, while chainDepth
// and niceLength are always passed.
constexpr LevelSettings kLevels[10] = {
    {0, 0, 0, 0},       {4, 8, 0, 0},       {8, 16, 0, 0},      {16, 32, 0, 0},      {16, 16, 4, 4},
    {32, 32, 8, 16},    {128, 128, 8, 16},  {256, 128, 8, 32},  {1024, 258, 32, 128}, {4096, 258, 32, 258},
};

// Codes of the fixed block type, bit-reversed, built once.
struct FixedCodes {
    std::vector<std::uint16_t> lit, dist;
    FixedCodes()
        : lit(huffman::buildMap(tables::fixed.lit, 15, false)), dist(huffman::buildMap(tables::fixed.dist, 15, false)) {}
};
// Built on the first call and shared afterwards; C++ initialises function-local statics once, even
// across threads.
const FixedCodes& fixedCodes() {
    static const FixedCodes codes;
    return codes;
}

// Stored block: three header bits, padding to a byte, LEN, its ones' complement NLEN, then the raw
// bytes; reserve covers the data plus the header words.
void writeStored(BitWriter& w, const std::uint8_t* p, std::size_t n, bool final) {
    w.reserve(n + 16);
    w.put(final ? 1 : 0, 3);
    w.align();
    w.put(static_cast<std::uint32_t>(n), 16);
    w.put(static_cast<std::uint32_t>(~n & 0xFFFF), 16);
    w.bytes(p, n);
}

// Run-length codes of a code-length list: (symbol, extra value) pairs.
struct RleCode {
    std::uint8_t sym, extra;
};
// Encodes the code-length list with repeat symbols: 16 repeats the previous length 3 to 6 times,
// 17 gives 3 to 10 zeros, and 18 gives 11 to 138 zeros. For example, 14 zeros become 18 with extra
// 3, and five 8s become 8 followed by 16 with extra 1.
std::vector<RleCode> runLengths(const std::vector<std::uint8_t>& lens) {
    std::vector<RleCode> out;
    std::size_t i = 0, n = lens.size();
    while (i < n) {
        std::uint8_t v = lens[i];
        std::size_t run = 1;
        while (i + run < n && lens[i + run] == v) ++run;
        i += run;
        if (v == 0) {
            // Zero runs of 11 or more take symbol 18 in pieces of at most 138. A remainder of 3 to
            // 10 takes one 17, and fewer than 3 zeros go out one by one.
            while (run >= 11) {
                std::size_t k = std::min<std::size_t>(run, 138);
                out.push_back({18, static_cast<std::uint8_t>(k - 11)});
                run -= k;
            }
            if (run >= 3) {
                out.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
            while (run-- > 0) out.push_back({0, 0});
        } else {
            // A non-zero length is sent once before 16 can repeat it, since 16 copies the previous
            // length.
            out.push_back({v, 0});
            --run;
            while (run >= 3) {
                std::size_t k = std::min<std::size_t>(run, 6);
                out.push_back({16, static_cast<std::uint8_t>(k - 3)});
                run -= k;
            }
            while (run-- > 0) out.push_back({v, 0});
        }
    }
    return out;
}

// Extra bits after each code-length symbol: 2 after 16, 3 after 17, 7 after 18, and none after the
// others.
constexpr unsigned kRleExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

void writeTokens(BitWriter& w, const std::int32_t* tokens, std::size_t count, const std::uint16_t* litCode,
                 const std::uint8_t* litLen, const std::uint16_t* distCode, const std::uint8_t* distLen) {
    for (std::size_t i = 0; i < count; ++i) {
        // Tokens are pairs: (0, byte) for a literal and (length, distance) for a match.
        std::int32_t a = tokens[2 * i], b = tokens[2 * i + 1];
        if (a == 0) {
            w.put(litCode[b], litLen[b]);
            continue;
        }
        unsigned li = tables::lengthCode.v[a];
        unsigned di = tables::distanceCode(static_cast<unsigned>(b));
        // symbol (<= 15) + extra (<= 5) + symbol (<= 15) + extra (<= 13): two puts keep each under 32 bits
        w.put(litCode[257 + li] | ((static_cast<std::uint32_t>(a) - tables::length.base[li]) << litLen[257 + li]),
              litLen[257 + li] + tables::length.extra[li]);
        w.put(distCode[di] | ((static_cast<std::uint32_t>(b) - tables::distance.base[di]) << distLen[di]),
              distLen[di] + tables::distance.extra[di]);
    }
}

void writeBlock(BitWriter& w, const std::int32_t* tokens, std::size_t count, const std::uint8_t* blockBytes,
                std::size_t blockLen, bool final) {
    std::array<std::uint32_t, 286> litFreq{};
    std::array<std::uint32_t, 30> distFreq{};
    std::uint64_t extraBits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t a = tokens[2 * i], b = tokens[2 * i + 1];
        if (a == 0) {
            ++litFreq[static_cast<std::size_t>(b)];
        } else {
            unsigned li = tables::lengthCode.v[a], di = tables::distanceCode(static_cast<unsigned>(b));
            ++litFreq[257 + li];
            ++distFreq[di];
            extraBits += tables::length.extra[li] + tables::distance.extra[di];
        }
    }
    // The end-of-block symbol occurs once in every block, so it is counted before the trees are
    // built.
    litFreq[256] = 1;

    constexpr std::uint64_t kUnusable = ~std::uint64_t{0};
    std::uint64_t storedCost = kUnusable;
    if (blockLen <= kMaxStored) {
        // Padding needed after the 3 header bits to reach a byte boundary from the writer's
        // current phase; phase 6 plus 3 is 9, so 7 zero bits follow.
        unsigned pad = (8 - ((w.bitPhase() + 3) & 7)) & 7;
        storedCost = 8 * (5 + static_cast<std::uint64_t>(blockLen)) + pad;
    }
    // Fixed cost: 3 header bits, all extra bits, each literal/length symbol at its fixed length,
    // and every distance at 5 bits.
    std::uint64_t fixedCost = 3 + extraBits;
    for (std::size_t s = 0; s < 286; ++s) fixedCost += std::uint64_t{litFreq[s]} * tables::fixed.lit[s];
    for (std::size_t s = 0; s < 30; ++s) fixedCost += std::uint64_t{distFreq[s]} * 5;

    // Dynamic trees.
    huffman::Tree litTree = huffman::buildTree(litFreq, 15);
    huffman::Tree distTree = huffman::buildTree(distFreq, 15);
    // HLIT is never below 257 and HDIST never below 1, the smallest counts the header can state.
    std::size_t hlit = std::max<std::size_t>(257, litTree.lengths.size());
    std::size_t hdist = std::max<std::size_t>(1, distTree.lengths.size());
    // Literal and distance lengths are run-length coded as one list, so a run may cross from one
    // part into the other.
    std::vector<std::uint8_t> all(hlit + hdist, 0);
    std::copy(litTree.lengths.begin(), litTree.lengths.end(), all.begin());
    std::copy(distTree.lengths.begin(), distTree.lengths.end(), all.begin() + static_cast<std::ptrdiff_t>(hlit));
    std::vector<RleCode> rle = runLengths(all);
    std::array<std::uint32_t, 19> clFreq{};
    for (auto c : rle) ++clFreq[c.sym];
    huffman::Tree clTree = huffman::buildTree(clFreq, 7);
    std::array<std::uint8_t, 19> clLen{};
    std::copy(clTree.lengths.begin(), clTree.lengths.end(), clLen.begin());
    std::size_t hclen = 19;
    while (hclen > 4 && clLen[tables::codeLengthOrder[hclen - 1]] == 0) --hclen;

    std::size_t usedLit = 0, usedCl = 0;
    for (auto f : litFreq) usedLit += f != 0;
    for (auto f : clFreq) usedCl += f != 0;
    std::uint64_t dynamicCost = kUnusable;
    // A dynamic block is an option only when at least two literal/length symbols and two
    // code-length symbols occur; otherwise its cost stays unusable and a fixed or stored block is
    // chosen.
    if (usedLit >= 2 && usedCl >= 2) {
        // The 17 header bits are the 3 block bits plus HLIT, HDIST and HCLEN (5, 5 and 4 bits);
        // each code-length length then takes 3 bits.
        dynamicCost = 17 + 3 * hclen + extraBits;
        for (std::size_t s = 0; s < 19; ++s) dynamicCost += std::uint64_t{clFreq[s]} * (clLen[s] + kRleExtraBits[s]);
        for (std::size_t s = 0; s < litTree.lengths.size(); ++s) dynamicCost += std::uint64_t{litFreq[s]} * litTree.lengths[s];
        for (std::size_t s = 0; s < distTree.lengths.size(); ++s)
            dynamicCost += std::uint64_t{distFreq[s]} * distTree.lengths[s];
    }

    // Ties prefer stored, then fixed; stored is unusable when the block covers more than 65,535
    // bytes.
    if (storedCost <= fixedCost && storedCost <= dynamicCost) {
        writeStored(w, blockBytes, blockLen, final);
        return;
    }
    if (fixedCost <= dynamicCost) {
        // Reserving the estimated cost in bytes plus slack is what lets put skip its own bounds
        // checks.
        w.reserve(fixedCost / 8 + 64);
        w.put((final ? 1 : 0) | (1 << 1), 3);
        const auto& fc = fixedCodes();
        writeTokens(w, tokens, count, fc.lit.data(), tables::fixed.lit, fc.dist.data(), tables::fixed.dist);
        w.put(fc.lit[256], tables::fixed.lit[256]);
        return;
    }
    w.reserve(dynamicCost / 8 + 64);
    w.put((final ? 1 : 0) | (2 << 1), 3);
    // The header counts are sent minus their minimums of 257, 1 and 4.
    w.put(static_cast<std::uint32_t>(hlit - 257), 5);
    w.put(static_cast<std::uint32_t>(hdist - 1), 5);
    w.put(static_cast<std::uint32_t>(hclen - 4), 4);
    for (std::size_t i = 0; i < hclen; ++i) w.put(clLen[tables::codeLengthOrder[i]], 3);
    std::vector<std::uint16_t> clCode = huffman::buildMap(clLen, 7, false);
    for (auto c : rle) {
        w.put(clCode[c.sym], clLen[c.sym]);
        if (kRleExtraBits[c.sym]) w.put(c.extra, kRleExtraBits[c.sym]);
    }
    // Copied into full-size arrays so that writeTokens can index any symbol, with unused symbols
    // at length zero.
    std::array<std::uint8_t, 286> litLen{};
    std::array<std::uint8_t, 30> distLen{};
    std::copy(litTree.lengths.begin(), litTree.lengths.end(), litLen.begin());
    std::copy(distTree.lengths.begin(), distTree.lengths.end(), distLen.begin());
    std::vector<std::uint16_t> litCode = huffman::buildMap(litLen, 15, false);
    std::vector<std::uint16_t> distCode = huffman::buildMap(distLen, 15, false);
    writeTokens(w, tokens, count, litCode.data(), litLen.data(), distCode.data(), distLen.data());
    w.put(litCode[256], litLen[256]);
}

unsigned hashBitsFor(const CompressParams& p, std::size_t total) {
    // An explicit mem gives 12 + mem hash bits, with negative mem counted as 0 and the result
    // capped at 22; mem 4 gives 16.
    if (p.mem) return static_cast<unsigned>(std::min(22, 12 + std::max(0, *p.mem)));
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < std::max<std::size_t>(total, 1)) ++bits;
    return std::clamp(bits, 12u, 20u);
}

}  // namespace

CompressParams normalise(const DeflateOptions& options) {
    CompressParams p;
    // Out-of-range levels are clamped, so -1 acts as 0 and 12 acts as 9.
    p.level = std::clamp(options.level, 0, 9);
    p.lazy = options.lazy;
    p.mem = options.mem;
    return p;
}

void compressStep(BitWriter& w, ByteView all, std::size_t start, const CompressParams& params, bool final) {
    const std::uint8_t* data = all.data();
    const std::size_t len = all.size();
    // Level 0 only stores, in blocks of at most 65,535 bytes from start; an empty remainder with
    // final set still writes one empty final stored block.
    if (params.level == 0) {
        if (start >= len) {
            if (final) writeStored(w, data, 0, true);
            return;
        }
        for (std::size_t p = start; p < len; p += kMaxStored) {
            std::size_t n = std::min(kMaxStored, len - p);
            writeStored(w, data + p, n, final && p + n == len);
        }
        return;
    }
    const LevelSettings& s = kLevels[params.level];
    lz77::Options o;
    o.windowBits = 15;
    o.minMatch = 3;
    o.maxMatch = 258;
    o.chainSkip = true;
    o.multiplicativeHash = true;
    o.hashBits = hashBitsFor(params, len);
    o.chainDepth = s.chainDepth;
    o.niceLength = s.niceLength;
    if (s.goodLength) o.goodLength = s.goodLength;
    if (s.maxLazy) o.maxLazy = s.maxLazy;
    o.lazy = params.lazy;
    o.start = start;
    // The scanner gets the whole buffer together with start, so the bytes before start are
    // available to it while it tokenises from start.
    lz77::Scanner scanner(all, o);
    std::vector<std::int32_t> tokens(2 * kBlockTokens);
    std::size_t blockStart = start;
    bool last = false;
    do {
        std::size_t count = scanner.fill(tokens.data(), kBlockTokens);
        std::size_t covered = 0;
        // Bytes the tokens cover: one per literal and the length per match; a stored block copies
        // exactly this span.
        for (std::size_t i = 0; i < count; ++i) covered += tokens[2 * i] == 0 ? 1 : static_cast<std::size_t>(tokens[2 * i]);
        last = scanner.done();
        // Only the last block of a final step carries the final bit.
        writeBlock(w, tokens.data(), count, data + blockStart, covered, final && last);
        blockStart += covered;
    } while (!last);
}

Bytes deflateSync(ByteView data, const DeflateOptions& options) {
    CompressParams p = normalise(options);
    BitWriter w;
    w.reserve(data.size() / 2 + 64);
    ByteView dict = options.dictionary;
    // Only the last 32 KiB of the dictionary are kept, the size of the DEFLATE window.
    if (dict.size() > 32768) dict = dict.subspan(dict.size() - 32768);
    if (dict.empty()) {
        compressStep(w, data, 0, p, true);
    } else {
        // The dictionary is placed before the data and compression starts after it, so matches can
        // reach back into it while only data bytes are encoded.
        Bytes all(dict.begin(), dict.end());
        all.insert(all.end(), data.begin(), data.end());
        compressStep(w, all, dict.size(), p, true);
    }
    // Pads the last byte and hands out the buffer without copying.
    return w.finishInPlace();
}

}  // namespace oru::deflate
