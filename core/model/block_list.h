#pragma once
// The block list of a story or a cell: an immutable sequence of blocks that shares its storage in
// chunks, so that replacing one paragraph of a 10,000-paragraph story copies one chunk and the
// chunk table, not every block pointer. Indexing is O(log chunks); iteration is in order.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace oru::model {

struct Block;
using BlockPtr = std::shared_ptr<const Block>;

class BlockList {
public:
    BlockList() = default;
    BlockList(std::vector<BlockPtr> blocks);  // NOLINT: a vector is a block list
    BlockList(std::initializer_list<BlockPtr> blocks) : BlockList(std::vector<BlockPtr>(blocks)) {}

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const BlockPtr& operator[](std::size_t i) const;
    const BlockPtr& front() const { return (*this)[0]; }
    const BlockPtr& back() const { return (*this)[size() - 1]; }
    std::vector<BlockPtr> to_vector() const;

    // New lists; this one stays as it was. set() with the very same block returns this list.
    BlockList set(std::size_t i, BlockPtr block) const;
    // Removes `remove` blocks at `index` and inserts `insert` there.
    BlockList splice(std::size_t index, std::size_t remove, const std::vector<BlockPtr>& insert) const;

    // Identity: the same storage (two empty lists are the same).
    bool same(const BlockList& o) const { return root_ == o.root_; }
    const void* identity() const { return root_.get(); }

private:
    struct Root;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BlockPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const BlockPtr*;
        using reference = const BlockPtr&;
        const_iterator() = default;
        reference operator*() const;
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            auto t = *this;
            ++*this;
            return t;
        }
        bool operator==(const const_iterator& o) const { return chunk_ == o.chunk_ && pos_ == o.pos_; }

    private:
        friend class BlockList;
        const Root* root_ = nullptr;
        std::size_t chunk_ = 0, pos_ = 0;
    };
    const_iterator begin() const;
    const_iterator end() const;

private:
    std::shared_ptr<const Root> root_;
};

}  // namespace oru::model
