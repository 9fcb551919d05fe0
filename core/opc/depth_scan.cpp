// The nesting check that runs on raw part text before any parser sees it. It follows the markup
// only: what matters is where tags begin and end, and every character that does (<, >, /, ?, !,
// quotes, -, ]) is ASCII, so the bytes can be scanned as they are, without decoding.
#include <cstring>

#include "opc/package.h"

namespace oru::opc {

namespace {

// The position just past `close` at or after `from`, or npos.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view close) {
    std::size_t at = text.find(close, from);
    return at == std::string_view::npos ? at : at + close.size();
}

}  // namespace

bool nestsDeeperThan(std::string_view text, std::uint64_t limit) {
    std::uint64_t depth = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const void* lt = std::memchr(text.data() + i, '<', n - i);
        if (!lt) return false;
        i = static_cast<std::size_t>(static_cast<const char*>(lt) - text.data());
        std::string_view rest = text.substr(i);
        std::size_t next;
        if (rest.size() >= 2 && rest[1] == '/') {
            if (depth > 0) --depth;
            next = skipPast(text, i + 2, ">");
        } else if (rest.size() >= 2 && rest[1] == '?') {
            next = skipPast(text, i + 2, "?>");
        } else if (rest.substr(0, 4) == "<!--") {
            next = skipPast(text, i + 4, "-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            next = skipPast(text, i + 9, "]]>");
        } else if (rest.size() >= 2 && rest[1] == '!') {
            next = skipPast(text, i + 2, ">");
        } else {
            // A start tag: up to the first ">" outside quotes.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < n; ++j) {
                char c = text[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n) return false;
            if (text[j - 1] != '/' && ++depth > limit) return true;
            next = j + 1;
        }
        if (next == std::string_view::npos) return false;
        i = next;
    }
    return false;
}

}  // namespace oru::opc
