#pragma once
// Inputs shared by the codec tests: text that looks like document markup, bytes from a fixed
// pseudo-random generator, and a mix of both.
#include <cstdint>
#include <string>

#include "base/bytes.h"

namespace oru::deflate::testing {

inline Bytes markupText(std::size_t n, std::uint32_t seed = 1) {
    static const char* words[] = {"<w:p>", "<w:r>", "<w:t xml:space=\"preserve\">", "</w:t>", "</w:r>", "</w:p>",
                                  "the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dog ", "report ",
                                  "<w:rPr><w:b/></w:rPr>", "document ", "page ", "\n"};
    Bytes out;
    std::uint32_t x = seed;
    while (out.size() < n) {
        x = x * 1103515245u + 12345u;
        std::string w = words[(x >> 16) % (sizeof words / sizeof *words)];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(n);
    return out;
}

inline Bytes randomBytes(std::size_t n, std::uint32_t seed = 7) {
    Bytes out(n);
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

// Markup with stretches of random bytes (a picture inside a document).
inline Bytes mixed(std::size_t n, std::uint32_t seed = 3) {
    Bytes out;
    std::uint32_t k = 0;
    while (out.size() < n) {
        Bytes t = markupText(20000, seed + k);
        Bytes r = randomBytes(3000, seed + k);
        out.insert(out.end(), t.begin(), t.end());
        out.insert(out.end(), r.begin(), r.end());
        ++k;
    }
    out.resize(n);
    return out;
}

}  // namespace oru::deflate::testing
