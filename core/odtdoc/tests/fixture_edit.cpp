#include "odtdoc/tests/fixture_edit.h"

#include <algorithm>

#include "base/utf.h"
#include "model/json.h"
#include "model/model_json.h"
#include "model/query.h"
#include "odf/package.h"
#include "odf/shared.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::odtdoc::test {

using model::Value;

model::DocPtr applySteps(const model::DocPtr& doc, std::vector<model::Step> steps) {
    return model::apply_transaction(doc, model::create_transaction(std::move(steps))).doc;
}

model::DocPtr typeAt(const model::DocPtr& doc, const std::string& block, std::int64_t offset, const std::string& text) {
    auto found = model::find_block(*doc, block);
    Value marks = Value::empty_object();
    model::Src src;
    if (found) {
        std::int64_t at = 0;
        for (const auto& in : found->node->inlines) {
            std::int64_t len = static_cast<std::int64_t>(model::inline_length(*in));
            if (in->type == model::InlineType::Text && offset > at && offset <= at + len) {
                marks = in->marks;
                src = in->src;
            }
            at += len;
        }
    }
    return applySteps(doc, {model::replace_step(block, offset, offset, {model::text_node(utf8_to_utf16(text), marks, src)})});
}

std::string bodyId(const model::Document& doc, std::size_t n) { return doc.stories.body[n]->id; }

namespace {

// Ids left out, object keys sorted, and neighbouring texts with the same marks joined (the source
// runs that kept them apart are gone once saved).
Value strip(const Value& v) {
    if (v.is_array()) {
        Value::Array out;
        for (const auto& x : v.as_array()) {
            Value y = strip(x);
            if (!out.empty() && y.get("type").as_string() == "text" && out.back().get("type").as_string() == "text" &&
                y.get("marks") == out.back().get("marks")) {
                out.back() = out.back().with("text", out.back().get("text").as_string() + y.get("text").as_string());
                continue;
            }
            out.push_back(y);
        }
        return Value::array(std::move(out));
    }
    if (!v.is_object()) return v;
    Value::Object out;
    for (const auto& [k, x] : v.as_object()) {
        if (k == "id" || k == "asset" || k == "start" || k == "listId" || k == "src") continue;
        out.emplace_back(k, strip(x));
    }
    std::sort(out.begin(), out.end(), [](const Value::Member& a, const Value::Member& b) { return a.first < b.first; });
    return Value::object(std::move(out));
}

// A map story keyed by ids as the list of its values.
Value values(const Value& map) {
    Value::Array out;
    if (map.is_object())
        for (const auto& [k, x] : map.as_object()) out.push_back(strip(x));
    return Value::array(std::move(out));
}

}  // namespace

std::string describe(const model::Document& doc) {
    Value j = model::document_to_json(doc);
    Value stories = j.get("stories");
    Value s = strip(stories).with("notes", values(stories.get("notes"))).with("boxes", values(stories.get("boxes")));
    Value out = Value::object({{"stories", s},
                               {"sections", strip(j.get("sections"))},
                               {"styles", j.get("styles")},
                               {"lang", j.get("lang")}});
    return model::write_json(out);
}

std::string partOf(ByteView package, const std::string& path) {
    odf::Package p = odf::package::read(package);
    const Bytes* b = p.parts.find(path);
    return b ? odf::decodeText(*b) : std::string();
}

std::string contentOf(ByteView package) { return partOf(package, "content.xml"); }

std::vector<std::string> bodyChildren(ByteView package) {
    std::string text = contentOf(package);
    xml::Document d = xml::parse(text);
    std::vector<std::string> out;
    const xml::Node* body = d.root().find_child("office:body");
    const xml::Node* t = body ? body->find_child("office:text") : nullptr;
    if (!t) return out;
    for (const auto& c : t->children())
        if (c.is_element()) out.push_back(xml::serialize_node(c));
    return out;
}

}  // namespace oru::odtdoc::test
