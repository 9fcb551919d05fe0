#include "xml/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORU_XML_NO_CHUNK_CACHE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORU_XML_NO_CHUNK_CACHE 1
#endif
#endif

namespace oru::xml {

struct Arena::Chunk {
    Chunk* next;
    std::size_t size;  // usable bytes after the header
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// Small chunks are this size; larger requests (such as the copy of a whole document) get a chunk
// of their own size.
constexpr std::size_t kChunkSize = 64 * 1024;

#ifndef ORU_XML_NO_CHUNK_CACHE
// How much memory a thread keeps for later arenas. Past this, chunks go back to the system.
constexpr std::size_t kCacheLimit = 64 * 1024 * 1024;

// Free chunks kept for reuse by the next arena on this thread. Under AddressSanitizer nothing is
// cached, so a use after free still shows.
struct ChunkCache {
    std::vector<void*> chunks;  // each a Chunk
    std::size_t bytes = 0;
    ~ChunkCache() {
        for (void* c : chunks) std::free(c);
    }
};

ChunkCache& cache() {
    static thread_local ChunkCache c;
    return c;
}
#endif

}  // namespace

Arena::Arena(Arena&& other) noexcept : head_(other.head_), cur_(other.cur_), end_(other.end_) {
    other.head_ = nullptr;
    other.cur_ = other.end_ = nullptr;
}

Arena& Arena::operator=(Arena&& other) noexcept {
    if (this != &other) {
        release();
        head_ = other.head_;
        cur_ = other.cur_;
        end_ = other.end_;
        other.head_ = nullptr;
        other.cur_ = other.end_ = nullptr;
    }
    return *this;
}

Arena::~Arena() { release(); }

void Arena::release() noexcept {
    Chunk* c = head_;
    while (c) {
        Chunk* next = c->next;
#ifndef ORU_XML_NO_CHUNK_CACHE
        ChunkCache& cc = cache();
        std::size_t bytes = c->size + sizeof(Chunk);
        if (cc.bytes + bytes <= kCacheLimit) {
            try {
                cc.chunks.push_back(c);
                cc.bytes += bytes;
                c = next;
                continue;
            } catch (...) {
            }
        }
#endif
        std::free(c);
        c = next;
    }
    head_ = nullptr;
    cur_ = end_ = nullptr;
}

std::size_t Arena::capacity() const noexcept {
    std::size_t n = 0;
    for (Chunk* c = head_; c; c = c->next) n += c->size;
    return n;
}

void* Arena::allocate(std::size_t n, std::size_t align) {
    auto p = reinterpret_cast<std::uintptr_t>(cur_);
    std::uintptr_t aligned = (p + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
    if (cur_ && aligned <= reinterpret_cast<std::uintptr_t>(end_) &&
        n <= static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(end_) - aligned)) {
        cur_ = reinterpret_cast<char*>(aligned + n);
        return reinterpret_cast<void*>(aligned);
    }
    return grow(n, align);
}

void* Arena::grow(std::size_t n, std::size_t align) {
    if (n > SIZE_MAX / 2) throw std::bad_alloc();
    std::size_t need = n + align;
    Chunk* chunk = nullptr;
#ifndef ORU_XML_NO_CHUNK_CACHE
    // The smallest cached chunk that fits.
    ChunkCache& cc = cache();
    std::size_t best = cc.chunks.size();
    for (std::size_t i = 0; i < cc.chunks.size(); ++i) {
        auto* c = static_cast<Chunk*>(cc.chunks[i]);
        if (c->size >= need && (best == cc.chunks.size() || c->size < static_cast<Chunk*>(cc.chunks[best])->size))
            best = i;
    }
    if (best != cc.chunks.size()) {
        chunk = static_cast<Chunk*>(cc.chunks[best]);
        cc.chunks[best] = cc.chunks.back();
        cc.chunks.pop_back();
        cc.bytes -= chunk->size + sizeof(Chunk);
    }
#endif
    if (!chunk) {
        std::size_t size = std::max(need, kChunkSize);
        void* mem = std::malloc(sizeof(Chunk) + size);
        if (!mem) throw std::bad_alloc();
        chunk = static_cast<Chunk*>(mem);
        chunk->size = size;
    }
    chunk->next = head_;
    head_ = chunk;
    cur_ = chunk->data();
    end_ = cur_ + chunk->size;
    return allocate(n, align);
}

}  // namespace oru::xml
