// Saving a writer document against the origin it was opened with: the sections checked, the meta
// brought up to date, page layouts, headers and footers updated, and the body re-rendered group by
// group so that everything unchanged is written from its source nodes.
#include <algorithm>

#include "model/query.h"
#include "odt/odt.h"
#include "odtdoc/meta_update.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "odtdoc/render_context.h"
#include "odtdoc/save_error.h"
#include "odtdoc/save_page.h"

namespace oru::odtdoc {

namespace {

const std::string kForbiddenLoss = "control characters that the file cannot hold, left out";

// A map counts as the same only when origin holds exactly as many stories under prefix as the map
// has keys, and each key's blocks compare same to the opened ones. Counting first catches a story
// that was removed.
bool sameMap(const model::StoryMap& map, const Origin& origin, const std::string& prefix) {
    std::size_t opened = 0;
    for (const auto& [path, blocks] : origin.stories)
        if (path.rfind(prefix, 0) == 0) ++opened;
    if (opened != map.size()) return false;
    for (const auto& [key, blocks] : map) {
        auto it = origin.stories.find(prefix + key);
        if (it == origin.stories.end() || !it->second.same(blocks)) return false;
    }
    return true;
}

bool storiesUnchanged(const model::Document& doc, const Origin& origin, const SaveOptions& options) {
    // Any entry in options.changed forces a re-render, whatever the story comparisons say.
    if (!options.changed.empty()) return false;
    auto body = origin.stories.find("body");
    if (body == origin.stories.end() || !body->second.same(doc.stories.body)) return false;
    return sameMap(doc.stories.headers, origin, "headers/") && sameMap(doc.stories.footers, origin, "footers/") &&
           sameMap(doc.stories.notes, origin, "notes/") && sameMap(doc.stories.boxes, origin, "boxes/");
}

void addNames(std::set<std::string>& used, const StyleTable& table) {
    for (const auto& [family, styles] : table)
        for (const auto& [name, s] : styles) used.insert(name);
}

// Every style name either part already uses: new automatic styles avoid them all.
std::set<std::string> usedStyleNames(const Origin& origin) {
    std::set<std::string> used;
    addNames(used, origin.autoStyles);
    addNames(used, origin.named);
    addNames(used, origin.headerAuto);
    const odt::OdtDocument& read = *origin.read;
    for (const auto& s : read.autoStyles.styles) used.insert(s.name);
    for (const auto& c : read.autoStyles.extras.children) used.insert(std::string(c.attr_or("style:name", "")));
    if (read.styles)
        for (const auto* list : {&read.styles->styles, &read.styles->automaticStyles, &read.styles->masterStyles})
            for (const auto& e : *list)
                if (const auto* n = std::get_if<xml::Node>(&e)) used.insert(std::string(n->attr_or("style:name", "")));
    return used;
}

}  // namespace

SaveResult save(const model::Document& doc, const Origin& origin, const SaveOptions& options) {
    // Without what was read there is nothing to copy unchanged parts from, so the save refuses.
    if (!origin.read) throw Error("format/edit-unsupported", "format/edit-unsupported: odt.save needs the origin of an opened document");
    // Sections are checked before any output is built, so a refused edit throws early.
    checkSections(doc, origin);

    // The output starts as a copy of the document read; only the parts changed below replace what
    // it holds.
    odt::OdtDocument out = *origin.read;
    odt::WriteOptions wo;
    wo.keepVersion = true;
    // A package without meta.xml is not given one: nothing in the edit needs it.
    if (origin.read->meta || !origin.read->package) wo.meta = updatedMeta(origin.read->meta, options, countDocument(doc));

    // One set covers names from both content.xml and styles.xml and is given to both contexts.
    // Styles generated for the body and for headers and footers therefore avoid every name already
    // in either part.
    std::set<std::string> used = usedStyleNames(origin);
    RenderContext body(doc, origin, options, used);
    body.autos = &origin.autoStyles;
    if (origin.read->package)
        for (const auto& [path, bytes] : origin.read->package->parts.entries()) body.picturePaths.insert(path);
    // The output holds on to the arena, so the nodes built in it below remain valid until the
    // write.
    out.keep.push_back(body.arena);

    odf::Styles styles = out.styles ? *out.styles : odf::styles::empty();
    updatePageLayouts(doc, origin, styles, *body.arena);
    writeDefinedStyles(body, styles);

    SaveResult result;
    prepareComments(body);
    prepareChanges(body);
    // The body is re-rendered only when some story differs or new comment ends exist. Otherwise
    // out.body stays as read, and no generated styles are added to content.xml.
    bool same = storiesUnchanged(doc, origin, options) && body.newEnds.empty();
    if (!same) {
        out.body = renderStory(body, origin.body, doc.stories.body);
        for (const auto& s : body.styles.made()) out.autoStyles.styles.push_back(s);
    }
    // Headers and footers, with the automatic styles of styles.xml and names free in both parts.
    RenderContext side(doc, origin, options, used);
    side.autos = &origin.headerAuto;
    side.arena = body.arena;
    side.picturePaths = body.picturePaths;
    side.pictures = body.pictures;
    side.imageCounter = body.imageCounter;
    side.liveAnnotations = body.liveAnnotations;
    side.staleEndParagraphs = body.staleEndParagraphs;
    side.newEnds = body.newEnds;
    side.newCommentNames = body.newCommentNames;
    side.changedInnerStories = body.changedInnerStories;
    side.styleNames = body.styleNames;
    side.removedRegions = body.removedRegions;
    side.droppedMarks = body.droppedMarks;
    side.blocksWithDroppedMarks = body.blocksWithDroppedMarks;
    // Names the body generated are reserved, so header and footer styles written to styles.xml
    // cannot reuse them.
    for (const auto& s : body.styles.made()) side.styles.reserve(s.name);
    updateHeaderFooters(side, out, styles);
    for (const auto& s : side.styles.made()) styles.automaticStyles.emplace_back(odt::renderAutoStyle(*body.arena, s));
    // styles.xml is written when it existed before or now has any content.
    if (out.styles) out.styles = styles;
    else if (!styles.automaticStyles.empty() || !styles.masterStyles.empty() || !styles.styles.empty()) out.styles = styles;

    out.pictures = side.pictures;
    result.losses = body.losses;
    // Losses from both passes are merged without duplicates, with the body's first.
    for (const auto& l : side.losses)
        if (std::find(result.losses.begin(), result.losses.end(), l) == result.losses.end()) result.losses.push_back(l);
    odt::WriteReport written;
    result.bytes = odt::write(out, wo, &written);
    // Text holding characters XML cannot carry (read from references, or pasted) loses them.
    if (written.forbidden > 0 && std::find(result.losses.begin(), result.losses.end(), kForbiddenLoss) == result.losses.end())
        result.losses.push_back(kForbiddenLoss);
    return result;
}

}  // namespace oru::odtdoc
