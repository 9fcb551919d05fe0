/*
 * Turns error details and whole errors into JSON text, finds a detail by key, and reads the
 * message of a wrapped cause.
 */
#include "opc/errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace oru::opc {

std::string ContextValue::toJson() const {
    if (!isNumber_) return json_quote(text_);
    // JSON has no NaN or infinity, so those values become null.
    if (!std::isfinite(number_)) return "null";
    // Whole numbers smaller in size than 2^53 convert to long long exactly and print without a
    // fraction, so 3.0 gives "3".
    if (number_ == std::trunc(number_) && std::fabs(number_) < 9.007199254740992e15) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(number_));
        return std::string(buf, r.ptr);
    }
    char buf[40];
    // Seventeen significant digits read back as the same double, so 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", number_);
    return buf;
}

const ContextValue* OoxmlError::contextValue(std::string_view key) const noexcept {
    for (const auto& [k, v] : context_)
        if (k == key) return &v;
    return nullptr;
}

std::string OoxmlError::causeMessage() const {
    if (!cause_) return {};
    try {
        // Rethrowing is the only way to reach the exception inside an exception_ptr; a cause that
        // is not a std::exception gives "unknown error".
        std::rethrow_exception(cause_);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string OoxmlError::toJson() const {
    std::string out = "{\"name\":" + json_quote(name()) + ",\"code\":" + json_quote(code()) +
                      ",\"message\":" + json_quote(what());
    if (!context_.empty()) {
        out += ",\"context\":{";
        bool first = true;
        for (const auto& [k, v] : context_) {
            if (!first) out += ',';
            first = false;
            out += json_quote(k) + ":" + v.toJson();
        }
        out += '}';
    }
    if (cause_) out += ",\"cause\":" + json_quote(causeMessage());
    return out + "}";
}

bool isOoxmlError(const std::exception& e) noexcept { return dynamic_cast<const OoxmlError*>(&e) != nullptr; }

}  // namespace oru::opc
