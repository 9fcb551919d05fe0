/*
 * Reads and writes text documents as ODF packages. read checks the package and splits
 * content.xml's root into leading and trailing elements, font faces, automatic styles and the
 * body. It parses office:text through a StyleResolver and BodyReader, then drops the automatic
 * styles and font faces the resolver turned into flags unless something else still names them,
 * recording each one with its position. write rebuilds content.xml in that order, renders the body
 * with a StyleRegistry that avoids every name in use, and brings back a dropped style or face only
 * where the written output names it. It then reuses the source's content bytes when nothing
 * changed, and adds sidecars, pictures, carried parts and the manifest version.
 */
#include "odt/odt.h"

#include <set>

#include "odf/as_read.h"
#include "odf/errors.h"
#include "odf/namespaces.h"
#include "odf/root_attrs.h"
#include "odf/sidecars.h"
#include "odt/picture.h"
#include "odt/reader.h"
#include "odt/writer.h"
#include "xml/serializer.h"

namespace oru::odt {

namespace {

// Being [[noreturn]], it lets callers go on after a null check as if the pointer were set.
[[noreturn]] void fail(const std::string& message) {
    throw odf::ParseError("odf/parse-error/odt", "odt: " + message, {"odt", "content.xml"});
}

// Every value of an attribute naming a style or font face ("...style-name", "...font-name") in a
// tree, counted: a consumed style is dropped only when nothing but the consuming nodes names it.
void countReferences(const xml::Node& root, std::map<std::string, int>& refs) {
    // An explicit stack rather than recursion, so tree depth does not grow the call stack; only
    // element children are pushed, so text nodes are never visited.
    std::vector<const xml::Node*> stack{&root};
    while (!stack.empty()) {
        const xml::Node* n = stack.back();
        stack.pop_back();
        for (const auto& a : n->attrs()) {
            auto name = a.name;
            // Counts are keyed by the attribute value, so a style named by two attributes counts
            // 2; the "font-name-" test also catches suffixed variants such as
            // style:font-name-complex.
            if ((name.size() >= 10 && name.substr(name.size() - 10) == "style-name") ||
                (name.size() >= 9 && name.substr(name.size() - 9) == "font-name") || name.find("font-name-") != std::string_view::npos)
                ++refs[std::string(a.value)];
        }
        for (const auto& c : n->children())
            if (c.is_element()) stack.push_back(&c);
    }
}

bool isHeaderFooter(std::string_view n) {
    return n == "style:header" || n == "style:header-left" || n == "style:header-first" || n == "style:footer" ||
           n == "style:footer-left" || n == "style:footer-first";
}

// Parses the contents of the master pages' headers and footers, with the styles of styles.xml.
void readHeaderFooters(OdtDocument& doc, const ReadOptions& options) {
    // Header and footer contents use styles.xml's automatic styles, so the resolver is built from
    // those, with no font faces passed.
    std::vector<AutoStyle> autos;
    std::vector<xml::Node> autoOther;
    for (const auto& e : doc.styles->automaticStyles)
        if (const auto* n = std::get_if<xml::Node>(&e)) {
            if (n->name() == "style:style") autos.push_back(parseAutoStyle(*n));
            else autoOther.push_back(*n);
        }
    StyleResolver resolver(autos, autoOther, {}, &*doc.styles, options.semanticStyles);
    BodyReader reader(options, resolver);
    // The loop index becomes the header's master index, and entries that are not nodes still
    // advance it, so write can find the same master by position in styles.masterStyles.
    for (std::size_t i = 0; i < doc.styles->masterStyles.size(); ++i) {
        const auto* master = std::get_if<xml::Node>(&doc.styles->masterStyles[i]);
        if (!master || master->name() != "style:master-page") continue;
        for (const auto& c : master->children()) {
            if (!c.is_element() || !isHeaderFooter(c.name())) continue;
            auto body = std::make_shared<Body>();
            body->nodes = reader.parseBody(c);
            // content and contentAsRead start from the same body; write re-renders a header or
            // footer only when the two no longer compare equal.
            doc.headerFooters.push_back({std::string(master->attr_or("style:name", "")), std::string(c.name()), i, body, body});
        }
    }
}

}  // namespace

OdtDocument read(ByteView bytes, const ReadOptions& options) {
    // Checked before anything is parsed, so a bad option combination fails even on a broken
    // package.
    if (options.textBoxes && !options.framesInRuns)
        throw odf::ContractError("odf/contract-error/odt", "odt: read opts.textBoxes needs opts.framesInRuns", {"odt"});
    auto pkg = std::make_shared<odf::Package>(odf::package::read(bytes, options.limits));
    if (pkg->mimetype != odf::CT::ODT) fail("unexpected mimetype \"" + pkg->mimetype + "\"");
    const Bytes* content = pkg->parts.find("content.xml");
    if (!content) fail("missing content.xml");
    // A manifest:encryption-data child on the content.xml entry marks encrypted content, which is
    // refused rather than parsed.
    if (const auto* e = pkg->manifest.find("content.xml"))
        for (const auto& c : e->extras.children)
            if (c.name() == "manifest:encryption-data") fail("content.xml is encrypted");

    OdtDocument doc;
    doc.package = pkg;
    odf::Sidecars side = odf::readSidecars(*pkg);
    doc.meta = std::move(side.meta);
    doc.settings = std::move(side.settings);
    doc.styles = std::move(side.styles);
    // The as-read copies let write hand writeSidecars both the current and the original records to
    // compare.
    doc.settingsAsRead = doc.settings;
    doc.stylesAsRead = doc.styles;

    odf::XmlDocPtr xdoc = odf::parseXmlOrThrow(as_chars(*content), "content.xml", "odt");
    // The parsed document goes into doc.keep and is held for as long as doc is.
    doc.keep.push_back(xdoc);
    const xml::Node& root = xdoc->root();
    if (root.name() != "office:document-content") fail("unexpected content root <" + std::string(root.name()) + ">");
    const xml::Node* body = root.find_child("office:body");
    if (!body) fail("missing <office:body> in content.xml");

    // Namespace declarations and office:version are left out because write regenerates both; every
    // other root attribute is written back.
    for (const auto& a : root.attrs())
        if (a.name.substr(0, 6) != "xmlns:" && a.name != "xmlns" && a.name != "office:version") doc.contentRootAttrs.push_back(a);
    std::vector<AutoStyle> autos;
    std::vector<xml::Node> autoElements;  // the element of each of autos
    std::vector<xml::Node> autoOther;
    // One flag per automatic-style element, true for style:style, recording how the two kinds
    // interleave so write can restore the order.
    std::vector<bool> autoOrder;
    std::vector<xml::Node> faces;
    bool afterBody = false;
    doc.contentAsRead = root;
    // Elements before office:body go to contentLead and those after it to contentTrail; font faces
    // and automatic styles are taken out, and write puts them back before the body.
    for (const auto& c : root.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        if (n == "office:font-face-decls") {
            doc.fontFaceExtras.attrs.assign(c.attrs().begin(), c.attrs().end());
            for (const auto& f : c.children())
                if (f.is_element()) faces.push_back(f);
        } else if (n == "office:automatic-styles") {
            for (const auto& s : c.children()) {
                if (!s.is_element()) continue;
                if (s.name() == "style:style") {
                    autos.push_back(parseAutoStyle(s));
                    autoElements.push_back(s);
                    autoOrder.push_back(true);
                } else {
                    autoOther.push_back(s);
                    autoOrder.push_back(false);
                }
            }
        } else if (&c == body) {
            afterBody = true;
        } else {
            (afterBody ? doc.contentTrail : doc.contentLead).push_back(c);
        }
    }
    doc.bodyAttrs.assign(body->attrs().begin(), body->attrs().end());
    const xml::Node* text = nullptr;
    // Only the first office:text is parsed; any other body child is kept untouched in bodyOther.
    for (const auto& c : body->children()) {
        if (!c.is_element()) continue;
        if (!text && c.name() == "office:text")
            text = &c;
        else
            doc.bodyOther.push_back(c);
    }
    // Lets write emit office:text even when the parsed body is empty.
    doc.hadText = text != nullptr;

    StyleResolver resolver(autos, autoOther, faces, doc.styles ? &*doc.styles : nullptr, options.semanticStyles);
    if (text) {
        doc.textAttrs.assign(text->attrs().begin(), text->attrs().end());
        BodyReader reader(options, resolver);
        doc.body = reader.parseBody(*text);
    }

    // Drop the styles consumed into flags, unless something else still names them.
    std::map<std::string, int> refs;
    // The count covers the whole root, so references from the automatic styles themselves (parent
    // style names, list styles) keep a style alive too.
    countReferences(root, refs);
    std::set<std::string> dropped;
    for (const auto& [name, uses] : resolver.consumed)
        if (refs[name] <= uses) dropped.insert(name);
    // Each dropped entry is recorded at the current kept-order size. For example, with order
    // [style a, style b (dropped), other c], a is order 0, b is recorded at 1 and c is order 1, so
    // write, emitting b before order[1], puts it back between a and c.
    std::size_t si = 0, oi = 0;
    for (bool isStyle : autoOrder) {
        if (isStyle) {
            AutoStyle& s = autos[si++];
            if (dropped.count(s.name)) {
                // The original element is kept so write can re-emit it exactly as read.
                doc.autoStyles.consumed.push_back({doc.autoStyles.order.size(), s.name, autoElements[si - 1]});
                continue;
            }
            doc.autoStyles.styles.push_back(std::move(s));
        } else {
            const xml::Node& o = autoOther[oi++];
            std::string name(o.attr_or("style:name", ""));
            // Among the other automatic-style elements, only text:list-style can be dropped.
            if (o.name() == "text:list-style" && dropped.count(name)) {
                doc.autoStyles.consumed.push_back({doc.autoStyles.order.size(), name, o});
                continue;
            }
            doc.autoStyles.extras.children.push_back(o);
        }
        doc.autoStyles.order.push_back(isStyle);
    }
    // Font faces that only dropped styles named go too.
    std::map<std::string, int> faceRefs;
    // Only kept styles, kept other elements and the body are counted, so a face named only by
    // dropped styles gets no count here.
    for (const auto& s : doc.autoStyles.styles)
        for (const auto& [g, attrs] : s.properties)
            for (const auto& a : attrs)
                if (a.name.find("font-name") != std::string::npos) ++faceRefs[a.value];
    for (const auto& o : doc.autoStyles.extras.children) countReferences(o, faceRefs);
    countReferences(*body, faceRefs);
    for (const auto& f : faces) {
        std::string name(f.attr_or("style:name", ""));
        // A face goes only if the resolver used it as a mono face and nothing counted names it;
        // its position among kept faces is recorded the same way as for styles.
        if (resolver.monoFacesUsed.count(name) && !faceRefs.count(name)) {
            doc.liftedFaces.push_back({doc.fontFaces.size(), name, f});
            continue;
        }
        doc.fontFaces.push_back(f);
    }
    // The typed lookups see every style as read, consumed ones included.
    auto nodesOf = [](const std::vector<odf::StyleEntry>& list) {
        std::vector<xml::Node> out;
        for (const auto& e : list)
            if (const auto* n = std::get_if<xml::Node>(&e)) out.push_back(*n);
        return out;
    };
    // Every automatic-style element of content.xml as read, including the ones dropped above;
    // nodesOf likewise skips styles.xml entries that are not nodes.
    std::vector<xml::Node> contentAutos;
    for (const auto& c : root.children())
        if (c.name() == "office:automatic-styles")
            for (const auto& s : c.children())
                if (s.is_element()) contentAutos.push_back(s);
    if (options.listStyles) {
        ListStyles ls;
        collectListStyles(contentAutos, "auto", ls);
        if (doc.styles) {
            collectListStyles(nodesOf(doc.styles->styles), "named", ls);
            collectListStyles(nodesOf(doc.styles->automaticStyles), "styles-auto", ls);
            // styles.xml's common styles are scanned twice, once under "named" and once under
            // "outline".
            collectListStyles(nodesOf(doc.styles->styles), "outline", ls);
        }
        doc.listStyles = std::move(ls);
    }
    if (options.sectionStyles) {
        SectionStyles ss;
        collectSectionStyles(contentAutos, "auto", ss);
        if (doc.styles) {
            collectSectionStyles(nodesOf(doc.styles->styles), "named", ss);
            collectSectionStyles(nodesOf(doc.styles->automaticStyles), "styles-auto", ss);
        }
        doc.sectionStyles = std::move(ss);
    }
    // Header and footer contents live in styles.xml, so nothing is read without it.
    if (options.headerFooterContent && doc.styles) readHeaderFooters(doc, options);
    return doc;
}

namespace {

bool isEmptyPropertyElement(const xml::Node& n) {
    auto name = n.name();
    // "style:" plus "-properties" is 17 characters, so a name such as style:text-properties passes
    // while shorter names cannot.
    if (name.substr(0, 6) != "style:" || name.size() < 17 || name.substr(name.size() - 11) != "-properties") return false;
    for (const auto& a : n.attrs())
        if (a.name.substr(0, 6) != "xmlns:" && a.name != "xmlns") return false;
    // Text children are allowed only when they are all spaces, tabs, carriage returns and line
    // feeds; any element child makes the node non-empty.
    for (const auto& c : n.children()) {
        if (c.is_element()) return false;
        for (char ch : c.value())
            if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') return false;
    }
    return true;
}

// The tree without empty property elements (the "emptyProperties" cleanup).
xml::Node withoutEmptyProperties(xml::Document& doc, const xml::Node& n) {
    if (!n.is_element()) return n;
    std::vector<xml::Node> kids;
    bool changed = false;
    for (const auto& c : n.children()) {
        if (c.is_element() && isEmptyPropertyElement(c)) {
            changed = true;
            continue;
        }
        xml::Node k = withoutEmptyProperties(doc, c);
        // A child that came back unchanged is the same node, so its name and children pointers
        // match; any pointer difference counts as a change and forces this node to be rebuilt.
        changed = changed || k.name().data() != c.name().data() || k.children().data() != c.children().data();
        kids.push_back(k);
    }
    // Untouched subtrees are returned as they are, so only the path down to a removed element is
    // rebuilt.
    if (!changed) return n;
    return doc.el(n.name(), n.attrs(), std::span<const xml::Node>(kids));
}

void cleanStyleList(xml::Document& doc, std::vector<odf::StyleEntry>& list) {
    for (auto& e : list)
        if (auto* n = std::get_if<xml::Node>(&e)) *n = withoutEmptyProperties(doc, *n);
}

// Renders the changed header and footer contents into their master pages, with a registry that
// avoids every name of styles.xml and content.xml; the styles it makes go to styles.xml.
void writeHeaderFooters(xml::Document& x, const OdtDocument& input, odf::Styles& styles) {
    bool changed = false;
    for (const auto& hf : input.headerFooters) changed = changed || hf.content != hf.contentAsRead;
    // With no header or footer changed, styles.xml is left exactly as given.
    if (!changed) return;
    std::set<std::string> used;
    auto names = [&](const std::vector<odf::StyleEntry>& list) {
        for (const auto& e : list)
            if (const auto* n = std::get_if<xml::Node>(&e)) used.insert(std::string(n->attr_or("style:name", "")));
    };
    names(styles.styles);
    names(styles.automaticStyles);
    names(styles.masterStyles);
    for (const auto& s : input.autoStyles.styles) used.insert(s.name);
    // Font face names come from the office:font-face-decls kept in styles.xml's extras.
    for (const auto& c : styles.extras.children)
        if (c.name() == "office:font-face-decls")
            for (const auto& f : c.children()) used.insert(std::string(f.attr_or("style:name", "")));
    StyleRegistry registry(std::move(used));
    // Headers and footers are always rendered for ODF_VERSION, whatever version content.xml keeps.
    odf::Version version = std::string(odf::ODF_VERSION);
    BodyWriter writer(x, registry, version);
    for (const auto& hf : input.headerFooters) {
        // A master index past the end, for example when options.styles holds fewer masters than
        // were read, skips that entry.
        if (hf.content == hf.contentAsRead || hf.masterIndex >= styles.masterStyles.size()) continue;
        auto* master = std::get_if<xml::Node>(&styles.masterStyles[hf.masterIndex]);
        if (!master) continue;
        std::vector<xml::Node> kids(master->children().begin(), master->children().end());
        for (auto& k : kids)
            if (k.name() == hf.kind) {
                std::vector<xml::Node> body = writer.renderBody(hf.content ? hf.content->nodes : Nodes{});
                k = x.el(k.name(), k.attrs(), std::span<const xml::Node>(body));
                break;
            }
        *master = x.el(master->name(), master->attrs(), std::span<const xml::Node>(kids));
    }
    // Styles generated for headers and footers are appended to styles.xml's automatic styles.
    for (const auto& n : registry.render(x)) styles.automaticStyles.emplace_back(n);
    if (registry.hasFontFace()) {
        xml::Node face = registry.renderFontFace(x);
        // The new face joins the first existing font-face declarations; the return ends the
        // function because nothing follows this step.
        for (auto& c : styles.extras.children)
            if (c.name() == "office:font-face-decls") {
                std::vector<xml::Node> faces(c.children().begin(), c.children().end());
                faces.push_back(face);
                c = x.el(c.name(), c.attrs(), std::span<const xml::Node>(faces));
                return;
            }
        // With no declarations yet, a new element holding the face is put at the front of the
        // extras.
        styles.extras.children.insert(styles.extras.children.begin(), x.el("office:font-face-decls", {}, {face}));
    }
}

}  // namespace

Bytes write(const OdtDocument& input, const WriteOptions& options, WriteReport* report) {
    // Each name must be "emptyProperties" and appear once: {"emptyProperties", "emptyProperties"}
    // throws at i = 1, while an empty list passes and means no cleanup.
    for (std::size_t i = 0; i < options.cleanup.size(); ++i) {
        bool dup = false;
        for (std::size_t j = 0; j < i; ++j) dup = dup || options.cleanup[j] == options.cleanup[i];
        if (options.cleanup[i] != "emptyProperties" || dup)
            throw odf::ContractError("odf/contract-error/odt",
                                     "odt: write opts.cleanup must be an array of distinct names among: emptyProperties", {"odt"});
    }
    bool cleanup = !options.cleanup.empty();
    const odf::Package* source = input.package.get();
    odf::KeptVersions versions = odf::keptVersion(source, options.keepVersion);

    auto out = std::make_shared<xml::Document>();
    xml::Document& x = *out;

    // Side-part records, cleaned when asked.
    std::optional<odf::Styles> styles = options.styles ? options.styles : input.styles;
    // Cleanup works on this local copy; options.styles, when set, wins over the styles read.
    if (cleanup && styles) {
        cleanStyleList(x, styles->styles);
        cleanStyleList(x, styles->automaticStyles);
        cleanStyleList(x, styles->masterStyles);
    }

    // Runs before the content registry is built, so styles it adds to styles->automaticStyles are
    // counted as taken below and not reused as names in content.xml.
    if (styles) writeHeaderFooters(x, input, *styles);

    // The registry knows every style and font face name already in use.
    std::set<std::string> used;
    for (const auto& s : input.autoStyles.styles) used.insert(s.name);
    for (const auto& o : input.autoStyles.extras.children) used.insert(std::string(o.attr_or("style:name", "")));
    for (const auto& f : input.fontFaces) used.insert(std::string(f.attr_or("style:name", "")));
    if (styles)
        for (const auto* list : {&styles->styles, &styles->automaticStyles})
            for (const auto& e : *list)
                if (const auto* n = std::get_if<xml::Node>(&e)) used.insert(std::string(n->attr_or("style:name", "")));
    if (styles)
        for (const auto& c : styles->extras.children)
            if (c.name() == "office:font-face-decls")
                for (const auto& f : c.children()) used.insert(std::string(f.attr_or("style:name", "")));
    // Lifted styles and faces come back when something still names them: their names stay taken.
    for (const auto& l : input.autoStyles.consumed) used.insert(l.name);
    for (const auto& l : input.liftedFaces) used.insert(l.name);
    StyleRegistry registry(std::move(used));

    BodyWriter writer(x, registry, versions.content);
    std::vector<xml::Node> bodyNodes = writer.renderBody(input.body);
    // What the written body names: nodes written as read still name the styles the reader lifted.
    std::map<std::string, int> named;
    // Only the rendered body and bodyOther are counted here; the automatic styles are counted
    // after they are assembled.
    for (const auto& n : bodyNodes) countReferences(n, named);
    for (const auto& n : input.bodyOther) countReferences(n, named);

    std::vector<xml::Node> rootKids(input.contentLead);
    std::vector<xml::Node> autos;
    std::size_t si = 0, oi = 0;
    const auto& as = input.autoStyles;
    auto autoStyleNode = [&](const AutoStyle& s) {
        // With cleanup, property groups with no attributes and no child elements are removed from
        // a copy before rendering.
        if (!cleanup) return renderAutoStyle(x, s);
        AutoStyle c = s;
        for (auto it = c.properties.begin(); it != c.properties.end();) {
            bool kids = c.propertyChildren.count(it->first) && !c.propertyChildren[it->first].empty();
            if (it->second.empty() && !kids) it = c.properties.erase(it);
            else ++it;
        }
        return renderAutoStyle(x, c);
    };
    std::size_t ci = 0;
    // ci is shared across calls, so each consumed entry is considered once, in recorded order, and
    // returns only when the written body names it.
    auto liftedBack = [&](std::size_t at) {
        for (; ci < as.consumed.size() && as.consumed[ci].at <= at; ++ci)
            if (named.count(as.consumed[ci].name)) autos.push_back(as.consumed[ci].element);
    };
    for (std::size_t k = 0; k < as.order.size(); ++k) {
        liftedBack(k);
        bool isStyle = as.order[k];
        // The bounds checks let the order list and the style lists disagree in length without
        // reading past either.
        if (isStyle && si < as.styles.size()) autos.push_back(autoStyleNode(as.styles[si++]));
        else if (!isStyle && oi < as.extras.children.size()) autos.push_back(as.extras.children[oi++]);
    }
    // Entries recorded at the full order size are emitted here; for example, one recorded at 3
    // with an order of size 3 is never reached by the loop, whose k stops at 2.
    liftedBack(as.consumed.empty() ? 0 : as.consumed.back().at);
    for (; si < as.styles.size(); ++si) autos.push_back(autoStyleNode(as.styles[si]));
    // Styles made by the registry go after any remaining style:style entries and before any
    // remaining other elements.
    std::vector<xml::Node> generated = registry.render(x);
    autos.insert(autos.end(), generated.begin(), generated.end());
    for (; oi < as.extras.children.size(); ++oi) autos.push_back(as.extras.children[oi]);

    // Counting the assembled automatic styles lets a lifted face named only by a restored or
    // generated style come back.
    for (const auto& a : autos) countReferences(a, named);
    std::vector<xml::Node> faces;
    std::size_t fi = 0;
    auto facesBack = [&](std::size_t at) {
        for (; fi < input.liftedFaces.size() && input.liftedFaces[fi].at <= at; ++fi)
            if (named.count(input.liftedFaces[fi].name)) faces.push_back(input.liftedFaces[fi].element);
    };
    // Lifted faces return by the same position scheme as consumed styles, and the registry's face
    // goes last.
    for (std::size_t k = 0; k < input.fontFaces.size(); ++k) {
        facesBack(k);
        faces.push_back(input.fontFaces[k]);
    }
    facesBack(input.liftedFaces.empty() ? 0 : input.liftedFaces.back().at);
    if (registry.hasFontFace()) faces.push_back(registry.renderFontFace(x));
    // The declarations element is written only when there is a face, carrying the attributes read
    // from the source.
    if (!faces.empty()) {
        std::vector<xml::Attr> fa(input.fontFaceExtras.attrs);
        rootKids.push_back(x.el("office:font-face-decls", std::span<const xml::Attr>(fa), std::span<const xml::Node>(faces)));
    }
    if (!autos.empty()) rootKids.push_back(odf::buildElement(x, "office:automatic-styles", {}, autos));

    std::vector<xml::Node> bodyKids;
    // office:text is written when the source had one or the body has content, with its original
    // attributes.
    if (input.hadText || !input.body.empty())
        bodyKids.push_back(x.el("office:text", std::span<const xml::Attr>(input.textAttrs), std::span<const xml::Node>(bodyNodes)));
    bodyKids.insert(bodyKids.end(), input.bodyOther.begin(), input.bodyOther.end());
    rootKids.push_back(x.el("office:body", std::span<const xml::Attr>(input.bodyAttrs), std::span<const xml::Node>(bodyKids)));
    rootKids.insert(rootKids.end(), input.contentTrail.begin(), input.contentTrail.end());

    std::vector<odf::OwnedAttr> rootAttrs{
        {"xmlns:office", std::string(odf::NS::OFFICE)}, {"xmlns:text", std::string(odf::NS::TEXT)},
        {"xmlns:style", std::string(odf::NS::STYLE)},   {"xmlns:table", std::string(odf::NS::TABLE)},
        {"xmlns:draw", std::string(odf::NS::DRAW)},     {"xmlns:fo", std::string(odf::NS::FO)},
        {"xmlns:svg", std::string(odf::NS::SVG)},       {"xmlns:xlink", std::string(odf::NS::XLINK)},
    };
    // With no content version, the root gets no office:version attribute.
    if (versions.content) rootAttrs.push_back({"office:version", *versions.content});
    for (const auto& a : input.contentRootAttrs) rootAttrs.push_back({std::string(a.name), std::string(a.value)});
    xml::Node root = odf::buildElement(x, "office:document-content", rootAttrs, rootKids);
    // Namespaces declared in the source's content.xml are carried over on top of the fixed set
    // above.
    odf::NamespaceMap carried = source ? odf::sourceNamespaces(*source, "content.xml") : odf::NamespaceMap{};
    root = odf::declareNamespaces(x, root, carried);

    odf::Package pkg = odf::package::empty(odf::CT::ODT);
    // A content that says what the source said goes back as the source's bytes.
    const Bytes* sourceContent = source ? source->parts.find("content.xml") : nullptr;
    // When the rebuilt root says what was read, the source's bytes are reused, so an unedited
    // document keeps its exact content.xml.
    if (sourceContent && input.contentAsRead && odf::sameAsRead(root, *input.contentAsRead))
        odf::package::setPart(pkg, "content.xml", *sourceContent, odf::CT::XML);
    else
        odf::package::setPart(pkg, "content.xml", odf::encodeText(xml::serialize(root, report ? &report->forbidden : nullptr)),
                              odf::CT::XML);
    // Settings given in options win over the ones read, and styles are the cleaned local copy.
    odf::Sidecars given{options.meta, options.settings ? options.settings : input.settings, styles};
    odf::Sidecars sourceRecords{input.meta, input.settingsAsRead, input.stylesAsRead};
    odf::writeSidecars(pkg, source, given, sourceRecords, versions, report ? &report->forbidden : nullptr);
    for (const auto& [path, bytes] : input.pictures) {
        // Empty paths, absolute paths, directory paths and paths of the mimetype, manifest or any
        // regenerated part are refused.
        bool bad = path.empty() || path.front() == '/' || path.back() == '/' || odf::isRegeneratedPart(path) ||
                   path == odf::MIMETYPE_PATH || path == odf::MANIFEST_PATH;
        for (std::size_t i = 0; !bad && i < path.size();) {
            std::size_t j = path.find('/', i);
            if (j == std::string::npos) j = path.size();
            // Only a whole segment equal to ".." counts: "a/../b" fails at its second segment,
            // while "a/..x" passes.
            bad = path.compare(i, j - i, "..") == 0;
            i = j + 1;
        }
        if (bad) throw odf::ContractError("odf/contract-error/odt", "odt: picture path \"" + path + "\" is reserved or invalid", {"odt", path});
        odf::package::setPart(pkg, path, bytes, pictureMediaType(bytes));
    }
    // Parts of the source package that are not regenerated are carried over after the pictures.
    if (source) odf::carryParts(pkg, *source);
    // A nullopt version leaves both the manifest and its "/" entry without a version.
    odf::applyManifestVersion(pkg, versions.manifest);
    odf::WriteOptions wo;
    wo.mtime = options.mtime;
    return odf::package::write(pkg, wo);
}

OdtDocument empty() {
    OdtDocument d;
    // The new document holds a single empty paragraph.
    d.body.push_back(paragraph(""));
    return d;
}

NodePtr paragraph(std::string_view text, std::optional<std::string> styleName) {
    // White space as ODF keeps it: a run of spaces is one space and a text:s for the rest (all of
    // it at the start of the paragraph), a tab is text:tab and a line feed text:line-break.
    auto p = std::make_shared<Paragraph>();
    p->styleName = std::move(styleName);
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        auto t = std::make_shared<TextRun>();
        t->value = std::move(pending);
        pending.clear();
        p->runs.push_back(t);
    };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == ' ') {
            std::size_t j = i;
            while (j < text.size() && text[j] == ' ') ++j;
            // Example: in "a  b" the run at index 1 has length 2; not leading, so one space joins
            // "a " and a SpaceRun of 1 follows. A single inner space leaves n = 0 and stays in the
            // text run, while "  x" gives a SpaceRun of 2.
            std::int64_t n = static_cast<std::int64_t>(j - i);
            bool leading = i == 0;
            if (!leading) {
                pending += ' ';
                --n;
            }
            if (n > 0) {
                flush();
                auto s = std::make_shared<SpaceRun>();
                s->count = n;
                p->runs.push_back(s);
            }
            i = j;
        } else if (c == '\t' || c == '\n') {
            flush();
            // Tabs and line feeds each become their own run; a carriage return is kept as plain
            // text.
            p->runs.push_back(std::make_shared<BreakRun>(c == '\t' ? RunType::tab : RunType::line_break));
            ++i;
        } else {
            pending += c;
            ++i;
        }
    }
    flush();
    return p;
}

OdtDocument fromText(const std::vector<std::string>& lines) {
    OdtDocument d;
    // Each line becomes one paragraph, a line feed inside a line becomes a line break, and an
    // empty list still yields one empty paragraph.
    for (const auto& l : lines) d.body.push_back(paragraph(l));
    if (d.body.empty()) d.body.push_back(paragraph(""));
    return d;
}

}  // namespace oru::odt
