// The read: package, main document, relationships by type, side parts, hyperlink targets,
// pictures and charts attached to drawings, relationship envelopes.
#include "docx/reader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "docx/envelope.h"
#include "docx/markup_compat.h"
#include "docx/parse.h"
#include "docx/parts.h"
#include "docx/walk.h"
#include "docx/xml_util.h"
#include "xml/parser.h"

namespace oru::docx {

namespace {

// The root's declarations as written: markup compatibility drops "mc:Ignorable" from the tree.
AttrList attrs_of(const xml::Node& n) {
    // Each attribute name and value is copied into owned strings, so the list does not depend on
    // the node it was read from.
    AttrList out;
    for (const auto& a : n.attrs()) out.emplace_back(std::string(a.name), std::string(a.value));
    return out;
}

// Relationship types by their last segment: the transitional and strict namespaces share it.
bool is_type(const opc::Relationship& r, std::string_view last) {
    // Compares the whole text after the last '/', so a type ending in "/customXmlProps" does not
    // match "customXml", and a type with no '/' never matches.
    auto slash = r.Type.rfind('/');
    return slash != std::string::npos && std::string_view(r.Type).substr(slash + 1) == last;
}

// Holds references to the options, the package and the result being filled; read() sets `ctx` and
// `compat` before calling run(), which reads every part and then resolves the references in each
// body.
struct Reader {
    const ReadOptions& opt;
    const opc::Package& pkg;
    ReadResult& out;
    ParseContext ctx;
    CompatOptions compat;

    // The parsed document is moved into the shared `keep` list, so nodes taken from the returned
    // reference stay valid for as long as any copy of the result holds `keep`; `out.keep` must
    // already be set.
    const xml::Document& keep(xml::Document d) {
        out.keep->push_back(std::make_unique<xml::Document>(std::move(d)));
        return *out.keep->back();
    }

    // An empty document kept alive the same way, used as the output of markup compatibility
    // processing so that processed trees outlive the call.
    xml::Document& scratch() {
        out.keep->push_back(std::make_unique<xml::Document>());
        return *out.keep->back();
    }

    // A zero or oversized limit both become 1000: maxDepth 0 gives 1000, 5000 gives 1000, and 200
    // stays 200.
    std::size_t depth() const {
        auto d = opt.limits.maxDepth;
        return d == 0 || d > 1000 ? 1000 : static_cast<std::size_t>(d);
    }

    // A part's XML root; a parse failure is "docx/invalid-part-xml".
    xml::Node parse_part(const std::string& name, const Bytes& bytes) {
        // The root is recorded in `partRoots` under its part name; reading the same part again
        // replaces that entry. A parse failure is rethrown with the parser's message and the
        // original exception attached.
        try {
            xml::ParseOptions po;
            po.max_depth = depth();
            xml::Node root = keep(xml::parse(as_chars(bytes), po)).root();
            out.partRoots[name] = root;
            return root;
        } catch (const xml::XmlParseError& e) {
            throw opc::ParseError("docx/invalid-part-xml", std::string("docx: failed to parse a part's XML (") + e.what() + ")",
                                  {}, std::current_exception());
        }
    }

    // The raw root is left untouched, so callers can still take its declarations after processing
    // removes "mc:Ignorable".
    xml::Node compat_root(const xml::Node& root) { return process(root, compat, scratch()); }

