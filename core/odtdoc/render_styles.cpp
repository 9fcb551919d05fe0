/*
 * Hands out automatic style names by content. request builds a text key from the prefix, family,
 * parent, property groups, extra attributes, extra children and order. It returns the earlier name
 * when that key repeats. Otherwise it numbers a new name past every name in the used set, records
 * the name there, and keeps the style for made(). setAttr and removeAttr edit a property group's
 * attribute list by name.
 */
#include "odtdoc/render_styles.h"

#include "xml/serializer.h"

namespace oru::odtdoc {

namespace {

// Everything that makes two styles the same, in one string.
std::string contentKey(const std::string& prefix, const odt::AutoStyle& s) {
    std::string k = prefix;
    k += '\n';
    k += s.family;
    k += '\n';
    // A parent is written with a "p:" tag, so no parent name can be mistaken for the "-" written
    // when there is none.
    k += s.parentStyleName ? "p:" + *s.parentStyleName : std::string("-");
    for (const auto& [g, attrs] : s.properties) {
        k += "\ng:" + g;
        for (const auto& a : attrs) k += "\n " + a.name + "=" + a.value;
        auto pc = s.propertyChildren.find(g);
        if (pc != s.propertyChildren.end())
            for (const auto& c : pc->second) k += "\n c:" + xml::serialize_node(c);
    }
    for (const auto& a : s.extras.attrs) k += "\na:" + std::string(a.name) + "=" + std::string(a.value);
    for (const auto& c : s.extras.children) k += "\nc:" + xml::serialize_node(c);
    for (const auto& o : s.order) k += "\no:" + o;
    return k;
}

}  // namespace

std::string GeneratedStyles::request(const std::string& prefix, odt::AutoStyle style) {
    std::string key = contentKey(prefix, style);
    auto it = byKey_.find(key);
    if (it != byKey_.end()) return it->second;
    // Numbering continues from this prefix's count. If ORP1 is already used, the first request
    // yields ORP2. The next request starts at 2, skips the now-used ORP2 and yields ORP3.
    int n = ++counts_[prefix];
    std::string name = prefix + std::to_string(n);
    while (used_.count(name)) name = prefix + std::to_string(++n);
    used_.insert(name);
    style.name = name;
    made_.push_back(std::move(style));
    byKey_.emplace(std::move(key), name);
    return name;
}

void setAttr(std::vector<odf::OwnedAttr>& attrs, const std::string& name, const std::string& value) {
    // An empty value means removal, so this function never stores an attribute with an empty
    // value.
    if (value.empty()) return removeAttr(attrs, name);
    for (auto& a : attrs)
        if (a.name == name) {
            a.value = value;
            return;
        }
    attrs.push_back({name, value});
}

void removeAttr(std::vector<odf::OwnedAttr>& attrs, const std::string& name) {
    for (auto it = attrs.begin(); it != attrs.end();)
        if (it->name == name) it = attrs.erase(it);
        else ++it;
}

}  // namespace oru::odtdoc
