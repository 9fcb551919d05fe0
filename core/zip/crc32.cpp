#include "zip/crc32.h"

#include <cstring>

#include "zip/crc32_clmul.h"

namespace oru::zip {
namespace {

// tables[0] is the byte-at-a-time table; tables[t] is tables[t - 1] advanced by one zero byte.
struct Tables {
    std::uint32_t t[16][256];
    constexpr Tables() : t{} {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[0][i] = c;
        }
        for (int s = 1; s < 16; ++s)
            for (int i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};
constexpr Tables kTables{};

inline std::uint32_t load32le(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// One 16-byte step of the table method on the register.
inline std::uint32_t step16(std::uint32_t crc, const std::uint8_t* p) {
    const auto& t = kTables.t;
    std::uint32_t a = crc ^ load32le(p);
    std::uint32_t b = load32le(p + 4), c = load32le(p + 8), d = load32le(p + 12);
    return t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
           t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
           t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
           t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
}

// a * b modulo the polynomial, in the reflected domain (bit 31 is x^0).
std::uint32_t multiplyModP(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m) product ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x^(8 * bytes) modulo the polynomial: what appending that many zero bytes multiplies a register by.
std::uint32_t shiftOverBytes(std::uint64_t bytes) {
    std::uint32_t result = 1u << 31;  // x^0
    std::uint32_t power = 1u << 23;   // x^8
    for (; bytes != 0; bytes >>= 1) {
        if (bytes & 1) result = multiplyModP(power, result);
        power = multiplyModP(power, power);
    }
    return result;
}

// Works on the register (not complemented). Long inputs run as three interleaved lanes, so the
// processor overlaps their dependency chains; the lanes' registers are then joined, the CRC being
// linear: reg(A B) = reg(A) * x^(8 |B|) + reg_from_zero(B).
std::uint32_t updateTable(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    const auto& t = kTables.t;
    if (n >= 3 * 1024) {
        std::size_t lane = (n / 3) & ~std::size_t{15};
        std::uint32_t c0 = crc, c1 = 0, c2 = 0;
        const std::uint8_t *p1 = p + lane, *p2 = p + 2 * lane;
        for (std::size_t i = 0; i < lane; i += 16) {
            c0 = step16(c0, p + i);
            c1 = step16(c1, p1 + i);
            c2 = step16(c2, p2 + i);
        }
        std::uint32_t shift = shiftOverBytes(lane);
        crc = multiplyModP(multiplyModP(c0, shift) ^ c1, shift) ^ c2;
        p += 3 * lane;
        n -= 3 * lane;
    }
    while (n >= 16) {
        crc = step16(crc, p);
        p += 16;
        n -= 16;
    }
    while (n--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

std::uint32_t update(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
#if ORU_CRC32_CLMUL
    if (n >= 64 && clmulAvailable()) {
        std::size_t done = n & ~std::size_t{15};
        crc = updateClmul(crc, p, done);
        p += done;
        n -= done;
    }
#endif
    return updateTable(crc, p, n);
}

}  // namespace

void Crc32::append(ByteView bytes) { crc_ = update(crc_, bytes.data(), bytes.size()); }

std::uint32_t crc32(ByteView bytes, std::uint32_t previous) { return ~update(~previous, bytes.data(), bytes.size()); }

std::uint32_t crc32Table(ByteView bytes, std::uint32_t previous) {
    return ~updateTable(~previous, bytes.data(), bytes.size());
}

bool crc32HasFastPath() {
#if ORU_CRC32_CLMUL
    return clmulAvailable();
#else
    return false;
#endif
}

}  // namespace oru::zip
