/*
 * Drives model edits the way the editor does and turns documents and saved packages into text that
 * tests can compare. applySteps and typeAt build transactions and apply them to a document
 * pointer, returning the new document. describe serialises a document to JSON with ids and other
 * keys that vary between opens removed. partOf, contentOf and bodyChildren read parts back out of
 * package bytes. diffParts cuts each part of two packages into canonical units and reports the
 * units found on only one side, leaving meta.xml out.
 */
#include "odtdoc/tests/fixture_edit.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/utf.h"
#include "model/json.h"
#include "model/model_json.h"
#include "model/query.h"
#include "odf/package.h"
#include "odf/shared.h"
#include "xml/document.h"
#include "xml/entities.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::odtdoc::test {

using model::Value;

model::DocPtr applySteps(const model::DocPtr& doc, std::vector<model::Step> steps) {
    // Only the resulting document is returned; the input pointer is not changed, so callers can
    // keep both versions.
    return model::apply_transaction(doc, model::create_transaction(std::move(steps))).doc;
}

model::DocPtr typeAt(const model::DocPtr& doc, const std::string& block, std::int64_t offset, const std::string& text) {
    // Scans the inlines for the text run that the offset falls in or ends, so the typed text
    // inherits that run's marks and source.
    auto found = model::find_block(*doc, block);
    Value marks = Value::empty_object();
    model::Src src;
    if (found) {
        std::int64_t at = 0;
        for (const auto& in : found->node->inlines) {
            std::int64_t len = static_cast<std::int64_t>(model::inline_length(*in));
            // Because the test is offset > at, a run ending exactly at the offset matches, while
            // offset 0 matches no run and leaves the marks empty. E.g. runs "Alpha " (0 to 6) and
            // "beta" (6 to 10): offset 6 takes the marks of "Alpha ".
            if (in->type == model::InlineType::Text && offset > at && offset <= at + len) {
                marks = in->marks;
                src = in->src;
            }
            at += len;
        }
    }
    // Inserting is a replace of the empty range [offset, offset). When the block is not found the
    // step is still built, with empty marks and source, and the transaction decides whether to
    // accept it.
    return applySteps(doc, {model::replace_step(block, offset, offset, {model::text_node(utf8_to_utf16(text), marks, src)})});
}

// There is no bounds check: n must be below the number of top-level body blocks.
std::string bodyId(const model::Document& doc, std::size_t n) { return doc.stories.body[n]->id; }

