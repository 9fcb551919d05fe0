/*
 * Builds small .docx packages and XML snippets in memory for the adapter tests. docx() wraps a
 * body in a w:document root that carries allDecls() and hands it, with any extra parts, to
 * docx::test::makeDocx. Each side-part helper wraps its inner XML through part_xml and passes it
 * to side(), which builds an ExtraPart with a fixed part name, content type, relationship type and
 * relationship id. The picture helpers write drawing markup whose a:blip refers to a relationship
 * id, and an imagePart with that same id must supply the picture. paragraphText reads the text
 * back out of a parsed model block.
 */
#include "fixture.h"

#include "base/utf.h"

namespace oru::docxdoc::test {

namespace {

// Bound to the r: prefix in allDecls(), which the r:embed attribute written by graphic() relies
// on.
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Every part root gets the full set of allDecls() declarations. root may carry attributes after a
// space, so the closing tag is cut at the first space. For "w:ftr a=\"1\"" this gives </w:ftr>.
// With no space, find returns npos and substr keeps the whole name.
std::string part_xml(const std::string& root, const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root + allDecls() + ">" + inner + "</" +
           root.substr(0, root.find(' ')) + ">";
}

// Converts the XML with docx::test::textBytes. The arguments are placed in ExtraPart's field
// order: part name, content type, bytes, relationship type, relationship id.
ExtraPart side(const std::string& name, const std::string& ct, const std::string& rel, const std::string& rId,
               const std::string& xml) {
    return ExtraPart{name, ct, docx::test::textBytes(xml), rel, rId};
}

}  // namespace

// The string starts with a space, so it can be appended straight after an element name, as docx()
// and part_xml do.
std::string allDecls() {
    return std::string(" xmlns:w=\"") + docx::test::kW + "\" xmlns:r=\"" + kRel +
           "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
           " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
           " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
           " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
           " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
           " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
}

// The body is placed inside w:body as given, and no w:sectPr is added, so a caller that needs one
// must write it.
Bytes docx(const std::string& body, const std::vector<ExtraPart>& extra) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document" + allDecls() +
                      "><w:body>" + body + "</w:body></w:document>";
    return docx::test::makeDocx(xml, extra);
}

// The part name and relationship id are fixed here, and the same holds for each of the side-part
// helpers below.
ExtraPart stylesPart(const std::string& inner) {
    return side("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml",
                "styles", "rIdStyles", part_xml("w:styles", inner));
}
ExtraPart numberingPart(const std::string& inner) {
    return side("/word/numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml",
                "numbering", "rIdNumbering", part_xml("w:numbering", inner));
}
ExtraPart settingsPart(const std::string& inner) {
    return side("/word/settings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml",
                "settings", "rIdSettings", part_xml("w:settings", inner));
}
ExtraPart footnotesPart(const std::string& inner) {
    return side("/word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml",
                "footnotes", "rIdFootnotes", part_xml("w:footnotes", inner));
}
ExtraPart endnotesPart(const std::string& inner) {
    return side("/word/endnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml",
                "endnotes", "rIdEndnotes", part_xml("w:endnotes", inner));
}
ExtraPart commentsPart(const std::string& inner) {
    return side("/word/comments.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml",
                "comments", "rIdComments", part_xml("w:comments", inner));
}
// The part name is built from the kind and the rId. For example, rId "rIdF1" with footer true
// gives /word/footerrIdF1.xml with a w:ftr root and relationship type "footer". Different rIds
// therefore give distinct part names.
ExtraPart headerPart(const std::string& rId, const std::string& inner, bool footer) {
    std::string kind = footer ? "footer" : "header";
    return side("/word/" + kind + rId + ".xml",
                "application/vnd.openxmlformats-officedocument.wordprocessingml." + kind + "+xml", kind, rId,
                part_xml(footer ? "w:ftr" : "w:hdr", inner));
}
// The rId must equal the one passed to inlinePicture or anchoredPicture for the drawing to reach
// these bytes. The content type is passed as an empty string.
ExtraPart imagePart(const std::string& rId, const std::string& name, const Bytes& data) {
    return ExtraPart{"/word/media/" + name, "", data, "image", rId};
}

Bytes png() {
    return Bytes{0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 'I',  'H',  'D',
                 'R',  0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F,
                 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x00, 'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82};
}
Bytes gif() { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}; }
Bytes svg() { return docx::test::textBytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>"); }

// Picture markup shared by inline and anchored drawings, in which only the blip's relationship id
// varies. The a:ext here is fixed at 1 x 1, so the sizes a test checks come from the caller's
// wp:extent.
static std::string graphic(const std::string& rId) {
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"" +
           rId +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr>"
           "</pic:pic></a:graphicData></a:graphic>";
}

// cx and cy are written as decimal EMU. descr is inserted without escaping, so it must not hold a
// quote, < or &.
std::string inlinePicture(const std::string& rId, long cx, long cy, const std::string& descr) {
    return "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + std::to_string(cx) +
           "\" cy=\"" + std::to_string(cy) + "\"/><wp:docPr id=\"1\" name=\"Picture 1\" descr=\"" + descr + "\"/>" +
           graphic(rId) + "</wp:inline></w:drawing>";
}

// anchorAttrs are written into the wp:anchor start tag after the fixed distance attributes.
// children (the wrap and position elements) come before wp:extent. docPr id 2 keeps this drawing
// apart from the inline helper's id 1.
std::string anchoredPicture(const std::string& rId, const std::string& anchorAttrs, const std::string& children, long cx,
                            long cy) {
    return "<w:drawing><wp:anchor distT=\"12700\" distB=\"0\" distL=\"114300\" distR=\"114300\" " + anchorAttrs + ">" +
           children + "<wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
           "\"/><wp:docPr id=\"2\" name=\"Float 1\"/>" + graphic(rId) + "</wp:anchor></w:drawing>";
}

// Inlines that are not text are skipped outright. By contrast, edit_test::textOf counts each of
// them as one U+FFFC.
std::string paragraphText(const model::Block& b) {
    std::u16string out;
    for (const auto& in : b.inlines)
        if (in->type == model::InlineType::Text) out += in->text;
    return utf16_to_utf8(out);
}

}  // namespace oru::docxdoc::test
