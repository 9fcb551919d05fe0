// Folding CRC-32 with carry-less multiplication, after Gopal et al., "Fast CRC Computation for
// Generic Polynomials Using PCLMULQDQ Instruction" (Intel, 2009), in the bit-reflected domain:
// four 128-bit lanes are folded forward 512 bits at a time, then folded into one lane, reduced to
// 64 bits and finally to 32 bits by Barrett reduction. The constants are powers of x modulo the
// polynomial (reflected, shifted left by one), as derived in that paper.
#include "zip/crc32_clmul.h"

#if ORU_CRC32_CLMUL
#include <immintrin.h>

namespace oru::zip {
namespace {

#define ORU_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

// x^(512+32) and x^(512-32) mod P: fold one lane forward by four lanes.
constexpr std::uint64_t kFold512Lo = 0x154442bd4, kFold512Hi = 0x1c6e41596;
// x^(128+32) and x^(128-32) mod P: fold forward by one lane.
constexpr std::uint64_t kFold128Lo = 0x1751997d0, kFold128Hi = 0x0ccaa009e;
// x^64 mod P: 96 bits to 64.
constexpr std::uint64_t kFold64 = 0x163cd6124;
// Barrett reduction: the polynomial P' and mu = floor(x^64 / P).
constexpr std::uint64_t kPoly = 0x1db710641, kMu = 0x1f7011641;

ORU_CLMUL_TARGET inline __m128i fold(__m128i acc, __m128i k, __m128i next) {
    __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

ORU_CLMUL_TARGET inline __m128i load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

bool clmulAvailable() {
    static const bool ok = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return ok;
}

ORU_CLMUL_TARGET std::uint32_t updateClmul(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    __m128i a = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i b = load(p + 16), c = load(p + 32), d = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512Hi), static_cast<long long>(kFold512Lo));
    while (n >= 64) {
        a = fold(a, k512, load(p));
        b = fold(b, k512, load(p + 16));
        c = fold(c, k512, load(p + 32));
        d = fold(d, k512, load(p + 48));
        p += 64;
        n -= 64;
    }
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128Hi), static_cast<long long>(kFold128Lo));
    a = fold(a, k128, b);
    a = fold(a, k128, c);
    a = fold(a, k128, d);
    while (n >= 16) {
        a = fold(a, k128, load(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64: multiply the low half by x^(128-32) mod P and add the high half.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i t = _mm_clmulepi64_si128(a, k128, 0x10);
    a = _mm_xor_si128(_mm_srli_si128(a, 8), t);
    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(kFold64));
    t = _mm_srli_si128(a, 4);
    a = _mm_clmulepi64_si128(_mm_and_si128(a, low32), k64, 0x00);
    a = _mm_xor_si128(a, t);
    // Barrett reduction to 32 bits.
    const __m128i pm = _mm_set_epi64x(static_cast<long long>(kMu), static_cast<long long>(kPoly));
    t = _mm_clmulepi64_si128(_mm_and_si128(a, low32), pm, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), pm, 0x00);
    a = _mm_xor_si128(a, t);
    return static_cast<std::uint32_t>(_mm_extract_epi32(a, 1));
}

}  // namespace oru::zip
#endif
