#pragma once
// The one error type that crosses module boundaries: a code made of an area, a slash and a name
// ("model/bad-step", "xml/parse-error") and a message that names the module first. The byte codecs
// use upper-case E-codes with a numeric errno instead ("EEOF", "EMAXOUT"); they set errno_value.
// The WebAssembly bridge and the command line turn any Error into { code, message[, errno] }.
#include <stdexcept>
#include <string>

namespace oru {

class Error : public std::runtime_error {
public:
    Error(std::string code, const std::string& message, int errno_value = 0)
        : std::runtime_error(message), code_(std::move(code)), errno_(errno_value) {}

    const std::string& code() const noexcept { return code_; }
    // 0 when the error has no numeric errno (everything but the byte codecs).
    int errno_value() const noexcept { return errno_; }

private:
    std::string code_;
    int errno_;
};

// { "code": ..., "message": ...[, "errno": n] } as JSON text.
std::string error_json(const Error& e);
// For exceptions that are not ours: code "internal/error", the what() text as message.
std::string error_json(const std::exception& e);

// Quotes a UTF-8 string as a JSON string literal (control characters escaped).
std::string json_quote(std::string_view s);

}  // namespace oru