    // Reads the main part, then walks its relationships in order to fill the side parts, and last
    // resolves hyperlinks, pictures and charts in every body against that body's own part.
    void run() {
        out.documentPart = opc::officeDocumentPart(pkg);
        const Bytes* main = pkg.part(out.documentPart);
        if (!main) throw opc::ParseError("docx/missing-document-part", "docx: missing part " + out.documentPart);
        xml::Node root;
        // The main part is parsed here rather than through parse_part so that its failure is
        // "docx/invalid-xml" with the part name as detail.
        try {
            xml::ParseOptions po;
            po.max_depth = depth();
            root = keep(xml::parse(as_chars(*main), po)).root();
            out.partRoots[out.documentPart] = root;
        } catch (const xml::XmlParseError&) {
            throw opc::ParseError("docx/invalid-xml", "docx: failed to parse document XML", {{"partName", out.documentPart}},
                                  std::current_exception());
        }
        xml::Node processed = compat_root(root);
        // The body check runs on the processed tree, after markup compatibility has been applied.
        if (!processed.find_child("w:body")) throw opc::ParseError("docx/missing-body", "docx: no <w:body> in document");
        out.document = parseBody(ctx, processed);
        // The root's declarations as written (the processing drops "mc:Ignorable").
        out.document.rootAttrs.clear();
        for (const auto& a : root.attrs()) out.document.rootAttrs.emplace_back(std::string(a.name), std::string(a.value));

        // Both "keep" and "choice" keep alternates. In that case only charts that a drawing in the
        // main body names are read, while "fallback" reads every chart relationship whose part
        // exists.
        bool keepAlternates = opt.alternateContent != "fallback";
        std::set<std::string> namedCharts;
        if (keepAlternates)
            visit(out.document.body, ConstVisitor{nullptr, nullptr, [&](const Drawing& d) {
                                                      if (d.chartRef) namedCharts.insert(*d.chartRef);
                                                  }});

        const auto& rels = pkg.relsOf(out.documentPart);
        // Custom XML items are numbered from 1 in relationship order.
        int customCount = 0;
        for (const auto& r : rels) {
            bool external = r.external();
            if (is_type(r, "hyperlink")) {
                out.hyperlinks.set(r.Id, HyperlinkTarget{r.Target, external});
                continue;
            }
            // Hyperlinks are recorded even when external; every other external relationship, and
            // any whose target part is absent, is skipped, so the `pkg.part(target)` lookups below
            // always find data.
            if (external) continue;
            std::string target = opc::resolveTarget(out.documentPart, r.Target);
            if (!pkg.hasPart(target)) continue;
            if (is_type(r, "image")) {
                const Bytes* data = pkg.part(target);
                auto ct = pkg.contentTypeOf(target);
                // The package's content type wins; without one the type is taken from the first
                // bytes.
                out.images.set(r.Id, ImagePart{target, *data, ct ? *ct : sniffImageType(*data)});
            } else if (is_type(r, "chart")) {
                if (keepAlternates && !namedCharts.count(r.Id)) continue;
                read_chart(r.Id, target);
            } else if (is_type(r, "customXml")) {
                CustomXmlItem item;
                item.id = ++customCount;
                item.partName = target;
                const Bytes* data = pkg.part(target);
                item.xml = opc::bytesToString(*data);
                // The first internal "customXmlProps" relationship whose part exists supplies the
                // properties; a relationship whose part is missing is passed over for the next
                // one.
                for (const auto& pr : pkg.relsOf(target)) {
                    if (pr.external() || !is_type(pr, "customXmlProps")) continue;
                    std::string props = opc::resolveTarget(target, pr.Target);
                    const Bytes* pd = pkg.part(props);
                    if (!pd) continue;
                    CustomXmlProps p = parseCustomXmlProps(parse_part(props, *pd));
                    item.storeItemID = p.storeItemID;
                    item.schemaRefs = p.schemaRefs;
                    item.propsPart = props;
                    break;
                }
                out.customXml.push_back(std::move(item));
            } else if (is_type(r, "styles")) {
                // A second styles relationship would replace the first; the same holds for
                // numbering and settings.
                out.styles = parseStyles(parse_part(target, *pkg.part(target)));
                out.stylesPart = target;
            } else if (is_type(r, "numbering")) {
                out.numbering = parseNumbering(parse_part(target, *pkg.part(target)));
                out.numberingPart = target;
            } else if (is_type(r, "settings")) {
                out.settings = parseSettings(parse_part(target, *pkg.part(target)));
                out.settingsPart = target;
            } else if (is_type(r, "comments")) {
                // The content is parsed from the processed tree, but the root declarations come
                // from the raw root, which still carries "mc:Ignorable".
                xml::Node raw = parse_part(target, *pkg.part(target));
                out.comments = parseComments(ctx, compat_root(raw));
                out.comments->rootAttrs = attrs_of(raw);
                out.commentsPart = target;
            } else if (is_type(r, "footnotes") || is_type(r, "endnotes")) {
                bool end = is_type(r, "endnotes");
                xml::Node raw = parse_part(target, *pkg.part(target));
                Notes n = parseNotes(ctx, compat_root(raw), end);
                n.rootAttrs = attrs_of(raw);
                (end ? out.endnotes : out.footnotes) = std::move(n);
                (end ? out.endnotesPart : out.footnotesPart) = target;
            } else if (is_type(r, "header") || is_type(r, "footer")) {
                bool footer = is_type(r, "footer");
                // Headers and footers are keyed by relationship id, and their declarations are
                // copied from the unprocessed root for the same reason as comments.
                xml::Node hroot = parse_part(target, *pkg.part(target));
                HeaderFooter h = parseHeaderFooter(ctx, compat_root(hroot), footer);
                h.partName = target;
                h.rootAttrs.clear();
                for (const auto& a : hroot.attrs()) h.rootAttrs.emplace_back(std::string(a.name), std::string(a.value));
                (footer ? out.footers : out.headers).set(r.Id, std::move(h));
            }
        }

        // Hyperlink targets and pictures, per part through its own relationships.
        resolve(out.document.body, out.documentPart, true);
        // Side-part bodies pass `main` = false, so charts they name are read from their own part's
        // relationships.
        for (auto& [id, h] : out.headers.entries) resolve(h.body, h.partName, false);
        for (auto& [id, h] : out.footers.entries) resolve(h.body, h.partName, false);
        if (out.comments)
            for (auto& c : out.comments->comments) resolve(c.body, out.commentsPart, false);
        if (out.footnotes)
            for (auto& n : out.footnotes->notes) resolve(n.body, out.footnotesPart, false);
        if (out.endnotes)
            for (auto& n : out.endnotes->notes) resolve(n.body, out.endnotesPart, false);
    }

