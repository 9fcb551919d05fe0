/*
 * Puts the children of a WordprocessingML property container into the element order kept in one
 * name list per Container. sortSchema gives each child a rank from its position in that list, with
 * names not in the list placed just before the list's first "...Change" entry, and stable-sorts
 * only when the ranks are out of order. orderChildren first tries to copy the element order of a
 * source node whose element children carry the same names, and falls back to sortSchema otherwise.
 * rank_name lets an mc:AlternateContent wrapper rank as the element it wraps.
 */
#include "docx/schema_order.h"

#include <algorithm>
#include <string_view>

namespace oru::docx {

namespace {

using Seq = std::vector<std::string_view>;

// The lists are function-local statics, built once on the first call, and the returned reference
// stays valid for the rest of the program.
const Seq& sequence(Container c) {
    static const Seq rPr{"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i",
                         "w:iCs", "w:caps", "w:smallCaps", "w:strike", "w:dstrike", "w:outline", "w:shadow", "w:emboss",
                         "w:imprint", "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden", "w:color", "w:spacing",
                         "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr",
                         "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout",
                         "w:specVanish", "w:oMath", "w:rPrChange"};
    static const Seq pPr{"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl",
                         "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens",
                         "w:kinsoku", "w:wordWrap", "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE",
                         "w:autoSpaceDN", "w:bidi", "w:adjustRightInd", "w:snapToGrid", "w:spacing", "w:ind",
                         "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc", "w:textDirection",
                         "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",
                         "w:sectPr", "w:pPrChange"};
    // headerReference sits at index 0, so its rank is 1; the rank lambda gives footerReference
    // that same rank instead of 3, and the stable sort keeps both kinds in their written
    // interleaving.
    static const Seq sectPr{"w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type",
                            "w:pgSz", "w:pgMar", "w:paperSrc", "w:pgBorders", "w:lnNumType", "w:pgNumType", "w:cols",
                            "w:formProt", "w:vAlign", "w:noEndnote", "w:titlePg", "w:textDirection", "w:bidi",
                            "w:rtlGutter", "w:docGrid", "w:printerSettings", "w:sectPrChange"};
    static const Seq tcPr{"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd",
                          "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark",
                          "w:headers", "w:cellIns", "w:cellDel", "w:cellMerge", "w:tcPrChange"};
    static const Seq tblPr{"w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize",
                           "w:tblStyleColBandSize", "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders",
                           "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook", "w:tblCaption", "w:tblDescription",
                           "w:tblPrChange"};
    static const Seq trPr{"w:cnfStyle", "w:divId", "w:gridBefore", "w:gridAfter", "w:wBefore", "w:wAfter",
                          "w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc", "w:hidden", "w:ins",
                          "w:del", "w:trPrChange"};
    static const Seq style{"w:name", "w:aliases", "w:basedOn", "w:next", "w:link", "w:autoRedefine", "w:hidden",
                           "w:uiPriority", "w:semiHidden", "w:unhideWhenUsed", "w:qFormat", "w:locked", "w:personal",
                           "w:personalCompose", "w:personalReply", "w:rsid", "w:pPr", "w:rPr", "w:tblPr", "w:trPr",
                           "w:tcPr", "w:tblStylePr"};
    static const Seq lvl{"w:start", "w:numFmt", "w:lvlRestart", "w:pStyle", "w:isLgl", "w:suff", "w:lvlText",
                         "w:lvlPicBulletId", "w:legacy", "w:lvlJc", "w:pPr", "w:rPr"};
    // Neither this list nor lvl or settings has a "...Change" entry, so unknown names in these
    // containers rank after every listed name.
    static const Seq abstractNum{"w:nsid", "w:multiLevelType", "w:tmpl", "w:name", "w:styleLink", "w:numStyleLink",
                                 "w:lvl"};
    static const Seq settings{
        "w:writeProtection", "w:view", "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime",
        "w:doNotDisplayPageBoundaries", "w:displayBackgroundShape", "w:printPostScriptOverText",
        "w:printFractionalCharacterWidth", "w:printFormsData", "w:embedTrueTypeFonts", "w:embedSystemFonts",
        "w:saveSubsetFonts", "w:saveFormsData", "w:mirrorMargins", "w:alignBordersAndEdges",
        "w:bordersDoNotSurroundHeader", "w:bordersDoNotSurroundFooter", "w:gutterAtTop", "w:hideSpellingErrors",
        "w:hideGrammaticalErrors", "w:activeWritingStyle", "w:proofState", "w:formsDesign", "w:attachedTemplate",
        "w:linkStyles", "w:stylePaneFormatFilter", "w:stylePaneSortMethod", "w:documentType", "w:mailMerge",
        "w:revisionView", "w:trackRevisions", "w:doNotTrackMoves", "w:doNotTrackFormatting", "w:documentProtection",
        "w:autoFormatOverride", "w:styleLockTheme", "w:styleLockQFSet", "w:defaultTabStop", "w:autoHyphenation",
        "w:consecutiveHyphenLimit", "w:hyphenationZone", "w:doNotHyphenateCaps", "w:showEnvelope", "w:summaryLength",
        "w:clickAndTypeStyle", "w:defaultTableStyle", "w:evenAndOddHeaders", "w:bookFoldRevPrinting",
        "w:bookFoldPrinting", "w:bookFoldPrintingSheets", "w:drawingGridHorizontalSpacing",
        "w:drawingGridVerticalSpacing", "w:displayHorizontalDrawingGridEvery", "w:displayVerticalDrawingGridEvery",
        "w:doNotUseMarginsForDrawingGridOrigin", "w:drawingGridHorizontalOrigin", "w:drawingGridVerticalOrigin",
        "w:doNotShadeFormData", "w:noPunctuationKerning", "w:characterSpacingControl", "w:printTwoOnOne",
        "w:strictFirstAndLastChars", "w:noLineBreaksAfter", "w:noLineBreaksBefore", "w:savePreviewPicture",
        "w:doNotValidateAgainstSchema", "w:saveInvalidXml", "w:ignoreMixedContent", "w:alwaysShowPlaceholderText",
        "w:doNotDemarcateInvalidXml", "w:saveXmlDataOnly", "w:useXSLTWhenSaving", "w:saveThroughXslt",
        "w:showXMLTags", "w:alwaysMergeEmptyNamespace", "w:updateFields", "w:hdrShapeDefaults", "w:footnotePr",
        "w:endnotePr", "w:compat", "w:docVars", "w:rsids", "m:mathPr", "w:attachedSchema", "w:themeFontLang",
        "w:clrSchemeMapping", "w:doNotIncludeSubdocsInStats", "w:doNotAutoCompressPictures", "w:forceUpgrade",
        "w:captions", "w:readModeInkLockDown", "w:smartTagType", "sl:schemaLibrary", "w:shapeDefaults",
        "w:doNotEmbedSmartTags", "w:decimalSymbol", "w:listSeparator"};
    switch (c) {
        case Container::rPr: return rPr;
        case Container::pPr: return pPr;
        case Container::sectPr: return sectPr;
        case Container::tcPr: return tcPr;
        case Container::tblPr: return tblPr;
        case Container::trPr: return trPr;
        case Container::style: return style;
        case Container::lvl: return lvl;
        case Container::abstractNum: return abstractNum;
        case Container::settings: return settings;
    }
    // Reached only for a value outside the enumerators.
    return rPr;
}

// Fallback is preferred over Choice, and the first element child of that branch gives the name. A
// wrapper with neither branch, or a branch with no element child, keeps its own name, which no
// list holds, so it ranks as unknown.
std::string_view rank_name(const xml::Node& n) {
    if (n.name() != "mc:AlternateContent") return n.name();
    const xml::Node* branch = n.find_child("mc:Fallback");
    if (!branch) branch = n.find_child("mc:Choice");
    if (branch)
        for (const auto& c : branch->children())
            if (c.is_element()) return c.name();
    return n.name();
}

}  // namespace

void sortSchema(Container c, std::vector<xml::Node>& children) {
    const Seq& seq = sequence(c);
    // Defaults to the list size, placing unknown names after the whole list when no "...Change"
    // entry exists.
    std::size_t unknownRank = seq.size();
    for (std::size_t i = 0; i < seq.size(); ++i) {
        auto n = seq[i];
        // The length guard keeps substr from being called with a start past the end of a name
        // shorter than six characters.
        if (n.size() >= 6 && n.substr(n.size() - 6) == "Change") {
            unknownRank = i;
            break;
        }
    }
    // Known names get odd ranks (i*2+1) and unknown names the even rank unknownRank*2, so an
    // unknown child never ties with a listed one. For rPr, w:rPrChange is at index 43, so unknown
    // children rank 86, between w:oMath (85) and w:rPrChange (87).
    auto rank = [&](const xml::Node& n) -> std::size_t {
        auto name = rank_name(n);
        // References to headers and footers share the first rank.
        if (c == Container::sectPr && name == "w:footerReference") return 1;
        // Linear scan; the first matching entry decides the rank.
        for (std::size_t i = 0; i < seq.size(); ++i)
            if (seq[i] == name) return i * 2 + 1;
        return unknownRank * 2;  // just before the change element (or last)
    };
    std::vector<std::pair<std::size_t, xml::Node>> keyed;
    keyed.reserve(children.size());
    // A single pass checks whether the ranks are already non-decreasing; prev starts at 0, which
    // no rank is below.
    bool sorted = true;
    std::size_t prev = 0;
    for (const auto& n : children) {
        std::size_t r = rank(n);
        if (r < prev) sorted = false;
        prev = r;
        keyed.emplace_back(r, n);
    }
    // Already in order: children are left untouched and nothing is copied back.
    if (sorted) return;
    // Stability keeps children of equal rank, such as repeated w:lvl elements or several unknown
    // names, in their input order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < children.size(); ++i) children[i] = keyed[i].second;
}

void orderChildren(Container c, std::vector<xml::Node>& children, const std::optional<xml::Node>& source) {
    if (source) {
        std::vector<std::string_view> names;
        for (const auto& k : source->children())
            if (k.is_element()) names.push_back(k.name());
        // Only the source's element children are counted, while every entry of children is
        // counted, so the source order is tried only when those two counts match.
        if (names.size() == children.size()) {
            std::vector<xml::Node> out;
            out.reserve(children.size());
            std::vector<bool> used(children.size(), false);
            // For each source name the first unused child with that exact name is taken, so
            // repeated names pair off in order. Matching uses name() rather than rank_name, so an
            // mc:AlternateContent matches only another mc:AlternateContent.
            for (auto n : names) {
                for (std::size_t i = 0; i < children.size(); ++i)
                    if (!used[i] && children[i].name() == n) {
                        used[i] = true;
                        out.push_back(children[i]);
                        break;
                    }
            }
            // With equal counts, every child was placed only if both sides hold the same names
            // with the same repeats. For example, a source with w:b, w:i against children w:b,
            // w:sz fills out with one node and falls through to the schema sort.
            if (out.size() == children.size()) {
                children = std::move(out);
                return;
            }
        }
    }
    // Also reached when no source is given.
    sortSchema(c, children);
}

}  // namespace oru::docx
