// The module's exports. The page's loader (web/src/core/loader.ts) is the only caller:
//   ptr = oru_alloc(n); write bytes; ok = oru_call(name, nameLen, input, inputLen); oru_free(ptr)
//   then oru_result_ptr()/oru_result_len() hold the output (or the error JSON when ok == 0) until
//   the next call.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wasm/dispatch.h"

namespace {
std::string g_result;
}

extern "C" {

__attribute__((export_name("oru_alloc"))) void* oru_alloc(std::size_t n) { return std::malloc(n ? n : 1); }

__attribute__((export_name("oru_free"))) void oru_free(void* p) { std::free(p); }

__attribute__((export_name("oru_call"))) int oru_call(const char* name, std::size_t name_len,
                                                      const char* input, std::size_t input_len) {
    auto r = oru::bridge::dispatch({name, name_len}, {input, input_len});
    g_result = std::move(r.bytes);
    return r.ok ? 1 : 0;
}

__attribute__((export_name("oru_result_ptr"))) const char* oru_result_ptr() { return g_result.data(); }

__attribute__((export_name("oru_result_len"))) std::size_t oru_result_len() { return g_result.size(); }

__attribute__((export_name("oru_result_clear"))) void oru_result_clear() {
    std::string().swap(g_result);
}

}
