#pragma once
// The error family of the Word side (package, DOCX tree, equations): OoxmlError and its three
// kinds, ParseError (bad input), RenderError (a failure while writing) and ContractError (a caller
// broke the interface). Each carries the class's name, a code ("opc/zip-bomb", "docx/missing-body"),
// a message naming the module first, an optional record of details (`context`) and an optional
// underlying error (`cause`). They are oru::Error, so the bridge and the command line report them as
// { code, message } like any other error.
#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace oru::opc {

// One detail value: a text or a number (numbers are kept as doubles, as the page holds them).
class ContextValue {
public:
    ContextValue(std::string text) : text_(std::move(text)) {}
    ContextValue(std::string_view text) : text_(text) {}
    ContextValue(const char* text) : text_(text) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    ContextValue(I n) : number_(static_cast<double>(n)), isNumber_(true) {}
    ContextValue(double n) : number_(n), isNumber_(true) {}

    bool isNumber() const noexcept { return isNumber_; }
    double number() const noexcept { return number_; }
    const std::string& text() const noexcept { return text_; }
    // The value as JSON: a quoted string, or a number (integers without a fraction).
    std::string toJson() const;

private:
    std::string text_;
    double number_ = 0;
    bool isNumber_ = false;
};

// Details in the order they were given.
using Context = std::vector<std::pair<std::string, ContextValue>>;

class OoxmlError : public Error {
public:
    OoxmlError(std::string code, const std::string& message, Context context = {}, std::exception_ptr cause = {})
        : Error(std::move(code), message), context_(std::move(context)), cause_(std::move(cause)) {}

    // The class's name: "OoxmlError", "ParseError", "RenderError" or "ContractError".
    virtual const char* name() const noexcept { return "OoxmlError"; }
    const Context& context() const noexcept { return context_; }
    // The detail with this key, or nullptr.
    const ContextValue* contextValue(std::string_view key) const noexcept;
    // The underlying error (empty when there is none).
    std::exception_ptr cause() const noexcept { return cause_; }
    // The underlying error's message, "" when there is none.
    std::string causeMessage() const;
    // { "name", "code", "message", "context": {...} } as JSON text.
    std::string toJson() const;

private:
    Context context_;
    std::exception_ptr cause_;
};

class ParseError : public OoxmlError {
public:
    using OoxmlError::OoxmlError;
    const char* name() const noexcept override { return "ParseError"; }
};

class RenderError : public OoxmlError {
public:
    using OoxmlError::OoxmlError;
    const char* name() const noexcept override { return "RenderError"; }
};

class ContractError : public OoxmlError {
public:
    using OoxmlError::OoxmlError;
    const char* name() const noexcept override { return "ContractError"; }
};

// Whether the exception is one of the family.
bool isOoxmlError(const std::exception& e) noexcept;

}  // namespace oru::opc
