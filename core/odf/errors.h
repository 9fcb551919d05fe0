#pragma once
// Errors of the OpenDocument modules: an oru::Error whose code begins "odf/parse-error/" (bad
// input), "odf/render-error/" (a tree that cannot be written) or "odf/contract-error/" (a caller
// broke the interface), with an optional context naming the module, the part, the limit and the
// values met.
#include <cstdint>
#include <exception>
#include <string>

#include "base/error.h"

namespace oru::odf {

struct ErrorContext {
    ErrorContext() = default;
    ErrorContext(std::string module_, std::string part_ = {}, std::string limit_ = {}, double max_ = 0, double actual_ = 0)
        : module(std::move(module_)), part(std::move(part_)), limit(std::move(limit_)), max(max_), actual(actual_) {}
    std::string module;  // "pkg", "manifest", "odt", ...
    std::string part;    // the part or archive entry concerned
    std::string limit;   // for the package limits: "maxParts", "maxUncompressed", "maxRatio"
    double max = 0;      // the limit's value
    double actual = 0;   // the value met
};

class OdfError : public Error {
public:
    OdfError(std::string code, const std::string& message, ErrorContext context = {}, std::string cause = {})
        : Error(std::move(code), message), context_(std::move(context)), cause_(std::move(cause)) {}
    // The name of the concrete class, as the page shows it.
    virtual const char* name() const noexcept { return "OdfError"; }
    const ErrorContext& context() const noexcept { return context_; }
    // The message of the underlying failure (an unzip or XML error), empty when none.
    const std::string& cause() const noexcept { return cause_; }

private:
    ErrorContext context_;
    std::string cause_;
};

class ParseError : public OdfError {
public:
    using OdfError::OdfError;
    const char* name() const noexcept override { return "ParseError"; }
};

class RenderError : public OdfError {
public:
    using OdfError::OdfError;
    const char* name() const noexcept override { return "RenderError"; }
};

class ContractError : public OdfError {
public:
    using OdfError::OdfError;
    const char* name() const noexcept override { return "ContractError"; }
};

inline bool isOdfError(const std::exception& e) { return dynamic_cast<const OdfError*>(&e) != nullptr; }

}  // namespace oru::odf
