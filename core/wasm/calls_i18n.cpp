// The message catalogues for the page: the whole catalogue file, and lookups, plural forms,
// number formatting and the choice of language done by the core, so that the page and the
// command line show the very same texts.
//
//   i18n.catalogs  (no input)                                   -> the catalogue file, JSON as built in
//   i18n.t         {"locale","key","params"?}                   -> {"text"}
//   i18n.tn        {"locale","key","count","params"?}           -> {"text"}
//   i18n.format    {"locale","value","kind"?,"minFraction"?,"maxFraction"?,"currency"?,"unit"?,
//                   "numeric"?}                                 -> {"text"}
//   i18n.choose    {"candidates":[tag,...]}                     -> {"locale"}
#include <string>

#include "base/error.h"
#include "json/json.h"
#include "i18n/language.h"
#include "i18n/messages.h"
#include "i18n/number.h"
#include "wasm/dispatch.h"

namespace oru::bridge {
namespace {

using Json = json::Value;

// Parses the request and refuses anything but a JSON object, so each call below can look up
// members directly.
Json request(std::string_view in) {
    Json v = json::parse_json(in);
    if (!v.is_object()) throw Error("i18n/bad-request", "i18n: the request must be a JSON object");
    return v;
}

// A missing member gives the fallback, empty unless one is given; a present member of another kind
// is a bad request rather than a fallback.
std::string text_member(const Json& v, std::string_view name, std::string fallback = {}) {
    const Json* m = v.find(name);
    if (!m) return fallback;
    if (!m->is_string()) throw Error("i18n/bad-request", "i18n: " + std::string(name) + " must be a text");
    return m->as_string();
}

// Same rules for numbers: missing gives the fallback, and any non-number is refused.
double number_member(const Json& v, std::string_view name, double fallback) {
    const Json* m = v.find(name);
    if (!m) return fallback;
    if (!m->is_number()) throw Error("i18n/bad-request", "i18n: " + std::string(name) + " must be a number");
    return m->as_number();
}

// A fresh catalogue for each call, in the request's locale, or en when none is given.
i18n::Messages messages_for(const Json& v) {
    i18n::MessagesOptions o;
    o.locale = text_member(v, "locale", "en");
    return i18n::Messages(std::move(o));
}

// Placeholder values: texts as they are, numbers as plain digits.
i18n::Params params_of(const Json& v) {
    i18n::Params out;
    const Json* p = v.find("params");
    // A null params is the same as none; booleans, lists and records as values are refused.
    if (!p || p->kind() == Json::Kind::Null) return out;
    if (!p->is_object()) throw Error("i18n/bad-request", "i18n: params must be a record");
    for (const auto& [name, value] : p->as_object()) {
        if (value.is_string()) out.emplace_back(name, value.as_string());
        else if (value.is_number()) out.emplace_back(name, i18n::plain_number(value.as_number()));
        else throw Error("i18n/bad-request", "i18n: the parameter " + name + " must be a text or a number");
    }
    return out;
}

// Wraps the text as the text member of a JSON object, quoted by json_quote.
std::string text_answer(const std::string& text) { return "{\"text\":" + json_quote(text) + "}"; }

// Ignores its input and answers the built-in catalogue file unchanged.
Registration catalogs("i18n.catalogs", [](std::string_view) { return std::string(i18n::builtin_catalog_json()); });

Registration t("i18n.t", [](std::string_view in) {
    Json v = request(in);
    return text_answer(messages_for(v).t(text_member(v, "key"), params_of(v)));
});

Registration tn("i18n.tn", [](std::string_view in) {
    Json v = request(in);
    // A missing count is taken as 0.
    return text_answer(messages_for(v).tn(text_member(v, "key"), number_member(v, "count", 0), params_of(v)));
});

Registration format("i18n.format", [](std::string_view in) {
    Json v = request(in);
    i18n::FormatOptions o;
    // Fraction digits default to 0 and 3. The check is negated, so a NaN fails too; min 4 with max
    // 3, or max 21, is refused. Accepted values are cast to int, so 2.7 becomes 2.
    double min_fraction = number_member(v, "minFraction", 0), max_fraction = number_member(v, "maxFraction", 3);
    if (!(max_fraction >= 0 && max_fraction <= 20 && min_fraction >= 0 && min_fraction <= max_fraction))
        throw Error("i18n/bad-request", "i18n: fraction digits must lie between 0 and 20");
    o.number.min_fraction = static_cast<int>(min_fraction);
    o.number.max_fraction = static_cast<int>(max_fraction);
    // Defaults when missing: currency USD, unit day, numeric auto, kind number, value 0.
    o.currency = text_member(v, "currency", "USD");
    o.unit = text_member(v, "unit", "day");
    o.numeric = text_member(v, "numeric", "auto");
    return text_answer(messages_for(v).format(number_member(v, "value", 0), text_member(v, "kind", "number"), o));
});

Registration choose("i18n.choose", [](std::string_view in) {
    Json v = request(in);
    std::vector<std::string> candidates;
    if (const Json* c = v.find("candidates")) {
        if (!c->is_array()) throw Error("i18n/bad-request", "i18n: candidates must be a list");
        // Items that are not strings are skipped without error; with no candidates member, an
        // empty list goes to choose_language.
        for (const auto& item : c->as_array())
            if (item.is_string()) candidates.push_back(item.as_string());
    }
    return "{\"locale\":" + json_quote(i18n::choose_language(candidates)) + "}";
});

}  // namespace
}  // namespace oru::bridge
