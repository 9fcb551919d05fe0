/*
 * Maps each codec errno to its E-code and default message, and builds an Error with has_errno set,
 * so codec errors reach the JSON output with their number.
 */
#include "deflate/codec_error.h"

namespace oru::deflate {

const char* codeName(ErrNo n) {
    switch (n) {
    case ErrNo::Eof: return "EEOF";
    case ErrNo::BadBlock: return "EBADBLOCK";
    case ErrNo::BadSymbol: return "EBADSYMBOL";
    case ErrNo::BadDistance: return "EBADDISTANCE";
    case ErrNo::StreamEnd: return "ESTREAMEND";
    case ErrNo::NoHandler: return "ENOHANDLER";
    // Two errnos share the EBADFORMAT code, so only the number tells them apart.
    case ErrNo::BadFormatLegacy: return "EBADFORMAT";
    case ErrNo::MaxOut: return "EMAXOUT";
    case ErrNo::BadStream: return "EBADSTREAM";
    case ErrNo::ExtraTooLong: return "EEXTRATOOLONG";
    case ErrNo::BadDate: return "EBADDATE";
    case ErrNo::NameTooLong: return "ENAMETOOLONG";
    case ErrNo::NoEncoder: return "ENOENCODER";
    case ErrNo::BadFormat: return "EBADFORMAT";
    case ErrNo::BadMethod: return "EBADMETHOD";
    case ErrNo::UnsafePath: return "EUNSAFEPATH";
    case ErrNo::Checksum: return "ECHECKSUM";
    }
    // Reached only for values outside the enum, such as an unlisted integer cast to ErrNo.
    return "EUNKNOWN";
}

const char* defaultMessage(ErrNo n) {
    switch (n) {
    case ErrNo::Eof: return "unexpected EOF";
    case ErrNo::BadBlock: return "invalid block type";
    case ErrNo::BadSymbol: return "invalid length/literal";
    case ErrNo::BadDistance: return "invalid distance";
    case ErrNo::StreamEnd: return "stream finished";
    case ErrNo::NoHandler: return "no stream handler";
    case ErrNo::MaxOut: return "output limit exceeded";
    case ErrNo::BadStream: return "invalid data";
    // BadFormatLegacy and every errno from ExtraTooLong onward have no text of their own, so with
    // an empty message they read "unknown error".
    default: return "unknown error";
    }
}

Error codecError(ErrNo n, const std::string& message) {
    // The errno is the enum's own value; MaxOut, for example, gives EMAXOUT with errno 7.
    return Error(codeName(n), message.empty() ? defaultMessage(n) : message, static_cast<int>(n));
}

void fail(ErrNo n, const std::string& message) { throw codecError(n, message); }

}  // namespace oru::deflate
