#pragma once
// The model's one error: a code ("model/bad-step", "model/invariant", ...) and a detail; the
// message is the code, a colon, a blank and the detail. Never caught inside the model: the caller
// that started the operation decides what to do with it.
#include <string>

#include "base/error.h"

namespace oru::model {

class ModelError : public Error {
public:
    ModelError(const std::string& code, const std::string& detail)
        : Error(code, code + ": " + detail), detail_(detail) {}
    const std::string& detail() const noexcept { return detail_; }
    static constexpr const char* name() { return "ModelError"; }

private:
    std::string detail_;
};

// Quotes a name for a detail text: "x" in double quotes.
inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace oru::model
