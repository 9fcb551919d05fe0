/*
 * Resolves interface texts by key against shared catalogues and fills in their placeholders.
 * lookup tries the current language and then the fallback; t and tn turn a miss into the key
 * itself, tn picks a plural child by category, and both end in fill_placeholders. The catalogues
 * are held through a shared pointer, which add_catalog replaces with a modified copy.
 */
#include "i18n/messages.h"

#include "base/error.h"
#include "i18n/formats.h"
#include "i18n/plural.h"

namespace oru::i18n {

namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string fill_placeholders(std::string_view text, const Params& params) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // An unmatched brace is copied as one character and scanning resumes just after it, so
        // "{{x}}" with x = "1" gives "{1}"; "{}", "{a b}" and names without a parameter stay as
        // written.
        if (text[i] == '{') {
            std::size_t j = i + 1;
            while (j < text.size() && is_word_char(text[j])) ++j;
            if (j > i + 1 && j < text.size() && text[j] == '}') {
                std::string_view name = text.substr(i + 1, j - i - 1);
                const std::string* value = nullptr;
                for (const auto& [k, v] : params)
                    if (k == name) value = &v;  // the last one given wins
                if (value) {
                    out += *value;
                    i = j + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

Messages::Messages(MessagesOptions options)
    : locale_(std::move(options.locale)), fallback_(std::move(options.fallback)), catalogs_(std::move(options.catalogs)) {
    // The built-in catalogues live for the whole program: share them without owning them.
    if (!catalogs_) catalogs_ = std::shared_ptr<const Catalogs>(std::shared_ptr<const Catalogs>(), &builtin_catalogs());
}

const CatalogNode* Messages::lookup(std::string_view key) const {
    for (const std::string* lang : {&locale_, &fallback_}) {
        auto it = catalogs_->find(*lang);
        if (it == catalogs_->end()) continue;
        if (const CatalogNode* n = it->second.find(key)) return n;
    }
    return nullptr;
}

std::string Messages::t(std::string_view key, const Params& params) const {
    const CatalogNode* n = lookup(key);
    // A key that names a record, such as a plural entry, also yields the key, since only a text
    // can be filled.
    if (!n || !n->is_text) return std::string(key);
    return fill_placeholders(n->text, params);
}

std::string Messages::tn(std::string_view key, double count, Params params) const {
    const CatalogNode* n = lookup(key);
    if (!n || n->is_text) return std::string(key);
    auto form = [&](std::string_view name) -> const CatalogNode* {
        for (const auto& c : n->children)
            if (c.name == name && c.is_text) return &c;
        return nullptr;
    };
    const CatalogNode* chosen = form(plural_category(locale_, count));
    // When the category's own form is missing, "other" stands in; a record with neither yields the
    // key.
    if (!chosen) chosen = form("other");
    if (!chosen) return std::string(key);
    bool has_count = false;
    for (const auto& p : params) has_count = has_count || p.first == "count";
    // The count is added in the locale's number form only when the caller has not supplied
    // "count", so a caller can pass its own wording.
    if (!has_count) params.emplace_back("count", number(count));
    return fill_placeholders(chosen->text, params);
}

bool Messages::has(std::string_view key) const {
    auto it = catalogs_->find(locale_);
    // Only the current language is checked, so a key that is served only by the fallback still
    // reports false.
    return it != catalogs_->end() && it->second.find(key) != nullptr;
}

void Messages::set_locale(std::string language) { locale_ = std::move(language); }

void Messages::add_catalog(const std::string& language, const Catalog& catalog) {
    // Copy-on-write: the whole map is copied and then merged, so other Messages sharing the old
    // catalogues are unaffected; a language not yet present starts from an empty catalogue.
    auto copy = std::make_shared<Catalogs>(*catalogs_);
    (*copy)[language].merge(catalog);
    catalogs_ = std::move(copy);
}

std::string Messages::number(double value, NumberOptions options) const { return format_number(locale_, value, options); }

std::string Messages::format(double value, std::string_view kind, const FormatOptions& options) const {
    if (kind == "number") return number(value, options.number);
    if (kind == "currency") return format_currency(locale_, value, options.currency);
    if (kind == "date") return format_date(locale_, value);
    // Any `numeric` value other than "always" counts as auto.
    if (kind == "relative") return format_relative(locale_, value, options.unit, options.numeric != "always");
    throw Error("i18n/unknown-format", "i18n.format: unknown type \"" + std::string(kind) + "\"");
}

}  // namespace oru::i18n
