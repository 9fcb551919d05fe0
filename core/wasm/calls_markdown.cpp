// The page's `md` module: Markdown text to the parse tree (JSON) or to HTML.
//
//   md.parse       {"text", "options"?}  -> the tree: {"type","sourcepos"?,fields...,"children"?}
//   md.renderHtml  {"text", "options"?}  -> {"html"}
//   md.renderMarkdown {"text", "options"?} -> {"markdown"}: the text parsed and written back as
//                  Markdown
//
// options: maxNodes, maxDepth, maxUrlLength (a number of at least 0, or "Infinity" for no limit;
// anything else keeps the default), smart, smartDashes, extendedAutolinks, sourcepos, tagfilter
// (booleans). Failures: "md/parse-not-string" when text is missing or not a string,
// "md/limit-exceeded" from the parser.
#include <cmath>
#include <string>

#include "base/error.h"
#include "json/json.h"
#include "markdown/md.h"
#include "wasm/dispatch.h"

namespace oru::bridge {
namespace {

using Json = json::Value;

const char* kindName(const Json* v) {
    if (!v) return "undefined";
    switch (v->kind()) {
    case Json::Kind::Null: return "null";
    case Json::Kind::Bool: return "boolean";
    case Json::Kind::Number: return "number";
    case Json::Kind::String: return "string";
    case Json::Kind::Array: return "array";
    default: return "object";
    }
}

std::uint64_t limit(const Json& options, std::string_view name, std::uint64_t fallback) {
    const Json* v = options.find(name);
    if (!v) return fallback;
    if (v->is_string() && v->as_string() == "Infinity") return markdown::kUnlimited;
    if (v->is_number() && std::isfinite(v->as_number()) && v->as_number() >= 0) {
        if (v->as_number() >= 1.8e19) return markdown::kUnlimited;
        return static_cast<std::uint64_t>(v->as_number());
    }
    return fallback;
}

void flag(const Json& options, std::string_view name, bool& field) {
    const Json* v = options.find(name);
    if (v && v->kind() == Json::Kind::Bool) field = v->as_bool();
}

struct Request {
    std::string text;
    markdown::Options options;
};

Request request(std::string_view in) {
    Json v = json::parse_json(in);
    const Json* text = v.is_object() ? v.find("text") : nullptr;
    if (!text || !text->is_string())
        throw markdown::ContractError("md/parse-not-string",
                                      std::string("md.parse: expected a string, got ") + kindName(text));
    Request r{text->as_string(), {}};
    if (const Json* o = v.find("options"); o && o->is_object()) {
        r.options.maxNodes = limit(*o, "maxNodes", r.options.maxNodes);
        r.options.maxDepth = limit(*o, "maxDepth", r.options.maxDepth);
        r.options.maxUrlLength = limit(*o, "maxUrlLength", r.options.maxUrlLength);
        flag(*o, "smart", r.options.smart);
        flag(*o, "smartDashes", r.options.smartDashes);
        flag(*o, "extendedAutolinks", r.options.extendedAutolinks);
        flag(*o, "sourcepos", r.options.sourcepos);
        flag(*o, "tagfilter", r.options.tagfilter);
    }
    return r;
}

Registration parse("md.parse", [](std::string_view in) {
    Request r = request(in);
    return markdown::treeJson(markdown::parse(r.text, r.options).root);
});

Registration renderHtml("md.renderHtml", [](std::string_view in) {
    Request r = request(in);
    return "{\"html\":" + json_quote(markdown::renderHtml(markdown::parse(r.text, r.options), r.options)) + "}";
});

Registration renderMarkdown("md.renderMarkdown", [](std::string_view in) {
    Request r = request(in);
    return "{\"markdown\":" + json_quote(markdown::renderMarkdown(r.text, r.options)) + "}";
});

}  // namespace
}  // namespace oru::bridge
