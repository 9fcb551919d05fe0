#pragma once
// Positions in a document: { block, offset } with the offset in UTF-16 code units (every non-text
// inline counts 1); a selection { anchor, head }; a range { from, to }.
#include <cstdint>
#include <string>

namespace oru::model {

struct Position {
    std::string block{};
    std::int64_t offset = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

struct Selection {
    Position anchor{};
    Position head{};
    bool collapsed() const { return anchor == head; }
    friend bool operator==(const Selection&, const Selection&) = default;
};

struct Range {
    Position from{};
    Position to{};
    friend bool operator==(const Range&, const Range&) = default;
};

}  // namespace oru::model
