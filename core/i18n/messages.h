#pragma once
// The message lookup of the interface: texts by dotted key in the current language, falling back
// to the fallback language and then to the key itself (callers use that to notice a missing
// text), with {name} placeholders, one/other plural forms and numbers in the language's form.
// A missing text never fails.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/catalog.h"
#include "i18n/number.h"

namespace oru::i18n {

// Values for the {name} placeholders of a text, already converted to text.
using Params = std::vector<std::pair<std::string, std::string>>;

// Replaces each {word} with the parameter of that name; a placeholder without one stays as written.
std::string fill_placeholders(std::string_view text, const Params& params);

struct MessagesOptions {
    std::string locale = "en";
    std::string fallback = "en";
    std::shared_ptr<const Catalogs> catalogs;  // the built-in catalogues when null
};

struct FormatOptions {
    NumberOptions number;
    std::string currency = "USD";
    std::string unit = "day";
    std::string numeric = "auto";
};

class Messages {
public:
    explicit Messages(MessagesOptions options = {});

    // The text of the key with its placeholders filled; the key itself when there is no text.
    std::string t(std::string_view key, const Params& params = {}) const;
    // The plural form of the key for the count; the parameters get "count" (the count in the
    // language's number form) unless they hold their own.
    std::string tn(std::string_view key, double count, Params params = {}) const;
    // Whether the current language has something at this key.
    bool has(std::string_view key) const;

    void set_locale(std::string language);
    // Merges a catalogue into that language: records merged key by key, texts replaced.
    void add_catalog(const std::string& language, const Catalog& catalog);

    // "number", "currency" (options.currency, default "USD"), "date" (milliseconds since the
    // epoch, UTC) or "relative" (options.unit, default "day"; options.numeric "auto" or "always")
    // in the current language. Another kind throws oru::Error "i18n/unknown-format" with the
    // message i18n.format: unknown type "<kind>".
    std::string format(double value, std::string_view kind, const FormatOptions& options = {}) const;
    std::string number(double value, NumberOptions options = {}) const;

    const std::string& locale() const { return locale_; }
    const std::string& fallback() const { return fallback_; }

private:
    const CatalogNode* lookup(std::string_view key) const;

    std::string locale_;
    std::string fallback_;
    std::shared_ptr<const Catalogs> catalogs_;  // shared until a catalogue is added
};

}  // namespace oru::i18n
