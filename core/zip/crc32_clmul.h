#pragma once
// The CRC-32 path for x86-64 processors with carry-less multiplication (PCLMULQDQ), chosen at run
// time; the table method stays the portable path and the reference the tests compare against.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define ORU_CRC32_CLMUL 1
#else
#define ORU_CRC32_CLMUL 0
#endif

namespace oru::zip {
#if ORU_CRC32_CLMUL
bool clmulAvailable();
// Updates the CRC register (not complemented) over n bytes; n >= 64 and a multiple of 16.
std::uint32_t updateClmul(std::uint32_t crc, const std::uint8_t* p, std::size_t n);
#endif
}  // namespace oru::zip
