/*
 * Supplies the edit round-trip tests with two feature-rich .docx packages, helpers that find
 * blocks and build edit steps, readers for the parts and relationships of saved bytes, and a
 * normalised JSON form of a model. richDocx and islandsDocx assemble a body from run, para and
 * cell strings, package it with side parts through docx::test::makePackage, and add core and app
 * properties in with_properties before writing the bytes. editCases lists edits, each of which
 * locates block ids in the current document with findParagraph or cell_block and then applies
 * steps or table operations. comparable renames ids and assets by order of first appearance and
 * sorts object keys, so models read from different packages can be compared as strings.
 */
#include "fixture_edit.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "../../docx/tests/fixture.h"
#include "base/utf.h"
#include "model/json.h"
#include "model/model_json.h"
#include "model/query.h"
#include "model/table_ops.h"
#include "model/transaction.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::docxdoc::edit_test {

namespace {

// Prefixes needed on the document root by kPicture (wp, a, pic), by the math paragraph (m) and by
// the VML text box (v, o) in islandsDocx.
const char* const kDecls =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// The styles part is shared by both packages. Heading1 is based on Normal, and richDocx's first
// paragraph refers to Heading1 by its styleId.
const char* const kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"en-GB\"/></w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "</w:styles>";

// numId 1 maps to abstractNum 0, whose level 0 is a decimal list. "Item one" uses numId 1 at ilvl
// 0, and "add a list item" copies that list onto the new paragraph.
const char* const kNumbering =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"
    "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/>"
    "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";

const char* const kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"708\"/></w:settings>";

// Comment id 0 matches the w:id of the commentRangeStart, commentRangeEnd and commentReference in
// islandsDocx.
const char* const kComments =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:comment w:id=\"0\" w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\" w:initials=\"A\">"
    "<w:p><w:r><w:annotationRef/></w:r><w:r><w:t>A remark</w:t></w:r></w:p></w:comment></w:comments>";

// Core properties with an empty lastModifiedBy element and a revision count. with_properties
// stores them at /docProps/core.xml.
const char* const kCore =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<dc:title>Fixture</dc:title><dc:creator>Ann</dc:creator><cp:lastModifiedBy></cp:lastModifiedBy><cp:revision>4</cp:revision>"
    "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-01T00:00:00Z</dcterms:created>"
    "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-01-01T00:00:00Z</dcterms:modified></cp:coreProperties>";

// The Company value holds an escaped ampersand, so this part's text reads back with a literal &.
const char* const kApp =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
    "<Application>Some Editor</Application><Words>1</Words><Characters>1</Characters>"
    "<CharactersWithSpaces>1</CharactersWithSpaces><Paragraphs>1</Paragraphs><Company>Acme &amp; Co</Company></Properties>";

// xml:space="preserve" keeps the trailing spaces in texts such as "Before " and "Page ". text is
// inserted unescaped.
std::string run(const std::string& text, const std::string& rPr = "") {
    return "<w:r>" + rPr + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}
// pPr is written first because a paragraph's w:pPr must be its first child. Callers pass the whole
// <w:pPr> element, not just its contents.
std::string para(const std::string& content, const std::string& pPr = "") { return "<w:p>" + pPr + content + "</w:p>"; }
// Each cell has a width of 4500 dxa, the same as each w:gridCol of richDocx's table.
std::string cell(const std::string& text) { return "<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr>" + para(run(text)) + "</w:tc>"; }

// A whole run, so para() can wrap it directly. r:embed="rIdImg1" matches the relationship id that
// richDocx gives /word/media/dot.png.
const char* const kPicture =
    "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"635000\" cy=\"635000\"/>"
    "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"1\" name=\"Picture 1\" descr=\"dot\"/>"
    "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
    "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
    "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"dot.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
    "<pic:blipFill><a:blip r:embed=\"rIdImg1\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
    "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"635000\"/></a:xfrm>"
    "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";

// Placed last in each body. "change page margins" takes doc->sections.back() and expects w:top and
// w:left to change from the 1440 written here.
const char* const kSection =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
    "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";

// Each setPart returns the updated package, which is why pkg is moved through every call. The two
// metadata relationships, rId2 and rId3, are appended after whatever the root already lists, and
// the whole list is written back before the package is serialised.
Bytes with_properties(opc::Package pkg) {
    pkg = opc::setPart(std::move(pkg), "/docProps/core.xml", docx::test::textBytes(kCore),
                       std::string("application/vnd.openxmlformats-package.core-properties+xml"));
    pkg = opc::setPart(std::move(pkg), "/docProps/app.xml", docx::test::textBytes(kApp),
                       std::string("application/vnd.openxmlformats-officedocument.extended-properties+xml"));
    opc::Relationships root = pkg.relsOf("/");
    root.push_back({"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                    "docProps/core.xml", std::nullopt});
    root.push_back({"rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
                    "docProps/app.xml", std::nullopt});
    pkg = opc::setRels(std::move(pkg), "/", root);
    return opc::write(pkg);
}

docx::test::ExtraPart part(const std::string& name, const std::string& ct, const std::string& text, const std::string& rel,
                           const std::string& id) {
    return {name, ct, docx::test::textBytes(text), rel, id};
}

}  // namespace

// The static table is copied into a fresh Bytes on every call, so callers may change their copy,
// as "insert a picture" does by appending a byte.
Bytes pngBytes() {
    static const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                        0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                                        0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return Bytes(png, png + sizeof(png));
}

// The body in order: a Heading1 paragraph, an italic coloured run, a bookmark around "Second
// paragraph", a list item, a 2x2 table, a picture paragraph, "Closing words", and the section. The
// edit cases look up these texts by substring.
Bytes richDocx() {
    std::string body;
    body += para(run("Title text"), "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>");
    body += para(run("Hello brave world", "<w:rPr><w:i/><w:color w:val=\"1F3864\"/></w:rPr>"));
    body += "<w:bookmarkStart w:id=\"0\" w:name=\"keep\"/>";
    body += para(run("Second paragraph"));
    body += "<w:bookmarkEnd w:id=\"0\"/>";
    body += para(run("Item one"), "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>");
    // The table width is set to 0 with type auto, and two equal grid columns match the cell
    // widths.
    body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4500\"/>"
            "<w:gridCol w:w=\"4500\"/></w:tblGrid>";
    body += "<w:tr>" + cell("A1") + cell("B1") + "</w:tr>";
    body += "<w:tr>" + cell("A2") + cell("B2") + "</w:tr></w:tbl>";
    body += para(kPicture);
    body += para(run("Closing words"));
    body += kSection;
    const std::string w = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // The styles, numbering and settings relationships are rId1 to rId3 of the main document. The
    // picture's id, rIdImg1, is the one kPicture embeds.
    opc::Package pkg = docx::test::makePackage(
        docx::test::documentXml(body, kDecls),
        {part("/word/styles.xml", w + "styles+xml", kStyles, "styles", "rId1"),
         part("/word/numbering.xml", w + "numbering+xml", kNumbering, "numbering", "rId2"),
         part("/word/settings.xml", w + "settings+xml", kSettings, "settings", "rId3"),
         {"/word/media/dot.png", "image/png", pngBytes(), "image", "rIdImg1"}});
    return with_properties(std::move(pkg));
}

// Each paragraph holds one construct beyond plain runs: a PAGE field, an equation, a comment
// range, a tracked insertion and a VML text box. The last paragraph, "Edit me", is plain text.
Bytes islandsDocx() {
    std::string body;
    body += para(run("Page ") + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
                                "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                 run("1") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    body += para(run("Equation ") + "<m:oMath><m:r><m:t>x=1</m:t></m:r></m:oMath>");
    body += para("<w:commentRangeStart w:id=\"0\"/>" + run("Commented text") +
                 "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>");
    body += para(run("Before ") + "<w:ins w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\">" + run("inserted") + "</w:ins>");
    body += para(run("Box: ") +
                 "<w:r><w:pict><v:shape id=\"tb1\" style=\"width:100pt;height:50pt\" type=\"#_x0000_t202\"><v:textbox>"
                 "<w:txbxContent><w:p><w:r><w:t>Inside the box</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>");
    body += para(run("Edit me"));
    body += kSection;
    const std::string w = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // The comments part is related as rId2, and its comment id 0 is the one the third paragraph
    // refers to.
    opc::Package pkg = docx::test::makePackage(docx::test::documentXml(body, kDecls),
                                               {part("/word/styles.xml", w + "styles+xml", kStyles, "styles", "rId1"),
                                                part("/word/comments.xml", w + "comments+xml", kComments, "comments", "rId2")});
    return with_properties(std::move(pkg));
}

// Every inline that is not text counts as a single U+FFFC, so a paragraph's string keeps one
// character per non-text inline. findParagraph matches needles against this string.
std::string textOf(const model::Block& b) {
    std::u16string out;
    for (const auto& in : b.inlines) out += in->type == model::InlineType::Text ? in->text : u"\uFFFC";
    return utf16_to_utf8(out);
}

namespace {
// Depth-first search. A block is tested before the cells of its rows, so the first match in
// document order is returned. Only table cells are searched below the top level.
model::BlockPtr find_in(const model::BlockList& blocks, const std::function<bool(const model::Block&)>& pred) {
    for (const auto& b : blocks) {
        if (pred(*b)) return b;
        for (const auto& row : b->rows)
            for (const auto& c : row->cells)
                if (auto x = find_in(c->blocks, pred)) return x;
    }
    return nullptr;
}
}  // namespace

// Matches by substring, so "Item one" would also match a paragraph that holds "Item one more".
// Throws if no paragraph in the body or its tables contains the needle.
model::BlockPtr findParagraph(const model::Document& doc, const std::string& needle) {
    auto p = find_in(doc.stories.body, [&](const model::Block& b) { return b.is_paragraph() && textOf(b).find(needle) != std::string::npos; });
    if (!p) throw std::runtime_error("no paragraph holds " + needle);
    return p;
}

model::BlockPtr firstTable(const model::Document& doc) {
    auto t = find_in(doc.stories.body, [](const model::Block& b) { return b.is_table(); });
    if (!t) throw std::runtime_error("no table");
    return t;
}

// Only the resulting document is kept from the transaction result.
model::DocPtr apply(const model::DocPtr& doc, std::vector<model::Step> steps) {
    return model::apply_transaction(doc, model::create_transaction(std::move(steps))).doc;
}

// Finds the text inline whose span [at, at+len] contains offset. At a boundary between two inlines
// the earlier one wins because the loop stops at the first match. The new text takes that inline's
// marks and src. For example, "Second paragraph" is 16 characters, so offset 16 equals at+len and
// the inserted text takes that run's marks. In an empty paragraph nothing matches, and the text
// gets empty marks and a default src.
model::Step typeText(const model::Document& doc, const std::string& block, std::int64_t offset, const std::string& text) {
    auto found = model::find_block(doc, block);
    if (!found) throw std::runtime_error("no block " + block);
    model::Value marks = model::Value::empty_object();
    model::Src src;
    std::int64_t at = 0;
    for (const auto& in : found->node->inlines) {
        auto len = static_cast<std::int64_t>(model::inline_length(*in));
        if (in->type == model::InlineType::Text && offset >= at && offset <= at + len) {
            marks = in->marks;
            src = in->src;
            break;
        }
        at += len;
    }
    return model::replace_step(block, offset, offset, {model::text_node(utf8_to_utf16(text), marks, src)});
}

// A part that is missing reads as an empty string, because partBytes returns empty bytes.
std::string partOf(ByteView docx, const std::string& name) {
    Bytes b = partBytes(docx, name);
    return std::string(b.begin(), b.end());
}

// One line per relationship of owner, in the package's order. TargetMode is printed only when it
// is set.
std::string relsText(ByteView docx, const std::string& owner) {
    opc::Package pkg = opc::read(docx);
    std::string out;
    for (const auto& r : pkg.relsOf(owner)) {
        out += "Id=\"" + r.Id + "\" Type=\"" + r.Type + "\" Target=\"" + r.Target + "\"";
        if (r.TargetMode) out += " TargetMode=\"" + *r.TargetMode + "\"";
        out += "\n";
    }
    return out;
}

// A missing part and an empty part both give empty Bytes.
Bytes partBytes(ByteView docx, const std::string& name) {
    opc::Package pkg = opc::read(docx);
    const Bytes* b = pkg.part(name);
    return b ? *b : Bytes();
}

namespace {
// Recursion continues below a w:p, so a paragraph nested in a text box's w:txbxContent is listed
// after the paragraph that contains it. The containing paragraph's own serialisation also includes
// it.
void collect_paragraphs(const xml::Node& n, std::vector<std::string>& out) {
    if (!n.is_element()) return;
    if (n.name() == "w:p") out.push_back(xml::serialize(n));
    for (const auto& c : n.children()) collect_paragraphs(c, out);
}
}  // namespace

std::vector<std::string> paragraphsXml(const std::string& documentXml) {
    xml::Document d = xml::parse(documentXml);
    std::vector<std::string> out;
    collect_paragraphs(d.root(), out);
    return out;
}

namespace {
// Both maps belong to one instance, so names are numbered by first appearance within a single
// document walk. Two documents whose ids differ only in spelling get the same names.
struct Renamer {
    std::map<std::string, std::string> ids, assets;
    // For example, ('#', 3) gives "#3".
    static std::string numbered(char c, std::size_t n) {
        std::string out(1, c);
        out += std::to_string(n);
        return out;
    }
    std::string id(const std::string& v) {
        auto it = ids.find(v);
        // An unseen value gets ids.size()+1, so the first id becomes #1 and the second #2. A
        // repeated value reuses its name.
        if (it == ids.end()) it = ids.emplace(v, numbered('#', ids.size() + 1)).first;
        return it->second;
    }
    std::string asset(const std::string& v) {
        auto it = assets.find(v);
        if (it == assets.end()) it = assets.emplace(v, numbered('@', assets.size() + 1)).first;
        return it->second;
    }
    // key is the name under which v sits in its parent. Array elements are walked with an empty
    // key. String values of "id" and "start" go through the id map and "asset" values through the
    // asset map. Keys of an "assets" object are renamed as assets, and keys of "boxes" and "notes"
    // objects as ids, so references to them stay consistent with the renamed values.
    model::Value walk(const model::Value& v, const std::string& key = "") {
        if (v.is_array()) {
            model::Value::Array out;
            for (const auto& x : v.as_array()) out.push_back(walk(x));
            return model::Value::array(std::move(out));
        }
        if (!v.is_object()) return v;
        model::Value::Object out;
        for (const auto& [k, x] : v.as_object()) {
            if ((k == "id" || k == "start") && x.is_string()) out.emplace_back(k, id(x.as_string()));
            else if (k == "asset" && x.is_string()) out.emplace_back(k, asset(x.as_string()));
            else if (key == "assets") out.emplace_back(asset(k), walk(x, k));
            else if (key == "boxes" || key == "notes") out.emplace_back(id(k), walk(x, k));  // keyed by island id
            else out.emplace_back(k, walk(x, k));
        }
        // Keys in one order: the order marks were added in is not part of a document's meaning.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return model::Value::object(std::move(out));
    }
};
}  // namespace

// The model is converted to JSON, renamed and sorted, then written out. Equal results mean equal
// content up to ids, asset names and key order.
std::string comparable(const model::Document& doc) {
    Renamer r;
    return model::write_json(r.walk(model::document_to_json(doc)));
}

}  // namespace oru::docxdoc::edit_test

namespace oru::docxdoc::edit_test {

namespace {

// The id generator yields "t1", "t2" and so on. The counter is a shared_ptr, so copies of the
// lambda continue one shared sequence.
model::EditState state_at(const model::DocPtr& doc, const model::Position& from, const model::Position& to) {
    auto counter = std::make_shared<int>(0);
    return model::EditState{doc, model::Selection{from, to}, [counter] {
                                std::string id(1, 't');
                                id += std::to_string(++*counter);
                                return id;
                            },
                            0};
}

// A table operation that returns anything other than a Transaction makes the test throw instead of
// carrying on with the old document.
model::DocPtr run_op(const model::DocPtr& doc, const model::EditResult& r) {
    const auto* tr = std::get_if<model::Transaction>(&r);
    if (!tr) throw std::runtime_error("the table operation did not apply");
    return model::apply_transaction(doc, *tr).doc;
}

// The first paragraph of the cell at (row, col) of the first table.
std::string cell_block(const model::Document& doc, std::size_t row, std::size_t col) {
    // The indices are not checked, so the first table must have that row and cell, and the cell
    // must hold at least one block.
    return firstTable(doc)->rows[row]->cells[col]->blocks[0]->id;
}

}  // namespace

std::vector<EditCase> editCases() {
    using model::Value;
    std::vector<EditCase> cases;
    cases.push_back({"type into a paragraph",
                     [](const model::DocPtr& d) {
                         auto p = findParagraph(*d, "Second paragraph");
                         // Offset 16 is the end of "Second paragraph", so the text is appended.
                         return apply(d, {typeText(*d, p->id, 16, " grows longer")});
                     },
                     {"Second paragraph grows longer"},
                     "Second paragraph grows longer"});
    cases.push_back({"split a paragraph",
                     [](const model::DocPtr& d) {
                         auto p = findParagraph(*d, "Hello brave world");
                         // Offset 6 falls after "Hello ", which leaves "Hello " and "brave world"
                         // in separate paragraphs. The new one gets the id "n1".
                         return apply(d, {model::split_step(p->id, 6, "n1")});
                     },
                     {">Hello </w:t>", ">brave world</w:t>"},
                     "brave world"});
    cases.push_back({"join two paragraphs",
                     [](const model::DocPtr& d) {
                         auto a = findParagraph(*d, "Hello brave world");
                         auto b = findParagraph(*d, "Second paragraph");
                         // A bookmarkStart sits between the two paragraphs, and the expected
                         // output still contains it.
                         return apply(d, {model::join_step(a->id, b->id)});
                     },
                     {"<w:bookmarkStart w:id=\"0\" w:name=\"keep\"/>", ">Second paragraph</w:t>"},
                     "Hello brave worldSecond paragraph"});
    cases.push_back({"bold a word",
                     [](const model::DocPtr& d) {
                         auto p = findParagraph(*d, "Hello brave world");
                         // Characters 6 to 11 are "brave".
                         return apply(d, {model::mark_step(p->id, 6, 11, Value::object({{"bold", true}}), {})});
                     },
                     {"<w:b/>", ">brave</w:t>"},
                     "Hello brave world"});
    cases.push_back({"add a table row",
                     [](const model::DocPtr& d) {
                         // Row 1 is the last row, so the row inserted below it becomes row 2. Its
                         // empty first paragraph gets text with empty marks, because typeText
                         // finds no text inline in it.
                         std::string at = cell_block(*d, 1, 0);
                         auto added = run_op(d, model::insert_row_at(state_at(d, {at, 0}, {at, 0}), "below"));
                         std::string fresh = cell_block(*added, 2, 0);
                         return apply(added, {typeText(*added, fresh, 0, "A3 new")});
                     },
                     {">A3 new</w:t>"},
                     "A3 new"});
    cases.push_back({"remove a table row",
                     [](const model::DocPtr& d) {
                         // Removing row 0 leaves only A2 and B2.
                         std::string at = cell_block(*d, 0, 0);
                         return run_op(d, model::delete_row_at_cursor(state_at(d, {at, 0}, {at, 0})));
                     },
                     {">A2</w:t>"},
                     "B2"});
    cases.push_back({"merge cells",
                     [](const model::DocPtr& d) {
                         std::string a = cell_block(*d, 0, 0), b = cell_block(*d, 0, 1);
                         // The selection runs from the first cell to the second cell of row 0, so
                         // the merged cell spans two grid columns.
                         return run_op(d, model::merge_selected_cells(state_at(d, {a, 0}, {b, 0})));
                     },
                     {"<w:gridSpan w:val=\"2\"/>"},
                     "A1"});
    cases.push_back({"insert a picture",
                     [](const model::DocPtr& d) {
                         auto p = findParagraph(*d, "Closing words");
                         auto asset = std::make_shared<model::Asset>();
                         // Other bytes than the picture already there (a byte after the end is ignored by readers).
                         Bytes bytes = pngBytes();
                         bytes.push_back(0);
                         asset->bytes = std::make_shared<const Bytes>(bytes);
                         asset->type = "image/png";
                         // A width of 720 is expected to save as cx="457200", which is 635 EMU per
                         // unit.
                         auto img = model::image_node({.id = "n7", .asset = "mNew", .size = Value::object({{"width", 720}, {"height", 720}}), .alt = "new dot"});
                         // The asset step comes first, so "mNew" is defined before the image that
                         // refers to it is inserted after "Closing" (offset 7).
                         return apply(d, {model::define_asset_step("mNew", asset), model::replace_step(p->id, 7, 7, {img})});
                     },
                     {"cx=\"457200\"", "descr=\"new dot\""},
                     "Closing words"});
    cases.push_back({"change page margins",
                     [](const model::DocPtr& d) {
                         const model::Section& s = *d->sections.back();
                         // Only top and left are replaced. The other pageMargin fields keep their
                         // values.
                         Value margin = s.props.get("pageMargin").with("top", 2000).with("left", 1000);
                         return apply(d, {model::set_section_step(s.id, Value::object({{"props", s.props.with("pageMargin", margin)}}))});
                     },
                     {"w:top=\"2000\"", "w:left=\"1000\""},
                     "Closing words"});
    cases.push_back({"add a list item",
                     [](const model::DocPtr& d) {
                         auto p = findParagraph(*d, "Item one");
                         model::SplitAttrs attrs;
                         attrs.list = p->list;
                         // Offset 8 is the end of "Item one", so the split creates an empty
                         // paragraph "n2" on the same list. Text is then typed into it at offset
                         // 0.
                         auto split = apply(d, {model::split_step(p->id, 8, "n2", attrs)});
                         return apply(split, {model::replace_step("n2", 0, 0, {model::text_node(u"Item two")})});
                     },
                     {">Item two</w:t>"},
                     "Item two"});
    return cases;
}

}  // namespace oru::docxdoc::edit_test
