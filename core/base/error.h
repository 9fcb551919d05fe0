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
    Error(std::string code, const std::string& message)
        : std::runtime_error(message), code_(std::move(code)) {}
    // The byte codecs' form: errno 0 is a real value there ("EEOF").
    Error(std::string code, const std::string& message, int errno_value)
        : std::runtime_error(message), code_(std::move(code)), errno_(errno_value), has_errno_(true) {}

    const std::string& code() const noexcept { return code_; }
    // Whether the error carries a numeric errno (only the byte codecs' errors do).
    bool has_errno() const noexcept { return has_errno_; }
    int errno_value() const noexcept { return errno_; }

private:
    std::string code_;
    int errno_ = 0;
    bool has_errno_ = false;
};

// { "code": ..., "message": ...[, "errno": n] } as JSON text.
std::string error_json(const Error& e);
// For exceptions that are not ours: code "internal/error", the what() text as message.
std::string error_json(const std::exception& e);

// Quotes a UTF-8 string as a JSON string literal (control characters escaped).
std::string json_quote(std::string_view s);

}  // namespace oru
