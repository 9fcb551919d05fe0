// Writing records back as math elements, in the schema's order.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "omml/omml.h"
#include "opc/errors.h"

namespace oru::omml {

namespace {

using xml::Node;
using Nodes = std::vector<Node>;

// Throws for a null record (the type reads "null") and for a type value outside the enumeration
// (its number as text); it never returns, so callers need no value after it.
[[noreturn]] void unknownType(const std::string& type) {
    throw opc::ParseError("math/unknown-node-type", "ooxmlMath: unknown type " + type, {{"type", type}});
}

// Builds an element with no attributes whose children are the given nodes in order; raw records
// kept from the source are passed in the same way as freshly built ones.
Node el(xml::Document& out, std::string_view name, const Nodes& children) {
    return out.el(name, {}, std::span<const Node>(children.data(), children.size()));
}

// Builds an empty element with a single "m:val" attribute, for example valElement(out, "m:chr",
// "x") gives <m:chr m:val="x"/>.
Node valElement(xml::Document& out, std::string_view name, const std::string& value) {
    xml::Attr a{"m:val", value};
    return out.el(name, std::span<const xml::Attr>(&a, 1), {});
}

// Declared ahead because argument and every structure writer call back into it for nested records.
Node render(xml::Document& out, const Math* rec);

// Renders each record of the argument in order under one element named `name`. An empty argument
// still gives an empty element, so a radical without a degree writes an empty "m:deg". A null item
// throws from render.
Node argument(xml::Document& out, std::string_view name, const Argument& arg) {
    Nodes kids;
    kids.reserve(arg.size());
    for (const MathPtr& item : arg) kids.push_back(render(out, item.get()));
    return el(out, name, kids);
}

// A typed property value to write into the properties element when set.
struct TypedOut {
    std::string_view name;
    // A reference to the record's field, or to the static empty value in render; it must outlive
    // the props call, which holds for the lists built inside each call expression.
    const std::optional<std::string>& value;
};

// The properties element, when there is something typed to write or the source had one: the
// typed children first, then the kept ones.
[[gnu::noinline]] void props(xml::Document& out, std::string_view prName, std::initializer_list<TypedOut> typed,
                            const Math& rec, Nodes& kids) {
    // Typed values come first, in the order the caller lists them, and only the ones that are set.
    Nodes pr;
    for (const TypedOut& t : typed)
        if (t.value) pr.push_back(valElement(out, t.name, *t.value));
    // Nothing is written when nothing typed is set and the source had no properties element. For
    // example, a built fraction writes no "m:fPr", while a fraction read with an empty "m:fPr" has
    // an empty `_prExtras` and writes "m:fPr" back empty.
    if (pr.empty() && !rec._prExtras) return;
    if (rec._prExtras) pr.insert(pr.end(), rec._prExtras->begin(), rec._prExtras->end());
    kids.push_back(el(out, prName, pr));
}

// These three kept run properties are written before "m:sty" and every other kept one after it,
// which is the schema order the writer normalises to.
bool leadingRunProp(const Node& n) {
    auto name = n.name();
    return name == "m:lit" || name == "m:nor" || name == "m:scr";
}

// Writes "m:rPr" only when the record has one, then the other kept children such as "w:rPr", then
// one "m:t" last. That "m:t" is written even for empty text and always carries
// xml:space="preserve" so that edge spaces survive; text read from several "m:t" comes back in
// this one.
[[gnu::noinline]] Node run(xml::Document& out, const Math& rec) {
    Nodes kids;
    if (rec.rPr) {
        Nodes pr;
        for (const Node& n : rec.rPr->_extras)
            if (leadingRunProp(n)) pr.push_back(n);
        if (rec.rPr->sty) pr.push_back(valElement(out, "m:sty", *rec.rPr->sty));
        for (const Node& n : rec.rPr->_extras)
            if (!leadingRunProp(n)) pr.push_back(n);
        kids.push_back(el(out, "m:rPr", pr));
    }
    kids.insert(kids.end(), rec._extras.begin(), rec._extras.end());
    xml::Attr space{"xml:space", "preserve"};
    Nodes text;
    if (!rec.text.empty()) text.push_back(out.text(rec.text));
    kids.push_back(
        out.el("m:t", std::span<const xml::Attr>(&space, 1), std::span<const Node>(text.data(), text.size())));
    return el(out, "m:r", kids);
}

// One writer per structure, kept out of line so that the recursion (render -> a structure's
// writer -> argument -> render) carries only small frames: the WebAssembly stack is small.

[[gnu::noinline]] Node writeOMath(xml::Document& out, const Math& rec) {
    Nodes kids;
    for (const MathPtr& c : rec.children) kids.push_back(render(out, c.get()));
    return el(out, "m:oMath", kids);
}

[[gnu::noinline]] Node writeOMathPara(xml::Document& out, const Math& rec) {
    // Kept child elements such as "m:oMathParaPr" come first and the equations follow, so their
    // order among each other in the source is not kept.
    Nodes kids(rec._extras.begin(), rec._extras.end());
    for (const MathPtr& c : rec.children) kids.push_back(render(out, c.get()));
    return el(out, "m:oMathPara", kids);
}

// Each structure writer puts the properties element first and then its arguments in schema order,
// whatever order the source used.
[[gnu::noinline]] Node writeFrac(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:fPr", {}, rec, kids);
    kids.push_back(argument(out, "m:num", rec.numerator));
    kids.push_back(argument(out, "m:den", rec.denominator));
    return el(out, "m:f", kids);
}

[[gnu::noinline]] Node writeSSup(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:sSupPr", {}, rec, kids);
    kids.push_back(argument(out, "m:e", rec.base));
    kids.push_back(argument(out, "m:sup", rec.sup));
    return el(out, "m:sSup", kids);
}

[[gnu::noinline]] Node writeSSub(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:sSubPr", {}, rec, kids);
    kids.push_back(argument(out, "m:e", rec.base));
    kids.push_back(argument(out, "m:sub", rec.sub));
    return el(out, "m:sSub", kids);
}

[[gnu::noinline]] Node writeSSubSup(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:sSubSupPr", {}, rec, kids);
    kids.push_back(argument(out, "m:e", rec.base));
    kids.push_back(argument(out, "m:sub", rec.sub));
    kids.push_back(argument(out, "m:sup", rec.sup));
    return el(out, "m:sSubSup", kids);
}

[[gnu::noinline]] Node writeRad(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:radPr", {}, rec, kids);
    // The degree is written before the base; reading finds both by name, so the order in the
    // record does not matter.
    kids.push_back(argument(out, "m:deg", rec.degree));
    kids.push_back(argument(out, "m:e", rec.base));
    return el(out, "m:rad", kids);
}

[[gnu::noinline]] Node writeNary(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:naryPr", {{"m:chr", rec.op}}, rec, kids);
    kids.push_back(argument(out, "m:sub", rec.sub));
    kids.push_back(argument(out, "m:sup", rec.sup));
    kids.push_back(argument(out, "m:e", rec.body));
    return el(out, "m:nary", kids);
}

[[gnu::noinline]] Node writeD(xml::Document& out, const Math& rec) {
    Nodes kids;
    // The delimiter characters are written as begin, separator, end. Each entry of args becomes
    // one "m:e", and a record with no args writes only the properties.
    props(out, "m:dPr", {{"m:begChr", rec.open}, {"m:sepChr", rec.sep}, {"m:endChr", rec.close}}, rec, kids);
    for (const Argument& a : rec.args) kids.push_back(argument(out, "m:e", a));
    return el(out, "m:d", kids);
}

[[gnu::noinline]] Node writeFunc(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:funcPr", {}, rec, kids);
    kids.push_back(argument(out, "m:fName", rec.name));
    kids.push_back(argument(out, "m:e", rec.body));
    return el(out, "m:func", kids);
}

[[gnu::noinline]] Node writeMatrix(xml::Document& out, const Math& rec) {
    Nodes kids;
    props(out, "m:mPr", {}, rec, kids);
    // Each row becomes one "m:mr" and each cell one "m:e" inside it; an empty row gives an empty
    // "m:mr".
    for (const std::vector<Argument>& row : rec.rows) {
        Nodes cells;
        cells.reserve(row.size());
        for (const Argument& cell : row) cells.push_back(argument(out, "m:e", cell));
        kids.push_back(el(out, "m:mr", cells));
    }
    return el(out, "m:m", kids);
}

// Accent, bar and box: properties, then the base.
[[gnu::noinline]] Node writeWithBase(xml::Document& out, const Math& rec, std::string_view name,
                                     std::string_view prName, std::string_view typedName,
                                     const std::optional<std::string>& typedValue) {
    Nodes kids;
    // For box, the name is empty and the value is the empty static, so nothing typed is written
    // and the properties appear only when the source had them.
    props(out, prName, {{typedName, typedValue}}, rec, kids);
    kids.push_back(argument(out, "m:e", rec.base));
    return el(out, name, kids);
}


Node render(xml::Document& out, const Math* rec) {
    if (!rec) unknownType("null");
    // Gives box a long-lived empty value for TypedOut's reference to bind to.
    static const std::optional<std::string> none;
    switch (rec->type) {
        case MathType::oMath: return writeOMath(out, *rec);
        case MathType::oMathPara: return writeOMathPara(out, *rec);
        case MathType::mathRun: return run(out, *rec);
        case MathType::frac: return writeFrac(out, *rec);
        case MathType::sSup: return writeSSup(out, *rec);
        case MathType::sSub: return writeSSub(out, *rec);
        case MathType::sSubSup: return writeSSubSup(out, *rec);
        case MathType::rad: return writeRad(out, *rec);
        case MathType::nary: return writeNary(out, *rec);
        case MathType::d: return writeD(out, *rec);
        case MathType::func: return writeFunc(out, *rec);
        case MathType::m: return writeMatrix(out, *rec);
        case MathType::acc: return writeWithBase(out, *rec, "m:acc", "m:accPr", "m:chr", rec->chr);
        case MathType::bar: return writeWithBase(out, *rec, "m:bar", "m:barPr", "m:pos", rec->pos);
        case MathType::box: return writeWithBase(out, *rec, "m:box", "m:boxPr", "", none);
        // The kept source element is returned as it is, so it still belongs to the source
        // Document's arena.
        case MathType::mathUnknown: return rec->node;
    }
    // Reached only for a type value outside the enumeration; for example, a type of 200 throws
    // with the message "ooxmlMath: unknown type 200".
    unknownType(std::to_string(static_cast<int>(rec->type)));
}

}  // namespace

// All three wrappers go through render, which writes whatever element the record's type names.
Node renderOMath(xml::Document& out, const Math& record) { return render(out, &record); }
Node renderOMathPara(xml::Document& out, const Math& record) { return render(out, &record); }
Node renderMathElement(xml::Document& out, const Math& record) { return render(out, &record); }

}  // namespace oru::omml