    // The root is checked with checkChart, which raises on a bad root, before the record holding
    // the part name, root and original bytes is stored.
    void read_chart(const std::string& id, const std::string& target) {
        const Bytes* data = pkg.part(target);
        xml::Node root = parse_part(target, *data);
        checkChart(root);
        out.charts.set(id, ChartRecord{target, root, *data});
    }

    // Relationship ids are looked up by a linear scan of this part's relationships; the first
    // match wins.
    void resolve(Blocks& blocks, const std::string& part, bool main) {
        const auto& rels = pkg.relsOf(part);
        auto find = [&](const std::string& id) -> const opc::Relationship* {
            for (const auto& r : rels)
                if (r.Id == id) return &r;
            return nullptr;
        };
        // Fails without touching `ref` when the id is unknown or external, or when its target part
        // is absent.
        auto image_of = [&](const std::string& id, ImageRef& ref) {
            const opc::Relationship* r = find(id);
            if (!r || r->external()) return false;
            std::string target = opc::resolveTarget(part, r->Target);
            const Bytes* data = pkg.part(target);
            if (!data) return false;
            auto ct = pkg.contentTypeOf(target);
            ref.data = *data;
            ref.contentType = ct ? *ct : sniffImageType(*data);
            ref.rId = id;
            ref.partName = target;
            return true;
        };
        Visitor v;
        // Only an id that leads to a hyperlink relationship fills in the target; any other id
        // leaves the hyperlink as parsed.
        v.hyperlink = [&](Hyperlink& h) {
            if (!h.rId) return;
            const opc::Relationship* r = find(*h.rId);
            if (!r || !is_type(*r, "hyperlink")) return;
            h.target = r->Target;
            h.external = r->external();
        };
        v.drawing = [&](Drawing& d) {
            if (d.embedRef) {
                ImageRef ref;
                if (image_of(*d.embedRef, ref)) d.image = std::move(ref);
            }
            // An SVG is attached only to a drawing whose primary picture resolved, and it is
            // always labelled "image/svg+xml" whatever the package says.
            if (d.svgRef && d.image) {
                ImageRef svg;
                if (image_of(*d.svgRef, svg)) d.image->svg = ImageRef::Svg{svg.data, "image/svg+xml", svg.rId, svg.partName};
            }
            if (d.chartRef) {
                // The main document reuses the charts read in run(); other parts parse their
                // charts here, which also replaces their `partRoots` entry.
                if (main) {
                    if (const ChartRecord* c = out.charts.find(*d.chartRef)) d.chart = *c;
                } else if (const opc::Relationship* r = find(*d.chartRef); r && !r->external()) {
                    std::string target = opc::resolveTarget(part, r->Target);
                    if (const Bytes* data = pkg.part(target)) {
                        xml::Node root = parse_part(target, *data);
                        checkChart(root);
                        d.chart = ChartRecord{target, root, *data};
                    }
                }
                // The kind becomes "chart" only when a chart record was found.
                if (d.chart) d.fields.kind = "chart";
            }
        };
        visit(blocks, v);
    }
};

}  // namespace

// `starts` checks the length first, so short or empty input matches nothing and yields
// "application/octet-stream".
std::string sniffImageType(ByteView d) {
    auto starts = [&](std::initializer_list<std::uint8_t> sig, std::size_t at = 0) {
        if (d.size() < at + sig.size()) return false;
        std::size_t i = at;
        for (auto b : sig)
            if (d[i++] != b) return false;
        return true;
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "image/png";
    if (starts({0xFF, 0xD8, 0xFF})) return "image/jpeg";
    if (starts({'G', 'I', 'F', '8'})) return "image/gif";
    if (starts({'B', 'M'})) return "image/bmp";
    // WebP needs "RIFF" at byte 0 and "WEBP" at byte 8, so it needs at least 12 bytes.
    if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return "image/webp";
    if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A})) return "image/tiff";
    return "application/octet-stream";
}

