/*
 * Builds canonical Huffman codes from code lengths, and code lengths from symbol frequencies.
 * buildMap assigns canonical codes in the RFC 1951 order and bit-reverses them, because DEFLATE
 * packs codes starting at the least significant bit. buildTree builds a two-queue Huffman tree and
 * runs package-merge only when that tree is deeper than the limit. kraft classifies a set of
 * lengths by how much of the code space they fill.
 */
#include "deflate/huffman.h"

#include <algorithm>

#include "deflate/bitstream.h"

namespace oru::deflate::huffman {

std::vector<std::uint16_t> buildMap(std::span<const std::uint8_t> lengths, unsigned maxBits, bool decode) {
    // next[n] becomes the first code of length n. With lengths {2,1,3,3}, next[1]=0, next[2]=2 and
    // next[3]=6, so symbol 1 gets 0, symbol 0 gets 10, and symbols 2 and 3 get 110 and 111.
    unsigned count[16] = {};
    for (auto l : lengths)
        if (l > 0 && l <= 15) ++count[l];
    unsigned next[16] = {};
    for (unsigned n = 1; n < 16; ++n) next[n] = (next[n - 1] + count[n - 1]) << 1;
    std::vector<std::uint16_t> out(decode ? (std::size_t{1} << maxBits) : lengths.size(), 0);
    for (std::size_t sym = 0; sym < lengths.size(); ++sym) {
        unsigned n = lengths[sym];
        if (n == 0 || n > 15) continue;
        unsigned code = next[n]++;
        if (code >= (1u << n)) continue;  // over-subscribed: no room for this code
        unsigned r = bitstream::reverse(code, n);
        if (!decode) {
            out[sym] = static_cast<std::uint16_t>(r);
        } else if (n <= maxBits) {
            auto entry = static_cast<std::uint16_t>(sym * 16 + n);
            // Indices step by 2^n, so every wider bit pattern whose low n bits match lands on this
            // entry; the length in the low 4 bits tells the reader how many bits to drop.
            for (std::size_t i = r; i < out.size(); i += std::size_t{1} << n) out[i] = entry;
        }
    }
    return out;
}

namespace {

// Package-merge (Larmore and Hirschberg): optimal code lengths of at most maxLength bits for the
// leaves, given in ascending weight.
void packageMerge(const std::vector<std::uint64_t>& weights, unsigned maxLength, std::vector<unsigned>& depth) {
    const std::size_t n = weights.size();
    struct Item {
        std::uint64_t weight;
        bool leaf;
    };
    // Each level merges the leaves with packages made from adjacent pairs of the level below, in
    // ascending weight, with a leaf first on ties; level 0 holds only leaves.
    std::vector<std::vector<Item>> levels(maxLength);
    for (std::size_t i = 0; i < n; ++i) levels[0].push_back({weights[i], true});
    for (unsigned lv = 1; lv < maxLength; ++lv) {
        const auto& below = levels[lv - 1];
        std::size_t pairs = below.size() / 2;
        auto& cur = levels[lv];
        cur.reserve(n + pairs);
        std::size_t li = 0, pi = 0;
        while (li < n || pi < pairs) {
            if (pi >= pairs) {
                cur.push_back({weights[li++], true});
                continue;
            }
            std::uint64_t pw = below[2 * pi].weight + below[2 * pi + 1].weight;
            if (li < n && weights[li] <= pw) {
                cur.push_back({weights[li++], true});
            } else {
                cur.push_back({pw, false});
                ++pi;
            }
        }
    }
    depth.assign(n, 0);
    // Selection starts with the 2n-2 lightest items of the top level. Each leaf chosen at a level
    // adds one bit to its length, and each package chosen pulls two items from the level below.
    // Leaves keep weight order, so the chosen leaves are the first `leaves` of them, and the
    // lightest get the most bits.
    std::size_t take = 2 * n - 2;
    for (int lv = static_cast<int>(maxLength) - 1; lv >= 0 && take > 0; --lv) {
        const auto& cur = levels[static_cast<std::size_t>(lv)];
        take = std::min(take, cur.size());
        std::size_t leaves = 0;
        for (std::size_t i = 0; i < take; ++i)
            if (cur[i].leaf) ++leaves;
        for (std::size_t i = 0; i < leaves; ++i) ++depth[i];
        take = 2 * (take - leaves);
    }
}

}  // namespace

Tree buildTree(std::span<const std::uint32_t> frequencies, unsigned maxLength) {
    Tree tree;
    std::vector<std::uint32_t> used;
    std::size_t last = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s)
        if (frequencies[s]) {
            used.push_back(static_cast<std::uint32_t>(s));
            last = s;
        }
    const std::size_t n = used.size();
    if (n == 0) return tree;
    tree.lengths.assign(last + 1, 0);
    if (n == 1) {
        tree.lengths[used[0]] = 1;
        tree.leastFrequentLength = 1;
        return tree;
    }
    // Ascending frequency, ties by symbol.
    std::stable_sort(used.begin(), used.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return frequencies[a] < frequencies[b]; });
    std::vector<std::uint64_t> weights(n);
    for (std::size_t i = 0; i < n; ++i) weights[i] = frequencies[used[i]];

    // Two queues: leaves in order, internal nodes in creation order. Nodes 0..n-1 are leaves.
    std::vector<std::uint64_t> nodeWeight(weights);
    nodeWeight.resize(2 * n - 1);
    std::vector<std::size_t> parent(2 * n - 1, 0);
    std::size_t leaf = 0, inner = n, made = n;
    // Internal nodes are made in non-decreasing weight, so the two lightest nodes are at the front
    // of one of the two queues, with a leaf winning ties. Weights 1,1,2,5 merge 1+1, then 2 with
    // that 2, then 4 with 5, giving lengths 3,3,2,1.
    auto pick = [&]() {
        if (leaf < n && (inner >= made || weights[leaf] <= nodeWeight[inner])) return leaf++;
        return inner++;
    };
    for (std::size_t k = 0; k < n - 1; ++k) {
        std::size_t a = pick(), b = pick();
        nodeWeight[made] = nodeWeight[a] + nodeWeight[b];
        parent[a] = parent[b] = made;
        ++made;
    }
    std::vector<unsigned> depth(2 * n - 1, 0);
    // A parent always has a higher index than its children, so one downward sweep from the root at
    // 2n-2 sets every depth.
    for (std::size_t i = 2 * n - 2; i-- > 0;) depth[i] = depth[parent[i]] + 1;
    unsigned longest = 0;
    for (std::size_t i = 0; i < n; ++i) longest = std::max(longest, depth[i]);
    std::vector<unsigned> lengths(depth.begin(), depth.begin() + static_cast<std::ptrdiff_t>(n));
    if (longest > maxLength) packageMerge(weights, maxLength, lengths);
    for (std::size_t i = 0; i < n; ++i) tree.lengths[used[i]] = static_cast<std::uint8_t>(lengths[i]);
    tree.leastFrequentLength = lengths[0];
    return tree;
}

Kraft kraft(std::span<const std::uint8_t> lengths) {
    unsigned count[16] = {};
    for (auto l : lengths)
        if (l > 0 && l <= 15) ++count[l];
    // Each length doubles the unused code space and spends one slot per code. Lengths {1,2,2} end
    // at 0 (Complete), while {1,1,1} go negative.
    long budget = 1;
    for (unsigned n = 1; n <= 15; ++n) {
        budget = budget * 2 - count[n];
        if (budget < 0) return Kraft::OverSubscribed;
    }
    return budget > 0 ? Kraft::Incomplete : Kraft::Complete;
}

}  // namespace oru::deflate::huffman
