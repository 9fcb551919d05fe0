#pragma once
// Equations: Office Math Markup (the "m:" namespace) read into typed records and written back.
//
// Every math element becomes one immutable record (`Math`, shared behind MathPtr; the same pointer
// means "unchanged"). The structures this module types are listed in MathType; any other element
// is kept whole as a "mathUnknown" record holding the raw element, so that it is written back as
// it was read. Arguments ("m:e", "m:num", "m:den", "m:sub", "m:sup", "m:deg", "m:fName") are
// ordered lists of records; text directly inside an argument element is not kept.
//
// Lifetime: records keep raw XML records (`_extras`, `_prExtras`, the run properties' `_extras`,
// `node` of "mathUnknown") that point into the arena of the xml::Document the source element came
// from. The caller that parsed that Document keeps it alive as long as the records are used (the
// DOCX tree holds its parsed Documents for as long as it lives). Rendering builds new elements in
// the xml::Document passed in; those elements share the raw records, so both Documents must stay
// alive while the rendered tree is used (for example until it is serialized).
//
// Reading never fails. Writing fails only for a record whose type is not one of MathType (or a
// missing record inside an argument): opc::ParseError (an oru::Error) with code
// "math/unknown-node-type", the message "ooxmlMath: unknown type " followed by the type, and the
// context { type }.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.h"
#include "xml/node.h"

namespace oru::omml {

// The OMML namespace.
inline constexpr std::string_view M_NS = "http://schemas.openxmlformats.org/officeDocument/2006/math";

enum class MathType : std::uint8_t {
    oMath,        // "m:oMath"
    oMathPara,    // "m:oMathPara"
    mathRun,      // "m:r"
    frac,         // "m:f"
    sSup,         // "m:sSup"
    sSub,         // "m:sSub"
    sSubSup,      // "m:sSubSup"
    rad,          // "m:rad"
    nary,         // "m:nary"
    d,            // "m:d"
    func,         // "m:func"
    m,            // "m:m"
    acc,          // "m:acc"
    bar,          // "m:bar"
    box,          // "m:box"
    mathUnknown,  // any other element, kept raw
};

// The record type's name as the records call it ("oMath", "mathRun", "frac", ...), or "" for a
// value outside the enumeration.
std::string_view typeName(MathType type);

struct Math;
using MathPtr = std::shared_ptr<const Math>;
// An argument: math records in order.
using Argument = std::vector<MathPtr>;
// Raw XML element records kept as read.
using RawList = std::vector<xml::Node>;

// "m:rPr" of a run: the "m:sty" value and the other children.
struct RunProps {
    std::optional<std::string> sty;
    RawList _extras;
};

// One math record. The fields in use depend on `type` (the others stay empty):
//   oMath        children (math records)
//   oMathPara    children ("oMath" records), _extras (other child elements, such as "m:oMathParaPr")
//   mathRun      text (all its "m:t" joined), rPr (present when "m:rPr" is), _extras (other
//                children, such as "w:rPr")
//   frac         numerator, denominator, _prExtras
//   sSup         base, sup, _prExtras
//   sSub         base, sub, _prExtras
//   sSubSup      base, sub, sup, _prExtras
//   rad          degree, base, _prExtras
//   nary         op ("m:chr"), sub, sup, body, _prExtras
//   d            open ("m:begChr"), close ("m:endChr"), sep ("m:sepChr"), args (one argument per
//                "m:e"), _prExtras
//   func         name, body, _prExtras
//   m            rows (one list per "m:mr" holding one argument per "m:e"), _prExtras
//   acc          chr ("m:chr"), base, _prExtras
//   bar          pos ("m:pos"), base, _prExtras
//   box          base, _prExtras
//   mathUnknown  node (the raw element)
// `_prExtras` is present (possibly empty) exactly when the structure's properties element ("m:fPr",
// "m:naryPr", ...) was present, and lists that element's children other than the typed ones, so an
// empty properties element is written back and a missing one stays missing. A typed property
// element without "m:val" gives no value.
struct Math {
    MathType type = MathType::oMath;

    Argument children;
    RawList _extras;

    std::string text;
    std::optional<RunProps> rPr;

    Argument base, sub, sup, degree, numerator, denominator, name, body;
    std::optional<std::string> op, open, close, sep, chr, pos;
    std::vector<Argument> args;
    std::vector<std::vector<Argument>> rows;
    std::optional<RawList> _prExtras;

    xml::Node node;
};

// ---- Reading ---------------------------------------------------------------------------------

// An "m:oMath" element (its children are read as math elements, whatever the element's name).
MathPtr parseOMath(const xml::Node& element);
// An "m:oMathPara" element: its "m:oMath" children typed, its other child elements raw.
MathPtr parseOMathPara(const xml::Node& element);
// Any math element, dispatched by name; an element not typed here becomes "mathUnknown".
MathPtr parseMathElement(const xml::Node& element);

// ---- Writing ---------------------------------------------------------------------------------
// The record's own type decides the element written, so the three are the same operation under
// the names callers use for the three places.

xml::Node renderOMath(xml::Document& out, const Math& record);
xml::Node renderOMathPara(xml::Document& out, const Math& record);
xml::Node renderMathElement(xml::Document& out, const Math& record);

// ---- Preview ---------------------------------------------------------------------------------

// The plain text of an equation: the text of its runs in document order (including the "m:t"
// texts inside elements kept raw), for previews and counts.
std::string linearText(const Math& record);

// ---- Builders --------------------------------------------------------------------------------

// An argument given as one record or as a list of records.
struct Arg {
    Argument items;
    Arg() = default;
    Arg(MathPtr one) {  // NOLINT: implicit on purpose
        if (one) items.push_back(std::move(one));
    }
    Arg(Argument list) : items(std::move(list)) {}  // NOLINT
    Arg(std::initializer_list<MathPtr> list) : items(list) {}
};

// Delimiter characters of delim(); unset ones are not written.
struct DelimChars {
    std::optional<std::string> open, close, sep;
};

MathPtr r(std::string text, std::optional<std::string> style = std::nullopt);
MathPtr frac(Arg numerator, Arg denominator);
MathPtr sup(Arg base, Arg sup);
MathPtr sub(Arg base, Arg sub);
MathPtr subSup(Arg base, Arg sub, Arg sup);
MathPtr rad(Arg base, Arg degree = {});
MathPtr nary(std::optional<std::string> op, Arg sub, Arg sup, Arg body);
// A delimiter around one argument.
MathPtr delim(Arg content, DelimChars chars = {});
MathPtr func(Arg name, Arg body);
MathPtr matrix(std::vector<std::vector<Arg>> rows);
MathPtr oMath(Argument items);
// Each item that is not an "oMath" record is wrapped in one.
MathPtr oMathPara(Argument items);

}  // namespace oru::omml
