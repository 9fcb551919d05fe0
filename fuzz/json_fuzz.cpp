// The JSON reader of the page's requests and the placeholder filling of texts: any bytes either
// parse or fail with "json/parse-error"; filling never fails.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "json/json.h"
#include "i18n/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        oru::json::Value v = oru::json::parse_json(text);
        if (const oru::json::Value* key = v.find("key"); key && key->is_string()) {
            static const oru::i18n::Messages fr({"fr", "en", nullptr});
            oru::i18n::Params params;
            if (const oru::json::Value* p = v.find("params"))
                for (const auto& [name, value] : p->as_object())
                    if (value.is_string()) params.emplace_back(name, value.as_string());
            (void)fr.t(key->as_string(), params);
            (void)fr.tn(key->as_string(), v.find("count") && v.find("count")->is_number() ? v.find("count")->as_number() : 0, params);
        }
    } catch (const oru::Error& e) {
        if (e.code() != "json/parse-error") __builtin_trap();
    }
    (void)oru::i18n::fill_placeholders(text, {{"name", "x"}});
    return 0;
}
