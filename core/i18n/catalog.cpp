/*
 * Turns JSON into a tree of CatalogNode records whose leaves are texts, and walks that tree for
 * lookups, merges and flattening. node_from_json builds the tree recursively while checking names,
 * find splits a dotted key and descends one name at a time, merge_into overlays one tree on
 * another, and collect flattens the leaves back into dotted keys. The built-in catalogues are
 * parsed from the generated byte array on the first call to builtin_catalogs and then kept.
 */
#include "i18n/catalog.h"

#include <cstddef>

#include "base/error.h"
#include "json/json.h"

namespace oru::i18n {

// Defined in the source file the build generates from messages.json.
extern const unsigned char kMessagesJson[];
extern const std::size_t kMessagesJsonSize;

namespace {

// `path` is the dotted location used only in error messages; names must be non-empty and free of
// dots so that Catalog::find can split a key on "." without ambiguity.
CatalogNode node_from_json(std::string name, const json::Value& v, const std::string& path) {
    CatalogNode n;
    n.name = std::move(name);
    if (v.is_string()) {
        n.is_text = true;
        n.text = v.as_string();
        return n;
    }
    if (!v.is_object()) throw Error("i18n/bad-catalog", "i18n: " + path + " is neither a text nor a record");
    for (const auto& [key, child] : v.as_object()) {
        if (key.empty() || key.find('.') != std::string::npos)
            throw Error("i18n/bad-catalog", "i18n: bad name \"" + key + "\" under " + path);
        CatalogNode c = node_from_json(key, child, path.empty() ? key : path + "." + key);
        // A repeated name replaces the earlier one, as a JavaScript object literal would.
        bool replaced = false;
        // Replacing in place keeps the first position: {"a":"x","b":"y","a":"z"} yields the
        // children a="z", b="y".
        for (auto& existing : n.children)
            if (existing.name == c.name) {
                existing = std::move(c);
                replaced = true;
                break;
            }
        if (!replaced) n.children.push_back(std::move(c));
    }
    return n;
}

const CatalogNode* child(const CatalogNode& n, std::string_view name) {
    for (const auto& c : n.children)
        if (c.name == name) return &c;
    return nullptr;
}

void merge_into(CatalogNode& into, const CatalogNode& from) {
    // A text on either side replaces the whole target, so a text overwrites a record and a record
    // overwrites a text, bringing its subtree with it.
    if (from.is_text || into.is_text) {
        into = from;
        return;
    }
    for (const auto& c : from.children) {
        CatalogNode* target = nullptr;
        for (auto& existing : into.children)
            if (existing.name == c.name) target = &existing;
        if (target) merge_into(*target, c);
        else into.children.push_back(c);
    }
}

void collect(const CatalogNode& n, const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) {
    for (const auto& c : n.children) {
        std::string key = prefix.empty() ? c.name : prefix + "." + c.name;
        if (c.is_text) out.emplace_back(key, c.text);
        else collect(c, key, out);
    }
}

}  // namespace

Catalog Catalog::from_json(const json::Value& object) {
    if (!object.is_object()) throw Error("i18n/bad-catalog", "i18n: a catalogue must be a record");
    Catalog c;
    c.root_ = node_from_json("", object, "");
    return c;
}

// Takes one name per step: "ask.unsaved" looks up "ask" under the root, then "unsaved" under that
// node. Passing through a text or a missing name gives nullptr, and an empty segment such as in
// "ask." never matches because names are never empty.
const CatalogNode* Catalog::find(std::string_view key) const {
    const CatalogNode* n = &root_;
    while (n) {
        auto dot = key.find('.');
        n = n->is_text ? nullptr : child(*n, key.substr(0, dot));
        if (dot == std::string_view::npos) return n;
        key.remove_prefix(dot + 1);
    }
    return nullptr;
}

void Catalog::merge(const Catalog& other) { merge_into(root_, other.root_); }

std::vector<std::pair<std::string, std::string>> Catalog::texts() const {
    std::vector<std::pair<std::string, std::string>> out;
    collect(root_, "", out);
    return out;
}

Catalogs parse_catalogs(std::string_view json) {
    // The catalogues are ours, but a page may hand in its own: strict text, shallow nesting.
    json::Value all = json::parse_json(json, {.max_depth = 64, .bad_utf8 = json::ParseOptions::BadUtf8::refuse});
    if (!all.is_object()) throw Error("i18n/bad-catalog", "i18n: the catalogues must be a record of languages");
    Catalogs out;
    for (const auto& [lang, cat] : all.as_object()) out[lang] = Catalog::from_json(cat);
    return out;
}

std::string_view builtin_catalog_json() {
    return {reinterpret_cast<const char*>(kMessagesJson), kMessagesJsonSize};
}

const Catalogs& builtin_catalogs() {
    // Initialised once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const Catalogs catalogs = parse_catalogs(builtin_catalog_json());
    return catalogs;
}

}  // namespace oru::i18n
