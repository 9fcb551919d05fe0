#pragma once
// CRC-32 of ZIP (ISO 3309 / ITU-T V.42, reflected polynomial 0xEDB88320).
#include <cstdint>

#include "base/bytes.h"

namespace oru::zip {

// The accumulator: a register that starts at all ones; get() is its one's complement.
class Crc32 {
public:
    void append(ByteView bytes);
    std::uint32_t get() const { return ~crc_; }

private:
    std::uint32_t crc_ = 0xFFFFFFFFu;
};

// The CRC of bytes, continuing from a previous CRC (0 to start). Uses the CPU's carry-less
// multiplication when it has one, else the table method.
std::uint32_t crc32(ByteView bytes, std::uint32_t previous = 0);
// The portable table method alone: 16 tables of 256 entries, 16 bytes per step.
std::uint32_t crc32Table(ByteView bytes, std::uint32_t previous = 0);
// True when crc32 uses a CPU-specific path on this machine.
bool crc32HasFastPath();

}  // namespace oru::zip
