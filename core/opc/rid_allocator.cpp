/*
 * Hands out ids built from a prefix and a decimal counter, skipping every id recorded in used_,
 * while order_ keeps the recording order. The constructor records the given ids and relationship
 * ids first, so next and peek step over them.
 */
#include "opc/rid_allocator.h"

namespace oru::opc {

RidAllocator::RidAllocator(const RidAllocatorOptions& options)
    : prefix_(options.prefix), start_(options.start), counter_(options.start) {
    for (const auto& id : options.existing) registerId(id);
    for (const auto& rel : options.existingRels) registerId(rel.Id);
}

std::string RidAllocator::peek() const {
    for (std::uint64_t n = counter_;; ++n) {
        std::string id = prefix_ + std::to_string(n);
        if (!used_.count(id)) return id;
    }
}

std::string RidAllocator::next() {
    for (;; ++counter_) {
        std::string id = prefix_ + std::to_string(counter_);
        if (!used_.count(id)) {
            // The counter moves past the id being returned, so the next call starts one number
            // higher.
            ++counter_;
            registerId(id);
            return id;
        }
    }
}

std::string RidAllocator::claim(std::string_view id) {
    if (!isUsed(id)) {
        registerId(id);
        return std::string(id);
    }
    return next();
}

void RidAllocator::registerId(std::string_view id) {
    // insert reports false for an id that is already present, so each id enters order_ only once.
    if (used_.insert(std::string(id)).second) order_.emplace_back(id);
}

}  // namespace oru::opc
