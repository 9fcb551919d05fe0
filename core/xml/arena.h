#pragma once
// Bump allocation for parsed and built XML trees. A tree's records, its names and its decoded text
// all live in one arena and are freed together. Chunks go back to a per-thread cache when an arena
// dies, so parsing document after document reuses memory whose pages are already touched: first
// touches of fresh pages cost far more here than the parse itself.
#include <cstddef>
#include <cstring>
#include <string_view>

namespace oru::xml {

class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    Arena(Arena&& other) noexcept;
    Arena& operator=(Arena&& other) noexcept;
    ~Arena();

    // Uninitialised memory for n bytes at the given alignment (a power of two, at most 16).
    void* allocate(std::size_t n, std::size_t align = alignof(std::max_align_t));

    // Room for n values of a trivially copyable type, left uninitialised.
    template <class T>
    T* allocate_array(std::size_t n) {
        return static_cast<T*>(allocate(n * sizeof(T), alignof(T)));
    }

    // A copy of s that lives as long as the arena (one extra zero byte follows it).
    std::string_view copy(std::string_view s) {
        char* p = static_cast<char*>(allocate(s.size() + 1, 1));
        if (!s.empty()) std::memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        return {p, s.size()};
    }

    // Bytes held in chunks (used and unused), for tests and statistics.
    std::size_t capacity() const noexcept;

private:
    struct Chunk;
    void* grow(std::size_t n, std::size_t align);
    void release() noexcept;

    Chunk* head_ = nullptr;
    char* cur_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace oru::xml
