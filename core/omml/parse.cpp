// Reading math elements into records. Names are compared as written ("m:f"): the package's parts
// use the "m" prefix for the math namespace.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "omml/omml.h"

namespace oru::omml {

namespace {

using xml::Node;

// Every element child of an argument element, read in order; a missing element is an empty
// argument and text directly inside is not kept.
Argument readArgument(const Node* element) {
    Argument out;
    if (!element) return out;
    for (const Node& c : element->children())
        if (c.is_element()) out.push_back(parseMathElement(c));
    return out;
}

Argument childArgument(const Node& parent, std::string_view name) { return readArgument(parent.find_child(name)); }

// A typed property: the name of its element inside the properties element and where its "m:val"
// goes.
struct Typed {
    std::string_view name;
    std::optional<std::string> Math::*field;
};

// Reads the properties element prName of `element`, when present: the typed children's values
// (the first of each name wins) and every other child element into _prExtras.
// Kept out of line, as is readRun: the reading recursion should carry only small frames.
[[gnu::noinline]] void readProps(const Node& element, std::string_view prName, std::initializer_list<Typed> typed,
                                Math& out) {
    const Node* pr = element.find_child(prName);
    if (!pr) return;
    RawList extras;
    for (const Node& c : pr->children()) {
        if (!c.is_element()) continue;
        const Typed* match = nullptr;
        for (const Typed& t : typed)
            if (c.name() == t.name) match = &t;
        if (!match) {
            extras.push_back(c);
            continue;
        }
        auto& slot = out.*(match->field);
        if (!slot)
            if (auto v = c.attr("m:val")) slot = std::string(*v);
    }
    out._prExtras = std::move(extras);
}

// Records are filled in place on the heap: a Math is large, and reading recurses once per level of
// nesting, so keeping one per level on the stack would cost the small WebAssembly stack dearly.
std::shared_ptr<Math> fresh(MathType type) {
    auto m = std::make_shared<Math>();
    m->type = type;
    return m;
}

[[gnu::noinline]] MathPtr readRun(const Node& element) {
    auto rec = fresh(MathType::mathRun);
    Math& m = *rec;
    for (const Node& c : element.children()) {
        if (!c.is_element()) continue;
        if (c.name() == "m:t") {
            m.text += c.text_content();
        } else if (c.name() == "m:rPr" && !m.rPr) {
            RunProps props;
            for (const Node& p : c.children()) {
                if (!p.is_element()) continue;
                if (p.name() == "m:sty") {
                    if (!props.sty)
                        if (auto v = p.attr("m:val")) props.sty = std::string(*v);
                } else {
                    props._extras.push_back(p);
                }
            }
            m.rPr = std::move(props);
        } else {
            m._extras.push_back(c);
        }
    }
    return rec;
}

MathPtr readStructure(const Node& e, std::string_view name) {
    auto rec = fresh(MathType::mathUnknown);
    Math& m = *rec;
    if (name == "m:f") {
        m.type = MathType::frac;
        readProps(e, "m:fPr", {}, m);
        m.numerator = childArgument(e, "m:num");
        m.denominator = childArgument(e, "m:den");
    } else if (name == "m:sSup") {
        m.type = MathType::sSup;
        readProps(e, "m:sSupPr", {}, m);
        m.base = childArgument(e, "m:e");
        m.sup = childArgument(e, "m:sup");
    } else if (name == "m:sSub") {
        m.type = MathType::sSub;
        readProps(e, "m:sSubPr", {}, m);
        m.base = childArgument(e, "m:e");
        m.sub = childArgument(e, "m:sub");
    } else if (name == "m:sSubSup") {
        m.type = MathType::sSubSup;
        readProps(e, "m:sSubSupPr", {}, m);
        m.base = childArgument(e, "m:e");
        m.sub = childArgument(e, "m:sub");
        m.sup = childArgument(e, "m:sup");
    } else if (name == "m:rad") {
        m.type = MathType::rad;
        readProps(e, "m:radPr", {}, m);
        m.degree = childArgument(e, "m:deg");
        m.base = childArgument(e, "m:e");
    } else if (name == "m:nary") {
        m.type = MathType::nary;
        readProps(e, "m:naryPr", {{"m:chr", &Math::op}}, m);
        m.sub = childArgument(e, "m:sub");
        m.sup = childArgument(e, "m:sup");
        m.body = childArgument(e, "m:e");
    } else if (name == "m:d") {
        m.type = MathType::d;
        readProps(e, "m:dPr", {{"m:begChr", &Math::open}, {"m:endChr", &Math::close}, {"m:sepChr", &Math::sep}}, m);
        for (const Node& c : e.children())
            if (c.is_element() && c.name() == "m:e") m.args.push_back(readArgument(&c));
    } else if (name == "m:func") {
        m.type = MathType::func;
        readProps(e, "m:funcPr", {}, m);
        m.name = childArgument(e, "m:fName");
        m.body = childArgument(e, "m:e");
    } else if (name == "m:m") {
        m.type = MathType::m;
        readProps(e, "m:mPr", {}, m);
        for (const Node& row : e.children()) {
            if (!row.is_element() || row.name() != "m:mr") continue;
            std::vector<Argument> cells;
            for (const Node& cell : row.children())
                if (cell.is_element() && cell.name() == "m:e") cells.push_back(readArgument(&cell));
            m.rows.push_back(std::move(cells));
        }
    } else if (name == "m:acc") {
        m.type = MathType::acc;
        readProps(e, "m:accPr", {{"m:chr", &Math::chr}}, m);
        m.base = childArgument(e, "m:e");
    } else if (name == "m:bar") {
        m.type = MathType::bar;
        readProps(e, "m:barPr", {{"m:pos", &Math::pos}}, m);
        m.base = childArgument(e, "m:e");
    } else if (name == "m:box") {
        m.type = MathType::box;
        readProps(e, "m:boxPr", {}, m);
        m.base = childArgument(e, "m:e");
    } else {
        m.node = e;
    }
    return rec;
}

}  // namespace

MathPtr parseOMath(const Node& element) {
    auto rec = fresh(MathType::oMath);
    rec->children = readArgument(&element);
    return rec;
}

[[gnu::noinline]] MathPtr parseOMathPara(const Node& element) {
    auto rec = fresh(MathType::oMathPara);
    for (const Node& c : element.children()) {
        if (!c.is_element()) continue;
        if (c.name() == "m:oMath")
            rec->children.push_back(parseOMath(c));
        else
            rec->_extras.push_back(c);
    }
    return rec;
}

MathPtr parseMathElement(const Node& element) {
    if (!element.is_element()) {
        // A text record is not a math element; keep it raw rather than lose it.
        auto rec = fresh(MathType::mathUnknown);
        rec->node = element;
        return rec;
    }
    std::string_view name = element.name();
    if (name == "m:oMath") return parseOMath(element);
    if (name == "m:oMathPara") return parseOMathPara(element);
    if (name == "m:r") return readRun(element);
    return readStructure(element, name);
}

}  // namespace oru::omml
