// XML text from anywhere: it must parse or fail with XmlParseError, never crash or hang. What
// parses must serialize to text that parses again to the same serialization, and must survive the
// JSON form the page uses.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xml/json.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Names are not validated, so a name holding markup characters cannot be expected to read back
// the same; the round trip is checked only for trees whose names are ordinary.
bool plain_name(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c == '<' || c == '>' || c == '"' || c == '\'' || c == '=' || c == '/' || c == '!' || c == '?' ||
            c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            return false;
    return true;
}

bool plain_names(const oru::xml::Node& n) {
    if (n.is_text()) return true;
    if (!plain_name(n.name())) return false;
    for (const auto& a : n.attrs())
        if (!plain_name(a.name)) return false;
    for (const auto& c : n.children())
        if (!plain_names(c)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    oru::xml::Document doc, slow;
    std::string error, slow_error;
    try {
        doc = oru::xml::parse(text);
    } catch (const oru::xml::XmlParseError& e) {
        check(e.code() == "xml/parse-error" && std::string_view(e.what()).substr(0, 5) == "XML: ");
        check(e.offset() <= size && e.line() >= 1 && e.column() >= 1);
        error = e.what() + std::string("@") + std::to_string(e.offset());
    }
    // The one-pass reading of common tags must agree with the general reading.
    try {
        slow = oru::xml::detail::parse_without_shortcuts(text);
    } catch (const oru::xml::XmlParseError& e) {
        slow_error = e.what() + std::string("@") + std::to_string(e.offset());
    }
    check(error == slow_error);
    if (!error.empty()) return 0;
    const auto& root = doc.root();
    check(root == slow.root());
    check(root.is_element());
    std::string once = oru::xml::serialize(root);
    (void)root.text_content();

    oru::xml::Document from_json;
    check(oru::xml::from_json(from_json, oru::xml::to_json(root)) == root);

    if (plain_names(root)) {
        auto again = oru::xml::parse(once);
        std::string twice = oru::xml::serialize(again.root());
        auto third = oru::xml::parse(twice);
        check(oru::xml::serialize(third.root()) == twice);
    }
    return 0;
}
