#pragma once
// The page reaches the core through a handful of exports (see exports.cpp); all of them funnel into
// one dispatcher keyed by call name ("doc.create", "tx.apply", ...). A call takes bytes (JSON text
// or a binary buffer) and returns bytes. Any exception becomes { code, message[, errno] } here and
// nowhere else, so every call reports errors the same way.
//
// Calls register themselves from calls_<area>.cpp files with a static Registration object; those
// files are compiled straight into the module (and into the tests that use them), never into a
// static library, so their registrations are never dropped by the linker.
#include <functional>
#include <string>
#include <string_view>

namespace oru::bridge {

using Handler = std::function<std::string(std::string_view input)>;

struct Registration {
    Registration(const char* name, Handler handler);
};

struct Result {
    bool ok;
    std::string bytes;  // the call's output, or the error as JSON when !ok
};

Result dispatch(std::string_view name, std::string_view input);

}  // namespace oru::bridge
