// Previews of the islands: comments, text boxes, pictures of drawings and objects, horizontal
// rules, and the text of everything else.
#include <cmath>
#include <cstdlib>

#include "docx/parse.h"
#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"
#include "opc/relationships.h"

namespace oru::docxdoc::detail {

namespace {

// ---- comments ----

void paragraph_text(const docx::Inlines& list, std::string& out) {
    // Appends the text of runs met directly in the list or inside hyperlinks at any depth, with
    // nothing between runs; run children other than text, and runs inside other containers, add
    // nothing.
    for (const auto& in : list) {
        if (const auto* r = std::get_if<docx::Run>(&in.v)) {
            for (const auto& c : r->children)
                if (const auto* t = std::get_if<docx::Text>(&c)) out += t->value;
        } else if (const auto* h = std::get_if<docx::Hyperlink>(&in.v)) {
            paragraph_text(h->children, out);
        }
    }
}

// Turns each run of whitespace into one space and drops leading and trailing whitespace: "  a \n b
// " gives "a b". A pending space is written only before the next non-space character, which is why
// a trailing run vanishes.
std::string collapse_spaces(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Picks the first comment whose id, formatted with numberText, equals the island label; a comment
// without a finite id never matches. Paragraphs are joined with single spaces, and tables or other
// blocks in the body are skipped. With no match, or no comments part, author and text are both "",
// so the preview keeps the same shape.
Value comment_preview(const docx::ReadResult& read, const std::string& label) {
    std::string author, text;
    if (read.comments)
        for (const auto& c : read.comments->comments) {
            if (!finite(c.id) || numberText(*c.id) != label) continue;
            author = c.author.value_or("");
            std::string joined;
            bool first = true;
            for (const auto& b : c.body)
                if (const auto* p = std::get_if<docx::Paragraph>(&b.v)) {
                    if (!first) joined += ' ';
                    first = false;
                    paragraph_text(p->children, joined);
                }
            text = collapse_spaces(joined);
            break;
        }
    return Value::object({{"comment", Value::object({{"author", Value(author)}, {"text", Value(text)}})}});
}

// ---- text boxes ----

// A VML length ("72pt", "1in", "2.54cm", "25.4mm", "96px", or bare points) in twentieths of a point.
std::optional<double> vml_length(std::string_view v) {
    // strtod reads the leading number, leading whitespace allowed, and the trimmed rest is the
    // unit; each example above gives 1440, e.g. 2.54cm is 2.54 * 1440 / 2.54. Any other unit, such
    // as "%", or no number at all gives nullopt.
    std::string s(v);
    char* end = nullptr;
    double n = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(n)) return std::nullopt;
    std::string unit = trim(std::string_view(end));
    if (unit == "pt" || unit.empty()) return n * 20;
    if (unit == "in") return n * 1440;
    if (unit == "cm") return n * 1440 / 2.54;
    if (unit == "mm") return n * 144 / 2.54;
    if (unit == "px") return n * 15;
    return std::nullopt;
}

// The value of a property in a CSS-like "a:b;c:d" style.
std::optional<std::string> style_value(std::string_view style, std::string_view key) {
    // Items without a colon are skipped; keys compare case-sensitively after trimming, and the
    // first match wins, its value trimmed.
    std::size_t i = 0;
    while (i < style.size()) {
        std::size_t semi = style.find(';', i);
        if (semi == std::string_view::npos) semi = style.size();
        std::string_view item = style.substr(i, semi - i);
        auto colon = item.find(':');
        if (colon != std::string_view::npos && trim(item.substr(0, colon)) == key) return trim(item.substr(colon + 1));
        i = semi + 1;
    }
    return std::nullopt;
}

// The first node that settles whether the box is inline ends the search: once inlineBox is set,
// both callbacks return at once. Widths are in twips, from EMU divided by 635 or from a VML style
// length. With nothing found the box is inline and has no width.
Value box_preview(const NodeSource& src) {
    std::optional<double> width;
    std::optional<bool> inlineBox;
    RawVisit v;
    v.drawing = [&](const docx::Drawing& d) {
        // A typed drawing is seen before the raw walk of its own source element, so when it
        // settles the box that walk stops at its root.
        if (inlineBox) return;
        inlineBox = d.fields.mode == "inline";
        if (finite(d.fields.cx)) width = std::round(*d.fields.cx / 635);
    };
    v.raw = [&](const xml::Node& root) {
        walkRaw(root, [&](const xml::Node& n) {
            if (inlineBox) return false;
            if (n.name() == "mc:Fallback") return false;  // the Choice describes the box
            if (n.name() == "wp:inline" || n.name() == "wp:anchor") {
                inlineBox = n.name() == "wp:inline";
                if (const xml::Node* e = n.find_child("wp:extent")) {
                    double cx = docx::to_number(e->attr_or("cx", ""));
                    if (std::isfinite(cx)) width = std::round(cx / 635);
                }
                return false;
            }
            // A VML shape (prefix "v") with a style settles the box: it is inline unless its
            // position is exactly "absolute", and a width is kept only when its length parses.
            if (auto style = n.attr("style"); style && docx::prefix_of(n.name()) == "v") {
                if (auto w = style_value(*style, "width"))
                    if (auto t = vml_length(*w)) width = std::round(*t);
                auto pos = style_value(*style, "position");
                inlineBox = !pos || *pos != "absolute";
                return false;
            }
            return true;
        });
    };
    for (const auto& n : src.nodes) visitNode(n, v);
    Value::Object box;
    if (width) box.emplace_back("width", Value(*width));
    box.emplace_back("inline", Value(inlineBox.value_or(true)));
    return Value::object({{"box", Value::object(std::move(box))}});
}

// ---- pictures ----

struct Picture {
    docx::DrawingFields fields;
    std::optional<docx::ImageRef> image;
};

// A raw "w:drawing" with its picture resolved through the relationships of the part it stands in.
std::optional<Picture> raw_picture(const docx::ReadResult& read, const std::string& part, const xml::Node& n) {
    // The picture and its optional SVG are looked up by relationship id among the given part's
    // relationships, skipping external targets, with each target resolved against that part; an
    // SVG that is not found leaves the raster picture without it.
    docx::Drawing d = docx::parseDrawing(n);
    if (!d.embedRef) return std::nullopt;
    auto bytes_of = [&](const std::string& id) -> const Bytes* {
        for (const auto& r : read.package.relsOf(part)) {
            if (r.Id != id || r.external()) continue;
            return read.package.part(opc::resolveTarget(part, r.Target));
        }
        return nullptr;
    };
    const Bytes* data = bytes_of(*d.embedRef);
    if (!data) return std::nullopt;
    Picture p;
    p.fields = d.fields;
    p.image = docx::ImageRef{};
    p.image->data = *data;
    if (d.svgRef)
        if (const Bytes* svg = bytes_of(*d.svgRef)) p.image->svg = docx::ImageRef::Svg{*svg, "image/svg+xml", *d.svgRef};
    return p;
}

// Walks the island's nodes in order and stops at the first picture. A typed drawing with an image
// gives it directly; one without an image still reaches the raw callback with its source element,
// whose "w:drawing" is then resolved through the island's part. A raw "w:drawing" that resolves to
// nothing is skipped with its subtree and the walk goes on.
std::optional<Picture> first_picture(const docx::ReadResult& read, const IslandRec& rec) {
    std::optional<Picture> found;
    RawVisit v;
    v.drawing = [&](const docx::Drawing& d) {
        if (found || !d.image) return;
        found = Picture{d.fields, d.image};
    };
    v.raw = [&](const xml::Node& root) {
        if (found) return;
        walkRaw(root, [&](const xml::Node& n) {
            if (found) return false;
            if (n.name() == "w:drawing") {
                found = raw_picture(read, rec.part, n);
                return false;
            }
            return true;
        });
    };
    for (const auto& n : rec.src->nodes) {
        visitNode(n, v);
        if (found) break;
    }
    return found;
}

// ---- horizontal rules ----

std::optional<Value> rule_preview(const NodeSource& src) {
    // Takes the first element with o:hr="t". Its height is read only when the style gives it in
    // points, else 1.5 stays; o:hrpct is divided by 10, so 1000 gives 100; an alignment other than
    // left, center or right becomes center.
    std::optional<Value> rule;
    RawVisit v;
    v.raw = [&](const xml::Node& root) {
        walkRaw(root, [&](const xml::Node& n) {
            if (rule) return false;
            if (n.attr_or("o:hr", "") != "t") return true;
            double height = 1.5;
            if (auto style = n.attr("style"))
                if (auto h = style_value(*style, "height")) {
                    char* end = nullptr;
                    std::string hs(*h);
                    double x = std::strtod(hs.c_str(), &end);
                    if (end != hs.c_str() && std::isfinite(x) && trim(std::string_view(end)) == "pt") height = x;
                }
            std::string color(n.attr_or("fillcolor", "#a0a0a0"));
            double width = 100;
            if (auto pct = n.attr("o:hrpct")) {
                double x = docx::to_number(*pct);
                if (std::isfinite(x)) width = x / 10;
            }
            std::string align(n.attr_or("o:hralign", "center"));
            if (align != "left" && align != "center" && align != "right") align = "center";
            rule = Value::object({{"height", Value(height)},
                                  {"color", Value(color)},
                                  {"width", Value(width)},
                                  {"align", Value(align)}});
            return false;
        });
    };
    for (const auto& n : src.nodes) visitNode(n, v);
    return rule;
}

}  // namespace

// Fills each island preview still null, choosing by kind; an island that gets nothing keeps a null
// preview. An accepted picture also stores its drawing fields in rec.picture, which makeFloats
// reads together with the "asset" key.
void makePreviews(Shared& sh) {
    const docx::ReadResult& read = *sh.read;
    for (auto& rec : sh.islands) {
        Value& preview = rec.preview();
        if (!preview.is_null()) continue;  // a change or hidden preview made earlier is kept
        const std::string& kind = rec.kind();
        if (kind == "comment") {
            preview = comment_preview(read, rec.label());
            continue;
        }
        // A textbox without an entry in the origin's boxes falls through to the text preview.
        if (kind == "textbox" && sh.origin->boxes.count(rec.id())) {
            preview = box_preview(*rec.src);
            continue;
        }
        if (kind == "drawing" || kind == "object") {
            if (auto pic = first_picture(read, rec)) {
                // The picture counts only when the key from assetFor is among the keys of
                // sh.assets.
                std::string key = sh.assetFor(*pic->image);
                bool accepted = false;
                for (const auto& a : sh.assets) accepted = accepted || a.first == key;
                if (accepted) {
                    preview = Value::object({{"asset", Value(key)}});
                    rec.picture = pic->fields;
                }
                continue;  // a picture of no accepted type gives no preview at all
            }
        }
        // Reached by every other kind and by drawings or objects with no picture found: struck is
        // kept only with text, a page break is reported even without text, and only a drawing may
        // add a horizontal rule.
        Value::Object o;
        TextPreview t = textPreview(rec.src->nodes);
        if (!t.text.empty()) {
            o.emplace_back("text", Value(t.text));
            if (t.struck) o.emplace_back("struck", Value(true));
        }
        if (t.pageBreak) o.emplace_back("pageBreak", Value(true));
        if (kind == "drawing")
            if (auto rule = rule_preview(*rec.src)) o.emplace_back("rule", *rule);
        if (!o.empty()) preview = Value::object(std::move(o));
    }
}

}  // namespace oru::docxdoc::detail
