/*
 * Maps call names to handlers filled in by Registration objects and runs one by name, turning any
 * exception into an error Result.
 */
#include "wasm/dispatch.h"

#include <map>

#include "base/error.h"

namespace oru::bridge {
namespace {

// Built on first use, so registrations made by other files' static objects find the table ready,
// whatever their initialization order.
std::map<std::string, Handler, std::less<>>& registry() {
    static std::map<std::string, Handler, std::less<>> calls;
    return calls;
}

}  // namespace

Registration::Registration(const char* name, Handler handler) {
    // emplace keeps the first handler when a name is registered twice.
    registry().emplace(name, std::move(handler));
}

Result dispatch(std::string_view name, std::string_view input) {
    auto it = registry().find(name);
    if (it == registry().end())
        return {false, error_json(Error("bridge/unknown-call", "bridge: unknown call " + std::string(name)))};
    try {
        return {true, it->second(input)};
    } catch (const Error& e) {
        return {false, error_json(e)};
    } catch (const std::bad_alloc&) {
        return {false, error_json(Error("bridge/out-of-memory", "bridge: out of memory in " + std::string(name)))};
    } catch (const std::exception& e) {
        return {false, error_json(e)};
    }
}

}  // namespace oru::bridge
