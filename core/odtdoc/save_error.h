#pragma once
// The one error a save raises itself: an edit the adapter cannot write into ODT yet.
#include <string>

#include "base/error.h"

namespace oru::odtdoc {

class FormatError : public Error {
public:
    FormatError(std::string code, const std::string& text) : Error(code, code + ": " + text) {}
    const char* name() const noexcept { return "FormatError"; }
};

// "format/edit-unsupported" with "<what> cannot be saved to ODT yet".
[[noreturn]] inline void unsupported(const std::string& what) {
    throw FormatError("format/edit-unsupported", what + " cannot be saved to ODT yet");
}

}  // namespace oru::odtdoc
