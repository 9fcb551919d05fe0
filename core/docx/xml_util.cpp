/*
 * Implements the shared element helpers: readers pull optional strings, numbers and toggles from
 * attributes, and writers format numbers and assemble elements through ElementBuilder into a
 * Document arena. Numbers round-trip, because to_number accepts only plain decimal text and
 * format_number emits the shortest text that parses back to the same double.
 */
#include "docx/xml_util.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace oru::docx {

OptStr opt_attr(const xml::Node& n, std::string_view name) {
    auto v = n.attr(name);
    if (!v) return std::nullopt;
    return std::string(*v);
}

double to_number(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    if (s.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::string t(s);
    // Only plain decimal forms count (no hexadecimal, no "inf" spelled other ways).
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::numeric_limits<double>::quiet_NaN();
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // strtod must consume the whole string, so "1.5.2" stops after "1.5" and gives NaN instead of
    // 1.5.
    if (end != t.c_str() + t.size()) return std::numeric_limits<double>::quiet_NaN();
    return v;
}

OptNum opt_num(const xml::Node& n, std::string_view name) {
    auto v = n.attr(name);
    if (!v) return std::nullopt;
    // A present but unparsable attribute gives NaN, not nullopt, so callers can tell junk from
    // absence.
    return to_number(*v);
}

std::string format_number(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Whole values below 1e15 print without a fraction; negative zero prints "-0", which is mapped
    // to "0".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[40];
    // Precision rises until the text parses back exactly: 1.5 gives "2" at p=1 and "1.5" at p=2;
    // at 17 digits any double round-trips.
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

bool toggle_value(const xml::Node& n) {
    auto v = n.attr("w:val");
    if (!v) return true;
    // Any other value, including "" or "true", reads as true.
    return !(*v == "0" || *v == "false" || *v == "off");
}

bool toggle_value_attr(const xml::Node& n, std::string_view name) {
    auto v = n.attr(name);
    if (!v) return true;
    return !(*v == "0" || *v == "false" || *v == "off");
}

bool attrs_within(const xml::Node& n, std::initializer_list<std::string_view> names) {
    for (const auto& a : n.attrs()) {
        bool ok = false;
        for (auto nm : names)
            if (a.name == nm) ok = true;
        if (!ok) return false;
    }
    // An element with no attributes passes.
    return true;
}

bool has_content(const xml::Node& n) {
    for (const auto& c : n.children()) {
        if (c.is_element()) return true;
        for (char ch : c.value())
            if (!(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')) return true;
    }
    return false;
}

std::vector<xml::Node> child_elements(const xml::Node& n) {
    std::vector<xml::Node> out;
    for (const auto& c : n.children())
        if (c.is_element()) out.push_back(c);
    return out;
}

xml::Node ElementBuilder::build(xml::Document& doc) const {
    std::vector<xml::Attr> as;
    as.reserve(attrs_.size());
    // Attributes keep insertion order; a name added twice is passed to doc.el twice.
    for (const auto& a : attrs_) as.push_back({a.first, a.second});
    return doc.el(name_, as, children_);
}

xml::Node val_element(xml::Document& doc, std::string_view name, const OptStr& val, std::string_view attr) {
    ElementBuilder b(name);
    b.attr(attr, val);
    return b.build(doc);
}

xml::Node toggle_element(xml::Document& doc, std::string_view name, bool value) {
    ElementBuilder b(name);
    // True needs no attribute, since toggle_value reads a bare element as true.
    if (!value) b.attr("w:val", "0");
    return b.build(doc);
}

}  // namespace oru::docx
