#pragma once
// A compact text form of a record tree for assertions: elements as name[attr=value ...](children),
// text records as quoted strings, so adjacent text records stay visible as separate items.
#include <ostream>
#include <string>

#include "xml/node.h"

namespace oru::xml::testing {

inline std::string dump(const Node& n) {
    if (n.is_text()) return "\"" + std::string(n.value()) + "\"";
    std::string out(n.name());
    if (!n.attrs().empty()) {
        out += '[';
        bool first = true;
        for (const Attr& a : n.attrs()) {
            if (!first) out += ' ';
            first = false;
            out += std::string(a.name) + "=" + std::string(a.value);
        }
        out += ']';
    }
    if (!n.children().empty()) {
        out += '(';
        bool first = true;
        for (const Node& c : n.children()) {
            if (!first) out += ',';
            first = false;
            out += dump(c);
        }
        out += ')';
    }
    return out;
}

}  // namespace oru::xml::testing

namespace oru::xml {
// Lets test failures show records in the dump form.
inline void PrintTo(const Node& n, std::ostream* os) { *os << testing::dump(n); }
}  // namespace oru::xml
