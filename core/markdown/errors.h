#pragma once
// Markdown errors: an oru::Error whose code starts with "md/", plus an optional context (for the
// limits: which limit, its value, and the value met). The parser never rejects text as malformed;
// it fails only on a limit or a broken internal rule.
#include <cstdint>
#include <string>

#include "base/error.h"

namespace oru::markdown {

struct MdErrorContext {
    std::string kind;          // "maxNodes", "maxDepth", "maxUrlLength"; empty when none
    std::uint64_t limit = 0;
    std::uint64_t value = 0;
};

class MdError : public Error {
public:
    MdError(std::string code, const std::string& message, MdErrorContext context = {})
        : Error(std::move(code), message), context_(std::move(context)) {}
    const MdErrorContext& context() const noexcept { return context_; }

private:
    MdErrorContext context_;
};

// The input broke a grammar rule the parser relies on (never raised for ordinary text).
class ParseError : public MdError {
public:
    using MdError::MdError;
};
class RenderError : public MdError {
public:
    using MdError::MdError;
};
// A caller's contract was broken: a limit was exceeded.
class ContractError : public MdError {
public:
    using MdError::MdError;
};

}  // namespace oru::markdown
