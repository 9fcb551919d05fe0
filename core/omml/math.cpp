// Type names and the builders that make new records.
#include <utility>

#include "omml/omml.h"

namespace oru::omml {

// Gives the spelling of each enumerator; a value outside the enumerators falls out of the switch
// and gets an empty view.
std::string_view typeName(MathType type) {
    switch (type) {
        case MathType::oMath: return "oMath";
        case MathType::oMathPara: return "oMathPara";
        case MathType::mathRun: return "mathRun";
        case MathType::frac: return "frac";
        case MathType::sSup: return "sSup";
        case MathType::sSub: return "sSub";
        case MathType::sSubSup: return "sSubSup";
        case MathType::rad: return "rad";
        case MathType::nary: return "nary";
        case MathType::d: return "d";
        case MathType::func: return "func";
        case MathType::m: return "m";
        case MathType::acc: return "acc";
        case MathType::bar: return "bar";
        case MathType::box: return "box";
        case MathType::mathUnknown: return "mathUnknown";
    }
    return {};
}

namespace {

// A default record with only its type set; each builder below fills just the fields its structure
// uses.
Math of(MathType type) {
    Math m;
    m.type = type;
    return m;
}

// Moves the finished record into a shared pointer to const, so it is not changed after it is
// built.
MathPtr share(Math m) { return std::make_shared<const Math>(std::move(m)); }

}  // namespace

// rPr is set only when a style is given, and the second RunProps member is left empty.
MathPtr r(std::string text, std::optional<std::string> style) {
    Math m = of(MathType::mathRun);
    m.text = std::move(text);
    if (style) m.rPr = RunProps{std::move(style), {}};
    return share(std::move(m));
}

MathPtr frac(Arg numerator, Arg denominator) {
    Math m = of(MathType::frac);
    m.numerator = std::move(numerator.items);
    m.denominator = std::move(denominator.items);
    return share(std::move(m));
}

MathPtr sup(Arg base, Arg sup) {
    Math m = of(MathType::sSup);
    m.base = std::move(base.items);
    m.sup = std::move(sup.items);
    return share(std::move(m));
}

MathPtr sub(Arg base, Arg sub) {
    Math m = of(MathType::sSub);
    m.base = std::move(base.items);
    m.sub = std::move(sub.items);
    return share(std::move(m));
}

MathPtr subSup(Arg base, Arg sub, Arg sup) {
    Math m = of(MathType::sSubSup);
    m.base = std::move(base.items);
    m.sub = std::move(sub.items);
    m.sup = std::move(sup.items);
    return share(std::move(m));
}

MathPtr rad(Arg base, Arg degree) {
    Math m = of(MathType::rad);
    m.base = std::move(base.items);
    m.degree = std::move(degree.items);
    return share(std::move(m));
}

MathPtr nary(std::optional<std::string> op, Arg sub, Arg sup, Arg body) {
    Math m = of(MathType::nary);
    m.op = std::move(op);
    m.sub = std::move(sub.items);
    m.sup = std::move(sup.items);
    m.body = std::move(body.items);
    return share(std::move(m));
}

MathPtr delim(Arg content, DelimChars chars) {
    Math m = of(MathType::d);
    m.open = std::move(chars.open);
    m.close = std::move(chars.close);
    m.sep = std::move(chars.sep);
    // The content becomes the single entry of args, the list that walk in linear.cpp reads for
    // this type.
    m.args.push_back(std::move(content.items));
    return share(std::move(m));
}

MathPtr func(Arg name, Arg body) {
    Math m = of(MathType::func);
    m.name = std::move(name.items);
    m.body = std::move(body.items);
    return share(std::move(m));
}

// Each row becomes a vector of Arguments in the given order. Rows keep their own lengths; none is
// padded.
MathPtr matrix(std::vector<std::vector<Arg>> rows) {
    Math m = of(MathType::m);
    for (auto& row : rows) {
        std::vector<Argument> cells;
        cells.reserve(row.size());
        for (auto& cell : row) cells.push_back(std::move(cell.items));
        m.rows.push_back(std::move(cells));
    }
    return share(std::move(m));
}

MathPtr oMath(Argument items) {
    Math m = of(MathType::oMath);
    m.children = std::move(items);
    return share(std::move(m));
}

// Items that are already oMath are kept; any other item, including a null one, is wrapped in its
// own oMath. Example: [oMath A, run x] becomes [oMath A, oMath[x]].
MathPtr oMathPara(Argument items) {
    Math m = of(MathType::oMathPara);
    for (auto& item : items) {
        if (item && item->type == MathType::oMath)
            m.children.push_back(std::move(item));
        else
            m.children.push_back(oMath({std::move(item)}));
    }
    return share(std::move(m));
}

}  // namespace oru::omml