namespace {

// Ids left out, object keys sorted, and neighbouring texts with the same marks joined (the source
// runs that kept them apart are gone once saved).
Value strip(const Value& v) {
    // Arrays are handled element by element; after stripping, a text node is merged into the
    // previous one when both are text and their marks compare equal.
    if (v.is_array()) {
        Value::Array out;
        for (const auto& x : v.as_array()) {
            Value y = strip(x);
            if (!out.empty() && y.get("type").as_string() == "text" && out.back().get("type").as_string() == "text" &&
                y.get("marks") == out.back().get("marks")) {
                // Joining works left to right, so three runs with equal marks fold into one: "a",
                // "b", "c" gives "abc".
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
        // These keys are dropped at every depth of the tree, not only at the top.
        if (k == "id" || k == "asset" || k == "start" || k == "listId" || k == "src") continue;
        out.emplace_back(k, strip(x));
    }
    // Sorting by key makes member order irrelevant, so two objects with the same members print
    // alike.
    std::sort(out.begin(), out.end(), [](const Value::Member& a, const Value::Member& b) { return a.first < b.first; });
    return Value::object(std::move(out));
}

// A map story keyed by ids as the list of its values.
Value values(const Value& map) {
    // The keys are ids, so only the values are kept, in the order the object holds them; anything
    // that is not an object gives an empty array.
    Value::Array out;
    if (map.is_object())
        for (const auto& [k, x] : map.as_object()) out.push_back(strip(x));
    return Value::array(std::move(out));
}

}  // namespace

std::string describe(const model::Document& doc) {
    Value j = model::document_to_json(doc);
    Value stories = j.get("stories");
    // Notes and boxes are replaced by lists of their values; styles and lang are passed through
    // without stripping.
    Value s = strip(stories).with("notes", values(stories.get("notes"))).with("boxes", values(stories.get("boxes")));
    Value out = Value::object({{"stories", s},
                               {"sections", strip(j.get("sections"))},
                               {"styles", j.get("styles")},
                               {"lang", j.get("lang")}});
    return model::write_json(out);
}

std::string partOf(ByteView package, const std::string& path) {
    odf::Package p = odf::package::read(package);
    // A missing part gives an empty string rather than an error.
    const Bytes* b = p.parts.find(path);
    return b ? odf::decodeText(*b) : std::string();
}

std::string contentOf(ByteView package) { return partOf(package, "content.xml"); }

std::vector<std::string> bodyChildren(ByteView package) {
    std::string text = contentOf(package);
    // Parsing can throw on malformed XML; only a missing office:body or office:text gives an empty
    // list.
    xml::Document d = xml::parse(text);
    std::vector<std::string> out;
    const xml::Node* body = d.root().find_child("office:body");
    const xml::Node* t = body ? body->find_child("office:text") : nullptr;
    if (!t) return out;
    // Only element children are kept; text and white space between them are skipped.
    for (const auto& c : t->children())
        if (c.is_element()) out.push_back(xml::serialize_node(c));
    return out;
}

namespace {

// Also true for an empty view, because find_first_not_of returns npos when it finds nothing.
bool blankText(std::string_view v) { return v.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The element with sorted attributes and without namespace declarations or white space between
// elements (text inside paragraphs, spans and the like is kept as it is).
void canonical(std::string& out, const xml::Node& n) {
    // Text is encoded again here, so the same text gives the same escaping whatever form the
    // source used.
    if (n.is_text()) {
        out += xml::encode_text(n.value());
        return;
    }
    std::vector<xml::Attr> attrs;
    for (const auto& a : n.attrs())
        if (a.name != "xmlns" && a.name.substr(0, 6) != "xmlns:") attrs.push_back(a);
    std::sort(attrs.begin(), attrs.end(), [](const xml::Attr& a, const xml::Attr& b) { return a.name < b.name; });
    out += "<" + std::string(n.name());
    for (const auto& a : attrs) out += " " + std::string(a.name) + "=\"" + xml::encode_attr(a.value) + "\"";
    bool mixed = false;
    // A node is mixed when any text child is not blank; then every child, white space included, is
    // kept. Otherwise only element children are written, which drops indentation.
    for (const auto& c : n.children()) mixed = mixed || (c.is_text() && !blankText(c.value()));
    out += ">";
    for (const auto& c : n.children())
        if (c.is_element() || mixed) canonical(out, c);
    // Elements always get an explicit end tag, never a self-closing one, so <a/> and <a></a> give
    // the same unit.
    out += "</" + std::string(n.name()) + ">";
}

// Elements whose children are compared one by one rather than as a single unit.
bool isContainer(std::string_view name) {
    return name == "office:body" || name == "office:text" || name == "office:automatic-styles" || name == "office:styles" ||
           name == "office:master-styles" || name == "office:font-face-decls";
}

void units(const xml::Node& n, const std::string& path, std::vector<std::string>& out) {
    for (const auto& c : n.children()) {
        if (!c.is_element()) continue;
        // A container gives one unit for its own tag and attributes, without children. It then
        // recurses with its name added to the path prefix, so each child becomes a unit such as
        // "office:body/office:text/<text:p ...>".
        if (isContainer(c.name())) {
            std::string shell;
            canonical(shell, xml::Document().el(c.name(), c.attrs(), {}));
            out.push_back(path + shell);
            units(c, path + std::string(c.name()) + "/", out);
            continue;
        }
        // Any other element is one unit: its container path followed by its whole canonical
        // subtree.
        std::string u = path;
        canonical(u, c);
        out.push_back(std::move(u));
    }
}

std::vector<std::string> partUnits(const std::string& name, const Bytes& bytes) {
    std::vector<std::string> out;
    std::string text = odf::decodeText(bytes);
    // Only names ending in .xml are parsed; the size check keeps the substr call in range.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".xml") {
        try {
            xml::Document d = xml::parse(text);
            std::string root;
            canonical(root, xml::Document().el(d.root().name(), d.root().attrs(), {}));
            out.push_back(root);
            units(d.root(), "", out);
            return out;
        } catch (const Error&) {
        }
    }
    // Parts that are not XML, and XML that fails to parse, become one unit holding their decoded
    // text.
    out.push_back(text);
    return out;
}

// The parts of a package by name, the manifest among them.
std::map<std::string, Bytes> allParts(ByteView package) {
    odf::Package p = odf::package::read(package);
    std::map<std::string, Bytes> out;
    for (const auto& [name, bytes] : p.parts.entries()) out[name] = bytes;
    // The manifest is taken from manifestAsRead rather than from the parts, so it is compared as
    // it was read from each package.
    out["META-INF/manifest.xml"] = p.manifestAsRead;
    return out;
}

}  // namespace

PartsDiff diffParts(ByteView source, ByteView saved) {
    PartsDiff d;
    auto a = allParts(source), b = allParts(saved);
    // The set gives the union of part names in sorted order, which is also the order of the
    // summary.
    std::set<std::string> names;
    for (const auto& [n, bytes] : a) names.insert(n);
    for (const auto& [n, bytes] : b) names.insert(n);
    for (const auto& name : names) {
        if (name == "meta.xml") continue;
        auto x = a.find(name), y = b.find(name);
        // Parts with identical bytes are skipped before any parsing.
        if (x != a.end() && y != b.end() && x->second == y->second) continue;
        std::vector<std::string> ua = x == a.end() ? std::vector<std::string>{} : partUnits(name, x->second);
        std::vector<std::string> ub = y == b.end() ? std::vector<std::string>{} : partUnits(name, y->second);
        // Multisets match units together with their counts: each unit on one side cancels at most
        // one equal unit on the other, so a duplicated paragraph counts as one addition.
        std::multiset<std::string> left(ua.begin(), ua.end()), right(ub.begin(), ub.end());
        std::size_t removed = 0, added = 0;
        for (const auto& u : ua) {
            auto it = right.find(u);
            if (it != right.end()) {
                right.erase(it);
                continue;
            }
            ++removed;
            d.removed.push_back(name + ": " + u);
        }
        for (const auto& u : ub) {
            auto it = left.find(u);
            if (it != left.end()) {
                left.erase(it);
                continue;
            }
            ++added;
            d.added.push_back(name + ": " + u);
        }
        // A part whose bytes differ but whose units all match, e.g. when only attribute order or
        // white space changed, adds nothing to the summary.
        if (removed == 0 && added == 0) continue;
        if (!d.summary.empty()) d.summary += "; ";
        // E.g. two paragraphs replaced by one in content.xml gives "content.xml -2 +1".
        d.summary += name + " -" + std::to_string(removed) + " +" + std::to_string(added);
    }
    return d;
}

}  // namespace oru::odtdoc::test
