// XML text from anywhere, read as equations: every element of the tree is read as a math element
// and written back, which must never crash or fail. What is written must read back to a record
// that writes the same tree again, and must serialize.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "omml/omml.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void exercise(const oru::xml::Node& element) {
    using namespace oru;
    auto rec = element.name() == "m:oMathPara" ? omml::parseOMathPara(element)
             : element.name() == "m:oMath"     ? omml::parseOMath(element)
                                               : omml::parseMathElement(element);
    xml::Document out;
    xml::Node once = omml::renderMathElement(out, *rec);
    std::string text = xml::serialize_node(once);
    std::string preview = omml::linearText(*rec);

    // The written tree is a fixed point of reading and writing.
    auto again = omml::parseMathElement(once);
    xml::Node twice = omml::renderMathElement(out, *again);
    check(twice == once);
    check(omml::linearText(*again) == preview);
    check(!text.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    oru::xml::Document doc;
    try {
        doc = oru::xml::parse(text);
    } catch (const oru::Error&) {
        return 0;
    }
    // Every element in the tree, so equations inside any wrapper are reached.
    std::vector<const oru::xml::Node*> stack{&doc.root()};
    std::size_t visited = 0;
    while (!stack.empty() && visited < 2000) {
        const oru::xml::Node* n = stack.back();
        stack.pop_back();
        if (!n->is_element()) continue;
        ++visited;
        exercise(*n);
        for (const auto& c : n->children()) stack.push_back(&c);
    }
    return 0;
}
