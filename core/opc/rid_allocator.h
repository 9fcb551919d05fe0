#pragma once
// Hands out relationship ids that are not taken yet: prefix + counter ("rId1", "rId2", ...),
// skipping ids already in use.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "opc/relationships.h"

namespace oru::opc {

struct RidAllocatorOptions {
    std::string prefix = "rId";
    std::uint64_t start = 1;
    std::vector<std::string> existing;  // ids already taken
    Relationships existingRels;         // relationships whose ids are taken
};

class RidAllocator {
public:
    explicit RidAllocator(const RidAllocatorOptions& options = {});

    // The first free id from the counter on; records it and advances the counter.
    std::string next();
    // What next() would return, without recording it.
    std::string peek() const;
    // The given id when it is free (recorded), else next().
    std::string claim(std::string_view id);
    // Records an id as taken.
    void registerId(std::string_view id);
    bool isUsed(std::string_view id) const { return used_.count(std::string(id)) != 0; }
    // The ids taken, in the order they were recorded.
    const std::vector<std::string>& usedIds() const noexcept { return order_; }
    // Sets the counter back to the start (taken ids stay taken).
    void reset() noexcept { counter_ = start_; }

private:
    std::string prefix_;
    std::uint64_t start_;
    std::uint64_t counter_;
    std::unordered_set<std::string> used_;
    std::vector<std::string> order_;
};

inline RidAllocator createRidAllocator(const RidAllocatorOptions& options = {}) { return RidAllocator(options); }

}  // namespace oru::opc
