/*
 * Gives each relationship type, media type and XML namespace used on the Word side one named
 * constant. REL_TYPE holds values for relationship Type attributes, CT holds media types as the
 * content-types part records them, and NS holds namespace URIs bound to prefixes. Each constant is
 * a string_view over a literal, so comparing against one allocates nothing and the header holds no
 * state.
 */
#pragma once
// Relationship types, media types and namespaces of ECMA-376 (transitional, with the strict
// variants where readers must recognise them), named once for the whole Word side.
#include <string_view>

namespace oru::opc {

namespace REL_TYPE {
// Type of the package relationship that leads from the root to the main document part.
inline constexpr std::string_view officeDocument = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// The same role under the strict-conformance namespace; a reader looking for the main part has to
// accept either spelling.
inline constexpr std::string_view officeDocumentStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
// The document-properties parts and the thumbnail are reached from the package relationships
// rather than from the main document.
inline constexpr std::string_view coreProperties = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view extendedProperties = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::string_view customProperties = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
inline constexpr std::string_view thumbnail = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
// The main document reaches styles and the definitions that follow through relationships of their
// own types.
inline constexpr std::string_view styles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
// An extension relationship type outside the ECMA-376 set, for a second styles part that some
// documents carry.
inline constexpr std::string_view stylesWithEffects = "http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects";
inline constexpr std::string_view numbering = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr std::string_view settings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr std::string_view webSettings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/webSettings";
inline constexpr std::string_view fontTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";
inline constexpr std::string_view theme = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::string_view comments = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr std::string_view commentsExtended = "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
inline constexpr std::string_view footnotes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline constexpr std::string_view endnotes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
inline constexpr std::string_view header = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::string_view footer = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
// Hyperlink relationships usually point outside the package, with TargetMode External, rather than
// to a part.
inline constexpr std::string_view hyperlink = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
// An image relationship targets a media part whose content type usually comes from a Default keyed
// by extension, such as the image types in CT.
inline constexpr std::string_view image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view chart = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
// customXml links the main document to a custom XML data part, and that part links to its
// properties through customXmlProps.
inline constexpr std::string_view customXml = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
inline constexpr std::string_view customXmlProps = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps";
inline constexpr std::string_view oleObject = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
inline constexpr std::string_view package = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
inline constexpr std::string_view glossaryDocument = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument";
}  // namespace REL_TYPE

namespace CT {
// The media type of every .rels part, normally registered as the Default for the rels extension.
inline constexpr std::string_view relationships = "application/vnd.openxmlformats-package.relationships+xml";
// Generic XML, commonly the Default for the xml extension when no override names a more specific
// type.
inline constexpr std::string_view xml = "application/xml";
// The media type under which the main document part is registered through an Override.
inline constexpr std::string_view mainDocument = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view styles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr std::string_view numbering = "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
inline constexpr std::string_view settings = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr std::string_view webSettings = "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml";
inline constexpr std::string_view fontTable = "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
inline constexpr std::string_view comments = "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
inline constexpr std::string_view footnotes = "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml";
inline constexpr std::string_view endnotes = "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml";
inline constexpr std::string_view header = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr std::string_view footer = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
inline constexpr std::string_view theme = "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::string_view chart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr std::string_view customXmlProps = "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";
inline constexpr std::string_view coreProperties = "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr std::string_view extendedProperties = "application/vnd.openxmlformats-officedocument.extended-properties+xml";
// Image media types, used for Default entries keyed by extension.
inline constexpr std::string_view png = "image/png";
inline constexpr std::string_view jpeg = "image/jpeg";
inline constexpr std::string_view gif = "image/gif";
inline constexpr std::string_view bmp = "image/bmp";
inline constexpr std::string_view tiff = "image/tiff";
inline constexpr std::string_view webp = "image/webp";
inline constexpr std::string_view svg = "image/svg+xml";
// The generic binary media type, for content with no more specific type.
inline constexpr std::string_view octetStream = "application/octet-stream";
}  // namespace CT

namespace NS {
// The same value content_types.h keeps as contentTypes::NS.
inline constexpr std::string_view contentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
// Namespace of the elements inside .rels parts.
inline constexpr std::string_view relationships = "http://schemas.openxmlformats.org/package/2006/relationships";
// WordprocessingML, bound to the w prefix in document parts.
inline constexpr std::string_view w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Holds r:id and the similar attributes that name a relationship by its Id.
inline constexpr std::string_view r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Office Math, the namespace of the m: elements in equations.
inline constexpr std::string_view m = "http://schemas.openxmlformats.org/officeDocument/2006/math";
// The DrawingML namespaces for pictures placed in text, drawing content and charts.
inline constexpr std::string_view wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view a = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr std::string_view c = "http://schemas.openxmlformats.org/drawingml/2006/chart";
// Markup compatibility, which provides mc:Ignorable and mc:AlternateContent.
inline constexpr std::string_view mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
// VML and its office and word companions, the older drawing markup still found in documents.
inline constexpr std::string_view o = "urn:schemas-microsoft-com:office:office";
inline constexpr std::string_view v = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view w10 = "urn:schemas-microsoft-com:office:word";
// Extension namespaces for later features; files usually list their prefixes in mc:Ignorable so
// that readers which do not know them can skip them.
inline constexpr std::string_view w14 = "http://schemas.microsoft.com/office/word/2010/wordml";
inline constexpr std::string_view w15 = "http://schemas.microsoft.com/office/word/2012/wordml";
inline constexpr std::string_view w16cex = "http://schemas.microsoft.com/office/word/2018/wordml/cex";
inline constexpr std::string_view w16cid = "http://schemas.microsoft.com/office/word/2016/wordml/cid";
inline constexpr std::string_view w16 = "http://schemas.microsoft.com/office/word/2018/wordml";
inline constexpr std::string_view w16sdtdh = "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash";
inline constexpr std::string_view w16se = "http://schemas.microsoft.com/office/word/2015/wordml/symex";
inline constexpr std::string_view wps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline constexpr std::string_view wpg = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
inline constexpr std::string_view wpc = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
inline constexpr std::string_view wp14 = "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing";
inline constexpr std::string_view a14 = "http://schemas.microsoft.com/office/drawing/2010/main";
// Schema library and custom XML data-store properties.
inline constexpr std::string_view sl = "http://schemas.openxmlformats.org/schemaLibrary/2006/main";
inline constexpr std::string_view ds = "http://schemas.openxmlformats.org/officeDocument/2006/customXml";
// Core properties use cp together with the Dublin Core dc and dcterms namespaces; xsi supplies the
// xsi:type attribute on dcterms dates.
inline constexpr std::string_view cp = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr std::string_view dc = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view dcterms = "http://purl.org/dc/terms/";
inline constexpr std::string_view xsi = "http://www.w3.org/2001/XMLSchema-instance";
}  // namespace NS

}  // namespace oru::opc
