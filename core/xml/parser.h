#pragma once
// XML text (UTF-8) into a tree of element and text records, in one left-to-right pass.
//
// Qualified names stay as written (no namespace resolution); the XML declaration, processing
// instructions, comments and document type declarations are skipped, and their contents are never
// interpreted, so no external resource is read and no declared entity is expanded. Text outside
// the root element is dropped; whitespace-only text inside elements is kept; CDATA sections become
// text records of their own, never merged with neighbouring text. A repeated attribute keeps its
// first place and its last value.
//
// Every failure is an XmlParseError with code "xml/parse-error", a message of the form
// "XML: ..." and the place where the faulty construct begins; no partial tree survives.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "xml/document.h"

namespace oru::xml {

struct ParseOptions {
    // Elements may be open inside one another at most this deep (0: no limit). Trees are walked
    // by recursive code in readers and writers; past this depth the parse fails rather than them.
    // Self-closing elements do not count, as in the package layer's depth check.
    std::size_t max_depth = 1000;
};

class XmlParseError : public Error {
public:
    XmlParseError(const std::string& message, std::size_t offset, std::size_t line, std::size_t column)
        : Error("xml/parse-error", message), offset_(offset), line_(line), column_(column) {}

    // Where the faulty construct begins: a byte offset into the text, and a line (from 1) and a
    // column (from 1, counted in characters) for messages that name the place.
    std::size_t offset() const noexcept { return offset_; }
    std::size_t line() const noexcept { return line_; }
    std::size_t column() const noexcept { return column_; }

private:
    std::size_t offset_, line_, column_;
};

Document parse(std::string_view text, const ParseOptions& options = {});

namespace detail {
// The same parse without the one-pass reading of common tags: tests and the fuzzer check that
// both give the same records or the same error.
Document parse_without_shortcuts(std::string_view text, const ParseOptions& options = {});
}  // namespace detail

}  // namespace oru::xml
