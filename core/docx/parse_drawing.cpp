// "w:drawing": the frame (inline or anchored), its extent and names, and what it shows: a picture,
// a Word shape, a chart, or another graphic kept raw. The element itself is kept as `source`, and
// the typed fields as read as `read`, so that an unchanged drawing is written back as it was.
#include "docx/parse.h"
#include "docx/xml_util.h"

namespace oru::docx {

namespace {

constexpr std::string_view kSvgExt = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";

// Skips text and other non-element children. Returns null when the node has no element child.
const xml::Node* first_element(const xml::Node& n) {
    for (const auto& c : n.children())
        if (c.is_element()) return &c;
    return nullptr;
}

// Fills the picture fields of f, but the image relationship ids go into d. The crop rectangle is
// kept as its whole a:srcRect element.
void read_picture(const xml::Node& pic, DrawingFields& f, Drawing& d) {
    if (const xml::Node* nv = pic.find_child("pic:nvPicPr"))
        if (const xml::Node* c = nv->find_child("pic:cNvPr")) {
            f.picName = opt_attr(*c, "name");
            f.picId = opt_num(*c, "id");
        }
    if (const xml::Node* fill = pic.find_child("pic:blipFill")) {
        if (const xml::Node* blip = fill->find_child("a:blip")) {
            d.embedRef = opt_attr(*blip, "r:embed");
            f.linkRef = opt_attr(*blip, "r:link");
            // d.svgRef is read only from an a:ext whose uri equals kSvgExt and which holds
            // asvg:svgBlip. A later match overwrites an earlier one.
            if (const xml::Node* ext = blip->find_child("a:extLst"))
                for (const xml::Node* e : ext->find_all("a:ext"))
                    if (e->attr_or("uri", "") == kSvgExt)
                        if (const xml::Node* svg = e->find_child("asvg:svgBlip")) d.svgRef = opt_attr(*svg, "r:embed");
        }
        if (const xml::Node* src = fill->find_child("a:srcRect")) f.srcRect = *src;
    }
    if (const xml::Node* sp = pic.find_child("pic:spPr")) {
        if (const xml::Node* xfrm = sp->find_child("a:xfrm"))
            if (const xml::Node* off = xfrm->find_child("a:off")) {
                f.offsetX = opt_num(*off, "x");
                f.offsetY = opt_num(*off, "y");
            }
        if (const xml::Node* geom = sp->find_child("a:prstGeom")) f.prstGeom = opt_attr(*geom, "prst");
    }
}

}  // namespace

Drawing parseDrawing(const xml::Node& drawing) {
    Drawing d;
    DrawingFields& f = d.fields;
    d.source = drawing;
    const xml::Node* frame = first_element(drawing);
    // A drawing whose first element child is neither wp:inline nor wp:anchor is typed only as mode
    // "unknown", with every child element kept in extras.
    if (!frame || (frame->name() != "wp:inline" && frame->name() != "wp:anchor")) {
        f.mode = "unknown";
        f.extras = child_elements(drawing);
        d.read = f;
        return d;
    }
    bool anchor = frame->name() == "wp:anchor";
    f.mode = anchor ? "anchor" : "inline";
    // The dist margins are read on both frame kinds. Any other attribute is kept, in source order,
    // only for anchors.
    for (const auto& a : frame->attrs()) {
        if (a.name == "distT") f.distT = to_number(a.value);
        else if (a.name == "distB") f.distB = to_number(a.value);
        else if (a.name == "distL") f.distL = to_number(a.value);
        else if (a.name == "distR") f.distR = to_number(a.value);
        else if (anchor) f.anchorAttrs.emplace_back(std::string(a.name), std::string(a.value));
    }
    for (const auto& c : frame->children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        // wp:effectExtent and wp:cNvGraphicFramePr get no typed field and remain only in source.
        if (n == "wp:extent") {
            f.cx = opt_num(c, "cx");
            f.cy = opt_num(c, "cy");
        } else if (n == "wp:effectExtent" || n == "wp:cNvGraphicFramePr") {
        } else if (n == "wp:docPr") {
            d.docId = opt_num(c, "id");
            f.docName = opt_attr(c, "name");
            f.description = opt_attr(c, "descr");
            f.title = opt_attr(c, "title");
        } else if (n == "a:graphic") {
            const xml::Node* gd = c.find_child("a:graphicData");
            // Only the first element inside a:graphicData decides the kind: pic:pic, wps:wsp or
            // c:chart. Anything else keeps the whole a:graphicData as gdRaw, and an a:graphic
            // without a:graphicData records nothing.
            const xml::Node* content = gd ? first_element(*gd) : nullptr;
            if (content && content->name() == "pic:pic") {
                read_picture(*content, f, d);
            } else if (content && content->name() == "wps:wsp") {
                // For a shape, its wps:spPr, wps:txbx and wps:bodyPr are kept as whole elements
                // when present.
                f.kind = "shape";
                if (const xml::Node* sp = content->find_child("wps:spPr")) f.shapeProps = *sp;
                if (const xml::Node* tx = content->find_child("wps:txbx")) f.wpsTxbx = *tx;
                if (const xml::Node* bp = content->find_child("wps:bodyPr")) f.wpsBodyPr = *bp;
            } else if (content && content->name() == "c:chart") {
                f.kind = "chart";
                d.chartRef = opt_attr(*content, "r:id");
            } else if (gd) {
                f.gdRaw = *gd;
            }
        } else if (anchor) {
            // Other frame children are kept in order only for anchors. Those of an inline frame
            // appear only in source.
            f.anchorChildren.push_back(c);
        }
    }
    // read is copied after every field is filled, so it holds the complete state as read.
    d.read = f;
    return d;
}

}  // namespace oru::docx
