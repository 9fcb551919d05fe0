#pragma once
// The fixed tables of RFC 1951 (section 3.2.5 and 3.2.6), built by their rules rather than stored.
#include <cstdint>

namespace oru::deflate::tables {

struct LengthTables {
    std::uint8_t extra[29];
    std::uint16_t base[29];
    constexpr LengthTables() : extra{}, base{} {
        for (int i = 0; i < 29; ++i) extra[i] = static_cast<std::uint8_t>(i < 8 || i == 28 ? 0 : (i - 4) / 4);
        base[0] = 3;
        for (int i = 1; i < 29; ++i) base[i] = static_cast<std::uint16_t>(base[i - 1] + (1 << extra[i - 1]));
        base[28] = 258;
    }
};
inline constexpr LengthTables length{};

struct DistanceTables {
    std::uint8_t extra[30];
    std::uint16_t base[30];
    constexpr DistanceTables() : extra{}, base{} {
        for (int i = 0; i < 30; ++i) extra[i] = static_cast<std::uint8_t>(i < 4 ? 0 : (i - 2) / 2);
        base[0] = 1;
        for (int i = 1; i < 30; ++i) base[i] = static_cast<std::uint16_t>(base[i - 1] + (1 << extra[i - 1]));
    }
};
inline constexpr DistanceTables distance{};

inline constexpr std::uint8_t codeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                      11, 4, 12, 3, 13, 2, 14, 1, 15};

struct FixedLengths {
    std::uint8_t lit[288];
    std::uint8_t dist[30];
    constexpr FixedLengths() : lit{}, dist{} {
        for (int i = 0; i < 288; ++i) lit[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        for (int i = 0; i < 30; ++i) dist[i] = 5;
    }
};
inline constexpr FixedLengths fixed{};

// Length 3..258 -> length code index 0..28 (258 always maps to 28, symbol 285).
struct LengthCodeIndex {
    std::uint8_t v[259];
    constexpr LengthCodeIndex() : v{} {
        for (int i = 0; i < 28; ++i)
            for (int l = length.base[i]; l < length.base[i] + (1 << length.extra[i]) && l < 259; ++l)
                v[l] = static_cast<std::uint8_t>(i);
        v[258] = 28;
    }
};
inline constexpr LengthCodeIndex lengthCode{};

// Distance -> distance code index: a direct table for 1..256 and a coarse table by (d - 1) / 256.
struct DistanceCodeIndex {
    std::uint8_t small[256];  // index d - 1
    std::uint8_t large[128];  // index (d - 1) >> 8
    constexpr DistanceCodeIndex() : small{}, large{} {
        for (int i = 0; i < 30; ++i) {
            for (int d = distance.base[i]; d < distance.base[i] + (1 << distance.extra[i]) && d <= 32768; ++d) {
                if (d <= 256) small[d - 1] = static_cast<std::uint8_t>(i);
                if (((d - 1) & 255) == 0) large[(d - 1) >> 8] = static_cast<std::uint8_t>(i);
            }
        }
    }
};
inline constexpr DistanceCodeIndex distanceCodes{};

inline unsigned distanceCode(unsigned d) {
    if (d <= 256) return distanceCodes.small[d - 1];
    unsigned c = distanceCodes.large[(d - 1) >> 8];
    // The coarse table holds the code of the bucket's first distance; step up when d reaches the next base.
    if (c + 1 < 30 && d >= distance.base[c + 1]) ++c;
    return c;
}

}  // namespace oru::deflate::tables
