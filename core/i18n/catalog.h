#pragma once
// A message catalogue: a nested record per language whose leaves are texts. A key is the path of
// names from the root joined by "." ("ask.unsaved", "loss.island.object"); a plural entry is a
// record holding the forms "one" and "other". The program's own catalogues (English and French)
// are built in from messages.json and never loaded at run time.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace oru::i18n {

struct CatalogNode {
    std::string name;
    bool is_text = false;
    std::string text;                   // when is_text
    std::vector<CatalogNode> children;  // when a record, in the order written
};

class Catalog {
public:
    Catalog() = default;
    // From a JSON object whose leaves are strings. Throws oru::Error "i18n/bad-catalog" for any
    // other kind of leaf.
    static Catalog from_json(const json::Value& object);

    // The node at this dotted key, or nullptr.
    const CatalogNode* find(std::string_view key) const;
    // Merges another catalogue into this one: records merged key by key, texts replaced.
    void merge(const Catalog& other);

    // Every text as (dotted key, text), in the order written.
    std::vector<std::pair<std::string, std::string>> texts() const;
    const CatalogNode& root() const { return root_; }

private:
    CatalogNode root_;
};

// Catalogues by language tag ("en", "fr").
using Catalogs = std::map<std::string, Catalog, std::less<>>;

// The built-in catalogues, parsed once.
const Catalogs& builtin_catalogs();
// The built-in catalogue file as written (JSON: { "en": {...}, "fr": {...} }), for the page.
std::string_view builtin_catalog_json();

// Reads a { language: catalogue } JSON text.
Catalogs parse_catalogs(std::string_view json);

}  // namespace oru::i18n
