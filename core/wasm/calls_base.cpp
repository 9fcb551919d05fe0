// Calls every build answers: the core's version, and an echo the loader's tests use to check that
// bytes cross the boundary unchanged.
#include "base/error.h"
#include "wasm/dispatch.h"
#include "base/version.h"

namespace oru::bridge {
namespace {

Registration version("core.version", [](std::string_view) {
    return std::string("{\"version\":") + json_quote(kVersion) + "}";
});

Registration echo("core.echo", [](std::string_view in) { return std::string(in); });

Registration fail("core.fail", [](std::string_view in) -> std::string {
    throw Error("core/test-failure", "core: " + std::string(in));
});

}  // namespace
}  // namespace oru::bridge
