// Drawings: written again from the element read when nothing typed changed, else rebuilt from
// the typed fields.
#include "docx/envelope.h"
#include "docx/markup_compat.h"
#include "docx/render.h"
#include "docx/xml_util.h"

namespace oru::docx {

namespace {

// An svgBlip counts as the SVG reference only inside an "a:ext" with this uri, and the rebuilt
// picture writes the SVG under the same uri.
constexpr std::string_view kSvgExt = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";

// Copies a drawing's source element while putting back the current typed ids. It notes which
// reference attributes it met and clears `ok` when a reference has no typed value or an id falls
// outside the part's scope.
struct Patch {
    RenderContext& ctx;
    const Drawing& d;
    bool ok = true;
    bool sawEmbed = false, sawSvg = false, sawChart = false;

    // Non-element nodes are returned as they are; elements are rebuilt in `ctx.doc` from a
    // modifiable copy of their attributes.
    xml::Node walk(const xml::Node& n, std::string_view parentUri) {
        if (!n.is_element()) return n;
        std::vector<xml::Attr> attrs(n.attrs().begin(), n.attrs().end());
        std::vector<std::string> hold;  // keeps formatted values alive until the element is built
        // Each attribute adds at most one string, so after this reserve `hold` never reallocates
        // and earlier values that point into it stay valid.
        hold.reserve(attrs.size());
        auto name = n.name();
        for (auto& a : attrs) {
            bool media = false;
            if (name == "wp:docPr" && a.name == "id" && d.docId) {
                hold.push_back(format_number(*d.docId));
                a.value = hold.back();
            } else if (name == "a:blip" && a.name == "r:embed") {
                sawEmbed = true;
                media = true;
                if (!d.embedRef) ok = false;
                else a.value = *d.embedRef;
            } else if (name == "asvg:svgBlip" && a.name == "r:embed" && parentUri == kSvgExt) {
                sawSvg = true;
                media = true;
                if (!d.svgRef) ok = false;
                else a.value = *d.svgRef;
            } else if (name == "c:chart" && a.name == "r:id") {
                sawChart = true;
                media = true;
                if (!d.chartRef) ok = false;
                else a.value = *d.chartRef;
            }
            // With a scope, every relationship-id attribute is checked: picture and chart ids
            // against `media`, all others against `links`. An unknown id forces a rebuild, and
            // without a scope no check is made.
            if (ctx.scope && isRelIdAttr(a.name)) {
                const auto& set = media ? ctx.scope->media : ctx.scope->links;
                if (!set.count(std::string(a.value))) ok = false;
            }
        }
        // Only an "a:ext" passes its uri down, so an svgBlip is recognised only as a direct child
        // of the SVG extension.
        std::string_view uri = name == "a:ext" ? n.attr_or("uri", "") : std::string_view();
        std::vector<xml::Node> kids;
        kids.reserve(n.children().size());
        for (const auto& c : n.children()) kids.push_back(walk(c, uri));
        return ctx.doc.el(name, attrs, kids);
    }
};

// For example, a cx of 914400 gives "914400", and an absent value gives the fallback text.
std::string num_or(const OptNum& v, std::string_view fallback) { return v ? format_number(*v) : std::string(fallback); }

// The graphic is chosen by kind: a shape, then a chart when a chart id exists, then the raw
// graphic data as kept, and otherwise a picture. A "chart" kind without an id therefore falls
// through to the later cases.
xml::Node rebuild_graphic(RenderContext& ctx, const Drawing& d) {
    auto& doc = ctx.doc;
    const DrawingFields& f = d.fields;
    ElementBuilder gd("a:graphicData");
    if (f.kind == "shape") {
        gd.attr("uri", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
        ElementBuilder wsp("wps:wsp");
        wsp.child(doc.el("wps:cNvSpPr"));
        if (f.shapeProps) wsp.child(*f.shapeProps);
        else wsp.child(doc.el("wps:spPr"));
        if (f.wpsTxbx) wsp.child(*f.wpsTxbx);
        if (f.wpsBodyPr) wsp.child(*f.wpsBodyPr);
        else
            wsp.child(ElementBuilder("wps:bodyPr").attr("rot", "0").attr("spcFirstLastPara", "0").attr("vertOverflow", "overflow")
                          .attr("horzOverflow", "overflow").attr("vert", "horz").attr("wrap", "square").attr("anchor", "t").build(doc));
        gd.child(wsp.build(doc));
    } else if (f.kind == "chart" && d.chartRef) {
        gd.attr("uri", "http://schemas.openxmlformats.org/drawingml/2006/chart");
        gd.child(ElementBuilder("c:chart").attr("xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart")
                     .attr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships")
                     .attr("r:id", *d.chartRef).build(doc));
    } else if (f.gdRaw) {
        // The raw element is wrapped directly, and the "a:graphicData" builder above is not used.
        return ElementBuilder("a:graphic").attr("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main").child(*f.gdRaw).build(doc);
    } else {
        gd.attr("uri", "http://schemas.openxmlformats.org/drawingml/2006/picture");
        ElementBuilder pic("pic:pic");
        pic.attr("xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture");
        // The picture name falls back from its own name to the drawing's name, then to "Picture".
        std::string name = f.picName ? *f.picName : f.docName ? *f.docName : "Picture";
        pic.child(ElementBuilder("pic:nvPicPr")
                      .child(ElementBuilder("pic:cNvPr").attr("id", num_or(f.picId, "0")).attr("name", name).build(doc))
                      .child(doc.el("pic:cNvPicPr"))
                      .build(doc));
        ElementBuilder blip("a:blip");
        // An embedded id wins over a linked one; with neither, the blip carries no reference.
        if (d.embedRef) blip.attr("r:embed", *d.embedRef);
        else if (f.linkRef) blip.attr("r:link", *f.linkRef);
        if (d.svgRef) {
            xml::Node svg = ElementBuilder("asvg:svgBlip")
                                .attr("xmlns:asvg", "http://schemas.microsoft.com/office/drawing/2016/SVG/main")
                                .attr("r:embed", *d.svgRef)
                                .build(doc);
            blip.child(ElementBuilder("a:extLst").child(ElementBuilder("a:ext").attr("uri", kSvgExt).child(svg).build(doc)).build(doc));
        }
        ElementBuilder fill("pic:blipFill");
        fill.child(blip.build(doc));
        // The source rectangle goes between the blip and the stretch.
        if (f.srcRect) fill.child(*f.srcRect);
        fill.child(ElementBuilder("a:stretch").child(doc.el("a:fillRect")).build(doc));
        pic.child(fill.build(doc));
        ElementBuilder xfrm("a:xfrm");
        xfrm.child(ElementBuilder("a:off").attr("x", num_or(f.offsetX, "0")).attr("y", num_or(f.offsetY, "0")).build(doc));
        // A missing size defaults to 1000000 by 1000000.
        xfrm.child(ElementBuilder("a:ext").attr("cx", num_or(f.cx, "1000000")).attr("cy", num_or(f.cy, "1000000")).build(doc));
        pic.child(ElementBuilder("pic:spPr")
                      .child(xfrm.build(doc))
                      .child(ElementBuilder("a:prstGeom").attr("prst", f.prstGeom ? *f.prstGeom : "rect").child(doc.el("a:avLst")).build(doc))
                      .build(doc));
        gd.child(pic.build(doc));
    }
    return ElementBuilder("a:graphic").attr("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main").child(gd.build(doc)).build(doc);
}

// Builds the drawing from typed fields alone. Mode "unknown" writes only the extra children,
// "anchor" writes a floating frame, and any other mode writes an inline one.
xml::Node rebuild(RenderContext& ctx, const Drawing& d) {
    auto& doc = ctx.doc;
    const DrawingFields& f = d.fields;
    if (f.mode == "unknown") return ElementBuilder("w:drawing").children(f.extras).build(doc);
    bool anchor = f.mode == "anchor";
    ElementBuilder frame(anchor ? "wp:anchor" : "wp:inline");
    frame.attr("distT", num_or(f.distT, "0")).attr("distB", num_or(f.distB, "0"));
    frame.attr("distL", num_or(f.distL, "0")).attr("distR", num_or(f.distR, "0"));
    if (anchor) {
        // The attributes read from the anchor replace the defaults entirely, never merging with
        // them.
        if (!f.anchorAttrs.empty())
            for (const auto& [k, v] : f.anchorAttrs) frame.attr(k, v);
        else
            frame.attr("simplePos", "0").attr("relativeHeight", "0").attr("behindDoc", "0").attr("locked", "0")
                .attr("layoutInCell", "1").attr("allowOverlap", "1");
    }
    std::vector<xml::Node> kids;
    xml::Node extent = ElementBuilder("wp:extent").attr("cx", num_or(f.cx, "1000000")).attr("cy", num_or(f.cy, "1000000")).build(doc);
    xml::Node effect = ElementBuilder("wp:effectExtent").attr("l", "0").attr("t", "0").attr("r", "0").attr("b", "0").build(doc);
    ElementBuilder docPr("wp:docPr");
    // A drawing without an id gets "1" here.
    docPr.attr("id", num_or(d.docId, "1")).attr("name", f.docName ? *f.docName : "Picture");
    docPr.attr("descr", f.description).attr("title", f.title);
    xml::Node frameLocks = ElementBuilder("wp:cNvGraphicFramePr")
                               .child(ElementBuilder("a:graphicFrameLocks")
                                          .attr("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main")
                                          .attr("noChangeAspect", "1")
                                          .build(doc))
                               .build(doc);
    if (anchor) {
        // Schema order: simplePos, positionH, positionV, extent, effectExtent, wrap, docPr, frame, graphic.
        std::vector<xml::Node> before, after;
        // For example, children [positionH, wrapSquare, positionV, sizeRelH] are written as
        // positionH, positionV, extent, effectExtent, wrapSquare, docPr, frame locks, graphic,
        // sizeRelH.
        for (const auto& c : f.anchorChildren) {
            auto n = c.name();
            if (n == "wp:simplePos" || n == "wp:positionH" || n == "wp:positionV") before.push_back(c);
            else after.push_back(c);
        }
        // A default simplePos is added only when none of the three position children was read.
        if (before.empty())
            before.push_back(ElementBuilder("wp:simplePos").attr("x", "0").attr("y", "0").build(doc));
        kids = before;
        kids.push_back(extent);
        kids.push_back(effect);
        std::vector<xml::Node> tail;
        for (const auto& c : after) {
            // Any child whose name begins with "wp:wrap" goes before docPr; everything else left
            // over follows the graphic.
            if (c.name().substr(0, 7) == "wp:wrap") kids.push_back(c);
            else tail.push_back(c);
        }
        kids.push_back(docPr.build(doc));
        kids.push_back(frameLocks);
        kids.push_back(rebuild_graphic(ctx, d));
        kids.insert(kids.end(), tail.begin(), tail.end());
    } else {
        kids = {extent, effect, docPr.build(doc), frameLocks, rebuild_graphic(ctx, d)};
    }
    frame.children(kids);
    return ElementBuilder("w:drawing").child(frame.build(doc)).build(doc);
}

}  // namespace

// Applies the same test as renderDrawing, and also requires the patched copy to equal the source,
// so any id that differs from the one read gives false.
bool drawingAsRead(RenderContext& ctx, const Drawing& d) {
    if (!d.source || !d.read || !(d.fields == *d.read)) return false;
    Patch p{ctx, d};
    xml::Node copy = p.walk(*d.source, "");
    // Each typed reference must exist exactly when its attribute was met; for example, an embed id
    // with no "a:blip r:embed" in the source fails.
    bool sameRefs = p.sawEmbed == d.embedRef.has_value() && p.sawSvg == d.svgRef.has_value() && p.sawChart == d.chartRef.has_value();
    return p.ok && sameRefs && copy == *d.source;
}

// A patched copy is accepted even when its ids differ from those read, as long as every reference
// matched and lies in scope.
xml::Node renderDrawing(RenderContext& ctx, const Drawing& d) {
    bool unchanged = d.read && d.fields == *d.read;
    if (d.source && unchanged) {
        Patch p{ctx, d};
        xml::Node copy = p.walk(*d.source, "");
        bool sameRefs = p.sawEmbed == d.embedRef.has_value() && p.sawSvg == d.svgRef.has_value() &&
                        p.sawChart == d.chartRef.has_value();
        if (p.ok && sameRefs) {
            // The copy goes back inside "mc:AlternateContent" as the choice, with the kept
            // fallback when there is one.
            if (d.alternate) {
                std::vector<xml::Node> fallback;
                if (d.alternate->fallback)
                    return ctx.doc.el("mc:AlternateContent", {},
                                      {ctx.doc.el("mc:Choice", {{"Requires", d.alternate->requires_}}, {copy}), *d.alternate->fallback});
                return ctx.doc.el("mc:AlternateContent", {}, {ctx.doc.el("mc:Choice", {{"Requires", d.alternate->requires_}}, {copy})});
            }
            return copy;
        }
    }
    // Any failed condition rebuilds the drawing from its typed fields, and the rebuilt drawing has
    // no alternate-content wrapper.
    return rebuild(ctx, d);
}

}  // namespace oru::docx