ReadResult read(ByteView bytes, const ReadOptions& options) {
    const auto& ac = options.alternateContent;
    // The options are checked before any package bytes are read.
    if (ac != "fallback" && ac != "keep" && ac != "choice")
        throw opc::ContractError("docx/invalid-alternate-content",
                                 "docx.read: opts.alternateContent must be 'fallback', 'keep' or 'choice'", {{"received", ac}});
    if (options.extensions != "drop" && options.extensions != "keep")
        throw opc::ContractError("docx/invalid-extensions", "docx.read: opts.extensions must be 'drop' or 'keep'",
                                 {{"received", options.extensions}});
    ReadResult out;
    // `keep` must exist before the Reader parses anything into it.
    out.keep = std::make_shared<std::vector<std::unique_ptr<xml::Document>>>();
    out.package = opc::read(bytes, options.limits);

    // The Reader receives the tracked package, not `out.package`, so the parts it touches are
    // known and the rest become `unmodelledParts`.
    out.unmodelledParts = opc::trackUnmodelledParts(out.package, [&](const opc::Package& tracked) {
        // Reads go through the tracked package so that the parts used are known.
        Reader reader{options, tracked, out, {}, {}};
        // "choice" also tells the body parser to pick the alternate drawing.
        reader.ctx.chooseAlternateDrawings = ac == "choice";
        reader.compat.keepElements = {"w15:repeatingSection", "w15:repeatingSectionItem"};
        // The extension prefixes are always ignorable; with "keep" they are also supported, so
        // their elements are kept rather than processed away.
        reader.compat.preserveAlternateContent = ac != "fallback";
        reader.compat.ignorablePrefixes = word_extension_prefixes();
        if (options.extensions == "keep") reader.compat.supportedPrefixes = word_extension_prefixes();
        reader.run();
    });
    // Envelopes are built only after tracking has finished and every part has been read.
    buildEnvelopes(out);
    return out;
}

}  // namespace oru::docx
