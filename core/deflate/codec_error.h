#pragma once
// The byte codecs' errors: an upper-case E-code with a numeric errno shared by the deflate codec and
// the ZIP layer, so a caller can tell "ran out of input" from "output limit" by number as well.
#include <string>

#include "base/error.h"

namespace oru::deflate {

enum class ErrNo : int {
    Eof = 0,
    BadBlock = 1,
    BadSymbol = 2,
    BadDistance = 3,
    StreamEnd = 4,
    NoHandler = 5,
    BadFormatLegacy = 6,  // numbered for completeness; never raised
    MaxOut = 7,
    BadStream = 8,
    ExtraTooLong = 9,
    BadDate = 10,
    NameTooLong = 11,
    NoEncoder = 12,
    BadFormat = 13,
    BadMethod = 14,
    UnsafePath = 15,
    Checksum = 16,
};

// The E-code of an errno ("EEOF" for 0, ...).
const char* codeName(ErrNo n);
// The default message of an errno ("unexpected EOF" for EEOF); "unknown error" when it has none.
const char* defaultMessage(ErrNo n);

// Builds the error; an empty message takes the default one.
Error codecError(ErrNo n, const std::string& message = {});
[[noreturn]] void fail(ErrNo n, const std::string& message = {});

}  // namespace oru::deflate
