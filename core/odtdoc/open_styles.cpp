// Style lookups of an open: automatic styles of the story's part, named and default styles of
// styles.xml, list kinds, master pages named by block styles, pictures as assets, languages.
#include "odt/picture.h"
#include "odtdoc/open_context.h"
#include "base/strings.h"

namespace oru::odtdoc::detail {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Each style:style entry goes into table under its family and name. When defaults is given, each
// style:default-style goes into defaults under its family. Entries that are not elements, and
// other element names, are skipped. Because emplace keeps the first entry, a later style with the
// same family and name, or a second default of one family, is dropped.
void addStyles(const std::vector<odf::StyleEntry>& entries, StyleTable& table, std::map<std::string, odt::AutoStyle>* defaults) {
    for (const auto& e : entries) {
        const auto* n = std::get_if<xml::Node>(&e);
        if (!n) continue;
        if (n->name() == "style:style") {
            auto s = odt::parseAutoStyle(*n);
            table[s.family].emplace(s.name, std::move(s));
        } else if (defaults && n->name() == "style:default-style") {
            auto s = odt::parseAutoStyle(*n);
            defaults->emplace(s.family, std::move(s));
        }
    }
}

}  // namespace

// Returns the value of the first attribute whose name matches exactly, or nullopt when none does.
// An attribute that is present but empty gives an empty string, not nullopt, so callers such as
// masterOfStyle test for emptiness separately.
std::optional<std::string> attrOf(const std::vector<odf::OwnedAttr>& attrs, std::string_view name) {
    for (const auto& a : attrs)
        if (a.name == name) return a.value;
    return std::nullopt;
}

// Same first-match lookup over parsed XML attributes, building a new std::string from the matched
// value.
std::optional<std::string> attrOf(const std::vector<xml::Attr>& attrs, std::string_view name) {
    for (const auto& a : attrs)
        if (a.name == name) return std::string(a.value);
    return std::nullopt;
}

// The language must be two or three ASCII letters and keeps its case as given. The country must be
// two letters or three digits. For example, "de" with "AT" gives "de-AT", "es" with "419" gives
// "es-419", and "en" with "USA" gives "en". A missing or malformed language, or zxx or und in any
// case, gives nullopt. A malformed country is dropped and does not fail the tag.
std::optional<std::string> languageTag(std::optional<std::string_view> language, std::optional<std::string_view> country) {
    if (!language) return std::nullopt;
    auto l = *language;
    if (l.size() < 2 || l.size() > 3) return std::nullopt;
    for (char c : l)
        if (!isLetter(c)) return std::nullopt;
    auto low = ascii_lower(l);
    if (low == "zxx" || low == "und") return std::nullopt;
    std::string tag(l);
    if (country) {
        auto c = *country;
        bool two = c.size() == 2 && isLetter(c[0]) && isLetter(c[1]);
        bool three = c.size() == 3 && isDigit(c[0]) && isDigit(c[1]) && isDigit(c[2]);
        if (two || three) {
            tag += '-';
            tag.append(c.data(), c.size());
        }
    }
    return tag;
}

// Fills the shared origin's style tables and the master page names before any lookup reads them.
// Duplicate family and name pairs keep the first one read. An empty idPrefix option falls back to
// "o".
Context::Context(std::shared_ptr<const odt::OdtDocument> r, Origin& o, const OpenOptions& options)
    : read(std::move(r)), origin(o), prefix_(options.idPrefix.empty() ? "o" : options.idPrefix) {
    origin.read = read;
    for (const auto& s : read->autoStyles.styles) origin.autoStyles[s.family].emplace(s.name, s);
    if (read->styles) {
        addStyles(read->styles->styles, origin.named, &origin.defaults);
        addStyles(read->styles->automaticStyles, origin.headerAuto, nullptr);
        // A master page without style:name inserts the empty name, which masterOfStyle never
        // matches because it rejects empty names first.
        for (const auto& e : read->styles->masterStyles)
            if (const auto* n = std::get_if<xml::Node>(&e))
                if (n->name() == "style:master-page") masterNames_.insert(std::string(n->attr_or("style:name", "")));
    }
}

