// A macro-enabled document saved as a plain one: the macro project and the parts only it uses
// leave the package, and the main document gets the plain document's media type.
#include <algorithm>

#include "docxdoc/save_state.h"
#include "opc/package.h"

namespace oru::docxdoc {

namespace {

constexpr std::string_view kPlainMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr std::string_view kPlainTemplate = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The relationship types that lead to a macro project or what belongs to it.
bool macro_link(const opc::Relationship& r) {
    return ends_with(r.Type, "/vbaProject") || ends_with(r.Type, "/wordVbaData") || ends_with(r.Type, "/keyMapCustomizations") ||
           ends_with(r.Type, "/attachedToolbars");
}

}  // namespace

void dropMacros(SaveState& st, opc::Package& pkg, const std::string& mainPart) {
    auto type = pkg.contentTypeOf(mainPart);
    if (!type || type->find("macroEnabled") == std::string::npos) return;
    bool isTemplate = type->find("Template") != std::string::npos;
    pkg.contentTypes.overrides.set(mainPart, std::string(isTemplate ? kPlainTemplate : kPlainMain));
    // The parts reached from the main document through macro links, and theirs in turn.
    std::vector<std::string> gone;
    std::vector<std::pair<std::string, opc::Relationship>> walk;
    for (const auto& r : pkg.relsOf(mainPart))
        if (macro_link(r) && !r.external()) walk.emplace_back(mainPart, r);
    while (!walk.empty()) {
        auto [owner, r] = walk.back();
        walk.pop_back();
        std::string target = opc::resolveTarget(owner, r.Target);
        if (std::find(gone.begin(), gone.end(), target) != gone.end() || !pkg.hasPart(target)) continue;
        gone.push_back(target);
        for (const auto& inner : pkg.relsOf(target))
            if (!inner.external()) walk.emplace_back(target, inner);
    }
    opc::Relationships kept;
    for (const auto& r : pkg.relsOf(mainPart))
        if (!macro_link(r)) kept.push_back(r);
    pkg.rels.set(mainPart, kept);
    for (const auto& name : gone) {
        pkg.parts.erase(name);
        pkg.rels.erase(name);
        pkg.contentTypes.overrides.erase(name);
    }
    st.loss(phrase::macrosDropped);
}

}  // namespace oru::docxdoc
