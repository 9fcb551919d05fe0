#pragma once
// The description of one page element: what the page creates with createElement, textContent,
// setAttribute and style.setProperty, never markup. A description is an immutable value shared
// behind ElementPtr; ElementBuilder assembles one and freezes it.
//
// Text is UTF-8. An element with both text and children holds the text first.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "json/value.h"

namespace oru::render {

struct Element;
using ElementPtr = std::shared_ptr<const Element>;
// Ordered name/value pairs: attributes, or CSS properties (custom properties included).
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Element {
    std::string tag;
    std::vector<std::string> classes;
    Pairs attrs;
    Pairs style;
    std::string text;
    std::vector<ElementPtr> children;

    // The value of an attribute or a style property, or nullptr.
    const std::string* attr(std::string_view name) const;
    const std::string* css(std::string_view name) const;
    bool has_class(std::string_view name) const;
};

class ElementBuilder {
public:
    explicit ElementBuilder(std::string tag);

    // A class given twice is kept once; an attribute or property given twice keeps its first place
    // and takes the later value.
    ElementBuilder& cls(std::string name);
    ElementBuilder& attr(std::string name, std::string value = "");
    ElementBuilder& css(std::string property, std::string value);
    ElementBuilder& text(std::string text);
    ElementBuilder& child(ElementPtr child);
    ElementBuilder& children(const std::vector<ElementPtr>& children);

    ElementPtr build() const;

private:
    Element e_;
};

// { tag, classes?, attrs?, style?, text?, children? }: attributes and style as objects in their
// order; empty fields are left out.
json::Value to_json(const Element& e);
json::Value to_json(const std::vector<ElementPtr>& elements);

// One element per line, children indented by two blanks:
//   p.orw-p.orw-h.orw-h1 [data-block=p1 role=heading aria-level=1] {margin-top:8px} "text"
// Values holding blanks, quotes or brackets are quoted; text is quoted with \" \\ \n \t escaped.
std::string dump(const Element& e);
std::string dump(const std::vector<ElementPtr>& elements);

}  // namespace oru::render