// Uses the scope's own table when it is set, else content.xml's automatic styles. The returned
// pointer points into that table and is null for an unknown family or name.
const odt::AutoStyle* Context::autoStyle(const StoryScope& scope, const std::string& family, const std::string& name) const {
    const StyleTable& table = scope.autos ? *scope.autos : origin.autoStyles;
    auto f = table.find(family);
    if (f == table.end()) return nullptr;
    auto s = f->second.find(name);
    return s == f->second.end() ? nullptr : &s->second;
}

// Looks only at styles.xml's named styles. There is no fallback to the family default or to
// parents.
const odt::AutoStyle* Context::namedStyle(const std::string& family, const std::string& name) const {
    auto f = origin.named.find(family);
    if (f == origin.named.end()) return nullptr;
    auto s = f->second.find(name);
    return s == f->second.end() ? nullptr : &s->second;
}

// Only the first entry of levels decides: level 1 with kind number gives "number", and any other
// first entry gives "bullet". For example, a first entry at level 2 with kind number gives
// "bullet". A missing name, no list styles, an unknown style or no levels give "other".
std::string Context::sideListKind(const std::optional<std::string>& styleName) const {
    if (!styleName || !read->listStyles) return "other";
    auto it = read->listStyles->find(*styleName);
    if (it == read->listStyles->end() || it->second.levels.empty()) return "other";
    const auto& first = it->second.levels.front();
    if (first.level == 1 && first.kind == "number") return "number";
    return "bullet";
}

// Looks for style:master-page-name first on the automatic style. When that is absent or empty, it
// looks on a named style: the automatic style's parent when one matched, else the given name
// itself. For example, auto P1 with parent Heading, where Heading names "Left", gives "Left". Only
// one parent step is taken, and a name not among masterNames_ gives nullopt.
std::optional<std::string> Context::masterOfStyle(const StoryScope& scope, const std::string& family,
                                                  const std::optional<std::string>& styleName) const {
    // masterNames_ is filled only from styles.xml, so without it no master page can match.
    if (!styleName || !read->styles) return std::nullopt;
    std::optional<std::string> master;
    std::string named = *styleName;
    if (const auto* a = autoStyle(scope, family, *styleName)) {
        master = attrOf(a->extras.attrs, "style:master-page-name");
        named = a->parentStyleName ? *a->parentStyleName : std::string();
    }
    if ((!master || master->empty()) && !named.empty())
        if (const auto* n = namedStyle(family, named)) master = attrOf(n->extras.attrs, "style:master-page-name");
    if (!master || master->empty() || !masterNames_.count(*master)) return std::nullopt;
    return master;
}

// Leading "./" pairs are stripped, then each path gets a key "m1", "m2", … in order of first
// sight, and a repeated path returns its existing key. Paths containing ':', starting with '/' or
// starting with "../" give nullopt. The key is recorded even when the part is missing or not a
// listed picture type. In that case no asset is added, but the key still takes its number.
std::optional<std::string> Context::assetOf(const std::string& href) {
    std::string path = href;
    while (path.size() >= 2 && path.compare(0, 2, "./") == 0) path.erase(0, 2);
    if (path.empty() || path.find(':') != std::string::npos || path[0] == '/' || path.compare(0, 3, "../") == 0)
        return std::nullopt;
    auto known = assetByPart_.find(path);
    if (known != assetByPart_.end()) return known->second;
    std::string key = "m";
    key += std::to_string(assetByPart_.size() + 1);
    assetByPart_.emplace(path, key);
    const Bytes* bytes = read->package ? read->package->parts.find(path) : nullptr;
    if (bytes) {
        std::string type = odt::pictureMediaType(*bytes);
        if (type == "image/png" || type == "image/jpeg" || type == "image/gif" || type == "image/webp" ||
            type == "image/bmp" || type == "image/svg+xml") {
            auto asset = std::make_shared<model::Asset>();
            // The bytes stay those of the package read (kept alive with it): no copy.
            asset->bytes = std::shared_ptr<const Bytes>(read->package, bytes);
            asset->type = type;
            assets.emplace_back(key, asset);
            assetKeys.insert(key);
        }
    }
    return key;
}

}  // namespace oru::odtdoc::detail
