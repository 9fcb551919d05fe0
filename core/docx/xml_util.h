#pragma once
// Small helpers over XML element records shared by the readers and writers of the DOCX tree.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/tree.h"
#include "xml/document.h"
#include "xml/node.h"

namespace oru::docx {

inline std::string_view prefix_of(std::string_view qname) {
    auto c = qname.find(':');
    return c == std::string_view::npos ? std::string_view() : qname.substr(0, c);
}
inline std::string_view local_of(std::string_view qname) {
    auto c = qname.find(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

OptStr opt_attr(const xml::Node& n, std::string_view name);
// The ordinary number conversion: surrounding blanks ignored, "" or junk gives NaN.
double to_number(std::string_view s);
OptNum opt_num(const xml::Node& n, std::string_view name);
// Numbers are written back in their shortest exact form ("24", "1.5", "NaN").
std::string format_number(double v);
// A toggle: present without a value, or with any value but "0", "false", "off", is true.
bool toggle_value(const xml::Node& n);
// The same for a toggle held in a named attribute.
bool toggle_value_attr(const xml::Node& n, std::string_view name);
// Whether every attribute of n is among the names given.
bool attrs_within(const xml::Node& n, std::initializer_list<std::string_view> names);
// Whether n has element children, or text other than whitespace.
bool has_content(const xml::Node& n);
// Child elements only (whitespace text dropped).
std::vector<xml::Node> child_elements(const xml::Node& n);

// Builds element records in a Document arena; attributes and children are collected first.
class ElementBuilder {
public:
    explicit ElementBuilder(std::string_view name) : name_(name) {}
    ElementBuilder& attr(std::string_view name, std::string_view value) {
        attrs_.emplace_back(std::string(name), std::string(value));
        return *this;
    }
    ElementBuilder& attr(std::string_view name, const std::string& value) { return attr(name, std::string_view(value)); }
    ElementBuilder& attr(std::string_view name, const char* value) { return attr(name, std::string_view(value)); }
    ElementBuilder& attr(std::string_view name, const OptStr& value) {
        if (value) attr(name, *value);
        return *this;
    }
    ElementBuilder& num(std::string_view name, const OptNum& value) {
        if (value) attr(name, format_number(*value));
        return *this;
    }
    ElementBuilder& child(const xml::Node& n) {
        children_.push_back(n);
        return *this;
    }
    ElementBuilder& children(const std::vector<xml::Node>& ns) {
        children_.insert(children_.end(), ns.begin(), ns.end());
        return *this;
    }
    std::vector<xml::Node>& kids() { return children_; }
    bool empty() const { return attrs_.empty() && children_.empty(); }
    xml::Node build(xml::Document& doc) const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> attrs_;
    std::vector<xml::Node> children_;
};

// An element with one "w:val"-style attribute, or none.
xml::Node val_element(xml::Document& doc, std::string_view name, const OptStr& val, std::string_view attr = "w:val");
// A toggle element: no attribute for true, w:val "0" for false.
xml::Node toggle_element(xml::Document& doc, std::string_view name, bool value);

}  // namespace oru::docx
