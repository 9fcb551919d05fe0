/*
 * Generators count from 1 behind a shared counter, so copies share one sequence; fresh_id skips
 * values already used.
 */
#include "model/ids.h"

#include <memory>

#include "model/query.h"

namespace oru::model {

std::function<std::string()> id_generator(std::string prefix) {
    auto counter = std::make_shared<std::uint64_t>(0);
    return [prefix = std::move(prefix), counter] { return prefix + std::to_string(++*counter); };
}

std::string fresh_id(const Document& doc, const std::function<std::string()>& next, const IdSet& taken) {
    auto used = collect_ids(doc);
    // Each call advances the generator, so a skipped value is not offered again.
    for (;;) {
        std::string id = next();
        if (!used->count(id) && !taken.count(id)) return id;
    }
}

}  // namespace oru::model
