// The page's `xml` module is a thin facade over these calls; records cross as JSON
// ({ type, name, attrs, children } and { type, value }).
//   xml.parse           XML text -> the root element record
//   xml.serialize       root element record -> declaration, CR LF, the serialized tree
//   xml.serializeNode   element or text record -> its serialized form
#include "wasm/dispatch.h"
#include "xml/json.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::bridge {
namespace {

Registration parse("xml.parse", [](std::string_view in) {
    auto doc = xml::parse(in);
    return xml::to_json(doc.root());
});

Registration serialize("xml.serialize", [](std::string_view in) {
    xml::Document doc;
    auto root = xml::from_json(doc, in);
    if (!root.is_element()) throw Error("xml/bad-record", "xml.serialize: the root must be an element record");
    return xml::serialize(root);
});

Registration serialize_node("xml.serializeNode", [](std::string_view in) {
    xml::Document doc;
    return xml::serialize_node(xml::from_json(doc, in));
});

}  // namespace
}  // namespace oru::bridge
