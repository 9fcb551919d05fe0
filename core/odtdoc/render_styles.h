#pragma once
// The automatic styles a save makes for re-rendered content: "ORP" paragraph styles, "ORT" text
// styles, "ORC" table column styles and "ORK" table cell styles. Each name is the family's prefix
// and the lowest number, from the count made so far plus one, that no existing style uses;
// identical requests share one style.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "odt/style_auto.h"

namespace oru::odtdoc {

class GeneratedStyles {
public:
    explicit GeneratedStyles(std::set<std::string> used) : used_(std::move(used)) {}

    // The name of a style with these contents (style.name is ignored); prefix "ORP", "ORT", ...
    std::string request(const std::string& prefix, odt::AutoStyle style);
    const std::vector<odt::AutoStyle>& made() const { return made_; }
    void reserve(const std::string& name) { used_.insert(name); }

private:
    std::set<std::string> used_;
    std::map<std::string, int> counts_;         // prefix -> styles made
    std::map<std::string, std::string> byKey_;  // contents -> name
    std::vector<odt::AutoStyle> made_;
};

// The attributes of a property group with one attribute set (added at the end when new) or,
// for an empty value, removed.
void setAttr(std::vector<odf::OwnedAttr>& attrs, const std::string& name, const std::string& value);
void removeAttr(std::vector<odf::OwnedAttr>& attrs, const std::string& name);

}  // namespace oru::odtdoc
