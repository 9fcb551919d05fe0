/*
 * Stores a sequence of block pointers that never changes in place, as shared chunks of at most
 * kChunk blocks, with a root listing the chunks and their starting indexes. Lookups binary-search
 * those starts. set and splice return new lists that share every chunk they do not touch, so older
 * lists stay valid and unchanged. An empty list has no root, and every stored chunk is non-empty,
 * which the iterator relies on.
 */
#include "model/block_list.h"

#include <algorithm>
#include <cassert>

namespace oru::model {

// Blocks live in chunks of at most kChunk; the root holds the chunks and where each starts.
// Replacing one block copies its chunk and the root's two small tables.
namespace {
constexpr std::size_t kChunk = 64;
using Chunk = std::vector<BlockPtr>;
using ChunkPtr = std::shared_ptr<const Chunk>;
}  // namespace

struct BlockList::Root {
    std::vector<ChunkPtr> chunks;
    std::vector<std::size_t> starts;  // starts[i] = index of chunks[i]'s first block
    std::size_t size = 0;

    // The chunk holding index i (i < size).
    std::size_t chunk_of(std::size_t i) const {
        // upper_bound finds the first chunk starting after i, and the one before it holds i.
        // Example: starts {0, 44, 87} and i = 50 give position 2, so chunk 1.
        auto it = std::upper_bound(starts.begin(), starts.end(), i);
        return static_cast<std::size_t>(it - starts.begin()) - 1;
    }
};

namespace {

// Cuts blocks into chunks of nearly equal size, none above kChunk.
void append_chunks(std::vector<ChunkPtr>& out, std::vector<BlockPtr>&& blocks) {
    if (blocks.empty()) return;
    std::size_t n = blocks.size();
    // count is n divided by kChunk, rounded up, and the first n % count chunks take one extra
    // block: 130 blocks give 3 chunks of 44, 43 and 43.
    std::size_t count = (n + kChunk - 1) / kChunk;
    std::size_t base = n / count, extra = n % count, pos = 0;
    for (std::size_t c = 0; c < count; ++c) {
        std::size_t len = base + (c < extra ? 1 : 0);
        out.push_back(std::make_shared<const Chunk>(std::make_move_iterator(blocks.begin() + pos),
                                                    std::make_move_iterator(blocks.begin() + pos + len)));
        pos += len;
    }
}

}  // namespace

BlockList::BlockList(std::vector<BlockPtr> blocks) {
    // An empty list keeps a null root, which size(), begin() and end() treat as zero blocks.
    if (blocks.empty()) return;
    auto root = std::make_shared<Root>();
    root->size = blocks.size();
    append_chunks(root->chunks, std::move(blocks));
    std::size_t at = 0;
    for (const auto& c : root->chunks) {
        root->starts.push_back(at);
        at += c->size();
    }
    root_ = std::move(root);
}

std::size_t BlockList::size() const { return root_ ? root_->size : 0; }

const BlockPtr& BlockList::operator[](std::size_t i) const {
    assert(i < size());
    std::size_t c = root_->chunk_of(i);
    return (*root_->chunks[c])[i - root_->starts[c]];
}

std::vector<BlockPtr> BlockList::to_vector() const {
    std::vector<BlockPtr> out;
    out.reserve(size());
    if (root_)
        for (const auto& c : root_->chunks) out.insert(out.end(), c->begin(), c->end());
    return out;
}

BlockList BlockList::set(std::size_t i, BlockPtr block) const {
    assert(i < size());
    std::size_t c = root_->chunk_of(i);
    const Chunk& old = *root_->chunks[c];
    std::size_t at = i - root_->starts[c];
    // Storing the pointer already there returns this list as is, sharing its root.
    if (old[at] == block) return *this;
    auto chunk = std::make_shared<Chunk>(old);
    (*chunk)[at] = std::move(block);
    auto root = std::make_shared<Root>(*root_);
    root->chunks[c] = std::move(chunk);
    BlockList out;
    out.root_ = std::move(root);
    return out;
}

BlockList BlockList::splice(std::size_t index, std::size_t remove, const std::vector<BlockPtr>& insert) const {
    std::size_t n = size();
    assert(index <= n && remove <= n - index);
    if (remove == 0 && insert.empty()) return *this;
    if (!root_) return BlockList(insert);
    // The chunks the change reaches: from the one holding `index` (or the last, at the end) to the
    // one holding the last removed block; one neighbour joins when the result would be small.
    std::size_t first = index < n ? root_->chunk_of(index) : root_->chunks.size() - 1;
    std::size_t last = remove ? root_->chunk_of(index + remove - 1) : first;
    std::size_t gathered = 0;
    for (std::size_t c = first; c <= last; ++c) gathered += root_->chunks[c]->size();
    gathered = gathered - remove + insert.size();
    // When the rebuilt stretch would hold fewer than 32 blocks, it takes in the next chunk, or the
    // previous one at the end, so repeated removals do not leave many small chunks. Example:
    // removing 40 blocks from a 64-block chunk leaves 24, so a neighbour is rebuilt with it.
    if (gathered < kChunk / 2 && last + 1 < root_->chunks.size()) ++last;
    else if (gathered < kChunk / 2 && first > 0) --first;

    std::vector<BlockPtr> middle;
    std::size_t at = root_->starts[first];
    for (std::size_t c = first; c <= last; ++c)
        for (const auto& b : *root_->chunks[c]) {
            // Inserted blocks go before the block that stood at index; when index lies past every
            // gathered block, they are added after the loop.
            if (at == index) middle.insert(middle.end(), insert.begin(), insert.end());
            if (at < index || at >= index + remove) middle.push_back(b);
            ++at;
        }
    if (at == index) middle.insert(middle.end(), insert.begin(), insert.end());

    auto root = std::make_shared<Root>();
    root->chunks.assign(root_->chunks.begin(), root_->chunks.begin() + static_cast<std::ptrdiff_t>(first));
    append_chunks(root->chunks, std::move(middle));
    root->chunks.insert(root->chunks.end(), root_->chunks.begin() + static_cast<std::ptrdiff_t>(last + 1),
                        root_->chunks.end());
    std::size_t start = 0;
    for (const auto& c : root->chunks) {
        root->starts.push_back(start);
        start += c->size();
    }
    root->size = start;
    BlockList out;
    // A result with no blocks gets no root, so it takes the same empty form as a default list.
    if (root->size) out.root_ = std::move(root);
    return out;
}

const BlockPtr& BlockList::const_iterator::operator*() const { return (*root_->chunks[chunk_])[pos_]; }

BlockList::const_iterator& BlockList::const_iterator::operator++() {
    // Stepping past a chunk's last block moves to the next chunk, which is how end() is reached;
    // this needs every chunk to be non-empty.
    if (++pos_ == root_->chunks[chunk_]->size()) {
        ++chunk_;
        pos_ = 0;
    }
    return *this;
}

BlockList::const_iterator BlockList::begin() const {
    const_iterator it;
    it.root_ = root_.get();
    return it;
}

BlockList::const_iterator BlockList::end() const {
    const_iterator it;
    it.root_ = root_.get();
    it.chunk_ = root_ ? root_->chunks.size() : 0;
    return it;
}

}  // namespace oru::model
