// The write: checks, drawing ids, media and charts, the main document and side parts under their
// relationship scopes, custom XML, carried parts, the package.
#include "docx/writer.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <random>
#include <set>

#include "docx/envelope.h"
#include "docx/parts.h"
#include "xml/parser.h"
#include "docx/render.h"
#include "docx/settle.h"
#include "docx/walk.h"
#include "docx/xml_util.h"
#include "opc/package.h"
#include "xml/serializer.h"

namespace oru::docx {

namespace {

using opc::Relationship;
using opc::Relationships;

// Prefix of the transitional relationship types; transitional_type appends the last path segment,
// so "image" yields the transitional image type.
constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string transitional_type(std::string_view last) { return std::string(kRelBase) + std::string(last); }

// Serializes the node and copies the text into a byte vector for a package part.
Bytes to_bytes_of(const xml::Node& root) {
    std::string s = xml::serialize(root);
    return Bytes(s.begin(), s.end());
}

// Picks the extension for a generated media name from its content type. Both spellings of emf and
// wmf map alike, and anything unlisted becomes "bin".
std::string ext_for_type(std::string_view ct) {
    if (ct == "image/png") return "png";
    if (ct == "image/jpeg") return "jpg";
    if (ct == "image/gif") return "gif";
    if (ct == "image/bmp") return "bmp";
    if (ct == "image/webp") return "webp";
    if (ct == "image/tiff") return "tiff";
    if (ct == "image/svg+xml") return "svg";
    if (ct == "image/x-emf" || ct == "image/emf") return "emf";
    if (ct == "image/x-wmf" || ct == "image/wmf") return "wmf";
    return "bin";
}

// Default content type registered per media extension. This is not an exact inverse of
// ext_for_type: "image/emf" gives "emf", which maps back to "image/x-emf". Each part still gets
// its exact type through its override.
std::string type_for_ext(std::string_view ext) {
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "webp") return "image/webp";
    if (ext == "tiff" || ext == "tif") return "image/tiff";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    return "application/octet-stream";
}

// Folder of a part name without the trailing slash: "/word/document.xml" gives "/word", and a name
// without a slash gives an empty string. Used to tell whether a moved owner needs its relative
// targets rewritten.
std::string folder_of(std::string_view part) {
    auto s = part.rfind('/');
    return std::string(s == std::string_view::npos ? std::string_view() : part.substr(0, s));
}

// Last segment of a part name: "/word/media/image1.png" gives "image1.png". A name without a slash
// comes back whole.
std::string base_name(std::string_view part) {
    auto s = part.rfind('/');
    return std::string(s == std::string_view::npos ? part : part.substr(s + 1));
}

// One story (main document, header, note part ...) being written: its relationships.
struct Story {
    std::string part;     // new part name
    std::string oldPart;  // source part name, "" when none
    // Relationships this story owns; in run they are merged with any list already set for part.
    Relationships rels;
    // Each id the story relates is registered here, so ids handed out later avoid the ones already
    // used in the story.
    opc::RidAllocator ids;
    // Ids handed to the renderer with this story: link ids from make_story, and media ids for its
    // pictures and charts.
    RelScope scope;
    // bytes of a picture already related from this story -> its id
    std::map<const Bytes*, std::string> pictureIds;
};

// Holds the state of one write: working copies of the tree and options that get rewritten, and the
// output package that run builds step by step.
struct Writer {
    // The caller's options, read for carry, envelopes and the check settings; rewritten records go
    // to the copy in o.
    const WriteOptions& opt;
    // A copy of the caller's tree. Cleanup, drawing ids and picture and chart references are
    // rewritten in it, never in the caller's tree.
    DocumentTree doc;
    WriteOptions o;  // working copies of the part records
    opc::Package pkg = opc::empty();
    // Passed to every render call and to declareNamespaces.
    xml::Document arena;
    // media part name -> bytes (for sharing identical pictures)
    std::vector<std::pair<std::string, const Bytes*>> media;
    // Extensions that already have a Default content type entry, so each is added only once.
    std::set<std::string> mediaExts;
    // Counters for generated image and chart names. They only grow, skipping names that are
    // already taken.
    int imageCounter = 0, chartCounter = 0;
    // written XML roots of parts that have a source counterpart: new part -> (old part, root)
    std::vector<std::tuple<std::string, std::string, xml::Node>> written;

    explicit Writer(const DocumentTree& d, const WriteOptions& options) : opt(options), doc(d), o(options) {}

    // A relationship type as the carried package spells it (strict packages use their own
    // namespace), else the transitional one.
    std::string rel_type(std::string_view last) const {
        // Looks through the carried main document's relationships, then the package root's, for a
        // type with the same last segment, skipping types under the package metadata prefix. With
        // a strict source, the strict spelling is then reused for every new relationship of that
        // kind.
        if (opt.carry) {
            const opc::Package& from = opt.carry->package;
            for (const auto* list : {&from.relsOf(opt.carry->documentPart), &from.relsOf("/")})
                for (const auto& r : *list) {
                    auto slash = r.Type.rfind('/');
                    if (slash != std::string::npos && std::string_view(r.Type).substr(slash + 1) == last &&
                        r.Type.substr(0, slash + 1) != "http://schemas.openxmlformats.org/package/2006/relationships/metadata/")
                        return r.Type;
                }
        }
        return transitional_type(last);
    }

    // The id of the package's relationship to the main document: the source's, else "rId1".
    std::string root_main_id() const {
        // Each root target is resolved against "/" before it is compared with documentPart, so
        // relative and absolute spellings both match.
        if (opt.carry)
            for (const auto& r : opt.carry->package.relsOf("/"))
                if (!r.external() && opc::resolveTarget("/", r.Target) == opt.carry->documentPart) return r.Id;
        return "rId1";
    }

    // The part a picture was read from, when the carried package holds it: written back there.
    OptStr read_part(const std::string& partName) const {
        // Gives the name only when it is non-empty and the carried package has that part;
        // otherwise media and charts get generated names.
        if (partName.empty() || !opt.carry || !opt.carry->package.hasPart(partName)) return std::nullopt;
        return partName;
    }

    // A part written for one read keeps the name it was read under, when that name is free.
    std::string kept_name(const std::string& oldPart, const std::string& fixed) const {
        // Example: the old name "/word/styles2.xml" is kept when it is not yet in the output. An
        // empty old name, or one already written, yields fixed.
        if (oldPart.empty() || pkg.hasPart(oldPart)) return fixed;
        return oldPart;
    }

    // The media type a part was read with, else the writer's own.
    std::string type_as_read(const std::string& oldPart, std::string_view fallback) const {
        // Falls back when there is no carry, no old name, or when the source lists no type for
        // that part.
        if (opt.carry && !oldPart.empty())
            if (auto ct = opt.carry->package.contentTypeOf(oldPart)) return *ct;
        return std::string(fallback);
    }

    // The id the source's main document related a part with, unless a relationship written
    // already has it; else the next free one (the allocator knows every source id, so a part new
    // to the package never takes the id of one read).
    std::string id_as_read(const std::string& mainOld, const std::string& oldPart, opc::RidAllocator& rid,
                           const Relationships& taken) const {
        // Scans the source main document's relationships for an internal one whose resolved target
        // is oldPart. Its id is reused only when no relationship in taken has it, so two parts do
        // not share an id in the main document's list.
        if (opt.carry && !oldPart.empty())
            for (const auto& r : opt.carry->package.relsOf(mainOld))
                if (!r.external() && opc::resolveTarget(mainOld, r.Target) == oldPart &&
                    std::none_of(taken.begin(), taken.end(), [&](const Relationship& x) { return x.Id == r.Id; }))
                    return r.Id;
        return rid.next();
    }

    const RelEnvelope* envelope(const std::string& oldPart) const {
        // Envelopes are looked up by the old part name; with no envelope map or no old name, the
        // result is null.
        if (!opt.envelopes || oldPart.empty()) return nullptr;
        auto it = opt.envelopes->find(oldPart);
        return it == opt.envelopes->end() ? nullptr : &it->second;
    }

    // ---- media ----

    std::string media_part_for(const Bytes& data, const std::string& contentType, const OptStr& fileName, bool& fresh,
                               const OptStr& wantedPart = std::nullopt) {
        // Pictures share a part by their bytes; a picture given with a file name or read from a part
        // keeps its own part (two parts of a source holding the same bytes stay two).
        for (const auto& [name, bytes] : media)
            if (*bytes == data && (wantedPart ? name == *wantedPart : !fileName || name == "/word/media/" + *fileName)) {
                // Example: two drawings with the same bytes and no file name share one part. Bytes
                // equal to those of /word/media/image1.png but given the file name a.png do not
                // match, so they get their own part.
                fresh = false;
                return name;
            }
        fresh = true;
        std::string file;
        // An empty content type is sniffed from the bytes. The result sets both the generated
        // extension and the part's override.
        std::string ct = contentType.empty() ? sniffImageType(data) : contentType;
        if (fileName) file = *fileName;
        else file = "image" + std::to_string(++imageCounter) + "." + ext_for_type(ct);
        // A wanted part wins over the file name, and the file name wins over a generated imageN
        // name.
        std::string part = wantedPart ? *wantedPart : "/word/media/" + file;
        // A name already used for other bytes gets a free one.
        for (const auto& [name, bytes] : media)
            if (name == part) part = freePartName(pkg, part);
        // A new name also stays clear of the carried package's parts, which are copied in later.
        while (std::any_of(media.begin(), media.end(), [&](const auto& m) { return m.first == part; }) ||
               (!wantedPart && !fileName && opt.carry && opt.carry->package.hasPart(part)))
            part = "/word/media/image" + std::to_string(++imageCounter) + "." + ext_for_type(ct);
        // Only a pointer to the bytes is kept, for later content comparisons; the bytes live in
        // the writer's own tree and options. The package part gets its own shared copy.
        media.emplace_back(part, &data);
        pkg.parts.set(part, std::make_shared<const Bytes>(data));
        std::string ext = opc::partExt(part);
        // Each media part gets an override with its exact type. Its extension gets a Default the
        // first time it is seen, so a type differing from that Default is still described
        // correctly.
        pkg.contentTypes.overrides.set(part, ct);
        if (!ext.empty() && mediaExts.insert(ext).second) pkg.contentTypes.defaults.set(ext, type_for_ext(ext));
        return part;
    }

    // Relates the picture bytes from the story; reuses the story's id for the same bytes.
    std::string relate_picture(Story& s, const Bytes& data, const std::string& ct, const OptStr& wanted, const OptStr& fileName,
                               const OptStr& wantedPart = std::nullopt) {
        // The same bytes related already: the wanted id when it is one of them, else the first.
        const std::string* same = nullptr;
        // pictureIds is keyed by address, but matching goes by content. Several entries can hold
        // the same bytes when run relates the image inputs directly, which is why a wanted id
        // among them is preferred.
        for (const auto& [bytes, id] : s.pictureIds)
            if (*bytes == data) {
                if (wanted && id == *wanted) return id;
                // Otherwise the first match in the map's pointer order is returned, not the first
                // in document order.
                if (!same) same = &id;
            }
        if (same) return *same;
        bool fresh = false;
        std::string part = media_part_for(data, ct, fileName, fresh, wantedPart);
        std::string id;
        // A wanted id already used in the story, by a link or another picture, is not reused; a
        // fresh one comes from the story's allocator instead.
        if (wanted && !s.ids.isUsed(*wanted)) {
            id = *wanted;
            s.ids.registerId(id);
        } else {
            id = s.ids.next();
        }
        // Recording the id lets a later drawing with the same bytes in this story reuse this
        // relationship instead of adding another.
        s.pictureIds[&data] = id;
        s.rels.push_back(Relationship{id, rel_type("image"), relativeTarget(s.part, part), std::nullopt});
        // Added to the media scope that is handed to the renderer with this story.
        s.scope.media.insert(id);
        return id;
    }

    // Relates every picture, SVG companion and chart in one story's blocks and writes the chosen
    // ids back into each drawing, so the rendered markup names relationships that exist. chartIds
    // is shared by all stories and is only drawn on when a drawing's own chartRef is missing or
    // already taken.
    void pictures_and_charts(Story& s, Blocks& blocks, opc::RidAllocator& chartIds) {
        Visitor v;
        v.drawing = [&](Drawing& d) {
            // Drawings whose image has no bytes get no picture relationship.
            if (d.image && !d.image->data.empty()) {
                // The image's own rId is preferred over the drawing's embedRef as the wanted id.
                OptStr wanted = !d.image->rId.empty() ? OptStr(d.image->rId) : d.embedRef;
                std::string id = relate_picture(s, d.image->data, d.image->contentType, wanted, std::nullopt, read_part(d.image->partName));
                d.embedRef = id;
                d.image->rId = id;
                // The SVG is related on its own with a fixed content type, so it gets its own
                // relationship next to the raster picture.
                if (d.image->svg && !d.image->svg->data.empty()) {
                    OptStr want = !d.image->svg->rId.empty() ? OptStr(d.image->svg->rId) : d.svgRef;
                    std::string sid = relate_picture(s, d.image->svg->data, "image/svg+xml", want, std::nullopt,
                                                     read_part(d.image->svg->partName));
                    d.svgRef = sid;
                    d.image->svg->rId = sid;
                }
            }
            if (d.chart) {
                // A chart read from a part goes back under its name; others are numbered.
                std::string part;
                // Example: a chart read as /word/charts/chart7.xml goes back there when no part of
                // that name was written yet. Otherwise it takes the next chartN.xml that neither
                // the output nor the carried package has, since carried parts are copied in later.
                if (OptStr was = read_part(d.chart->partName); was && !pkg.hasPart(*was)) part = *was;
                else {
                    part = "/word/charts/chart" + std::to_string(++chartCounter) + ".xml";
                    while (pkg.hasPart(part) || (opt.carry && opt.carry->package.hasPart(part)))
                        part = "/word/charts/chart" + std::to_string(++chartCounter) + ".xml";
                }
                std::string id;
                // The drawing's chartRef is kept only when the story has not used it yet.
                if (d.chartRef && !s.ids.isUsed(*d.chartRef)) {
                    id = *d.chartRef;
                    s.ids.registerId(id);
                } else {
                    // Ids from the shared allocator are drawn until one is free in this story,
                    // then registered so that pictures related later avoid it.
                    id = chartIds.next();
                    while (s.ids.isUsed(id)) id = chartIds.next();
                    s.ids.registerId(id);
                }
                d.chartRef = id;
                // Source bytes are written verbatim when present; only a chart without them is
                // serialized from its tree.
                pkg.parts.set(part, std::make_shared<const Bytes>(d.chart->source.empty() ? to_bytes_of(d.chart->root) : d.chart->source));
                pkg.contentTypes.overrides.set(part, std::string(opc::CT::chart));
                s.rels.push_back(Relationship{id, rel_type("chart"), relativeTarget(s.part, part), std::nullopt});
                s.scope.media.insert(id);
                // Only a chart read from a part has relationships to carry. They come from the
                // carried package, or else from the envelope for that part name, and are set on
                // the new part name.
                if (!d.chart->partName.empty()) {
                    // The chart part is written as read: all its relationships come along.
                    const opc::Package* from = opt.carry ? &opt.carry->package : nullptr;
                    if (!from)
                        if (const RelEnvelope* env = envelope(d.chart->partName)) from = &env->package;
                    if (from) {
                        const auto& own = from->relsOf(d.chart->partName);
                        if (!own.empty()) pkg.rels.set(part, copyClosure(*from, d.chart->partName, own, pkg, part));
                    }
                }
                // From here on, the drawing records the part it was written to.
                d.chart->partName = part;
            }
        };
        visit(blocks, v);
    }

    // ---- stories ----

    Story make_story(const std::string& part, const std::string& oldPart, const Ordered<HyperlinkTarget>& links,
                     const std::string& prefix) {
        // The prefix keeps generated ids of this story apart: "rImg" for story pictures and
        // charts, "rId" for numbering and settings.
        opc::RidAllocatorOptions ao;
        ao.prefix = prefix;
        Story s{part, oldPart, {}, opc::RidAllocator(ao), {}, {}};
        // Link ids, and below them the ids of the old part's envelope, are registered and placed
        // in scope.links, so new picture and chart ids avoid them.
        for (const auto& [id, t] : links.entries) {
            s.ids.registerId(id);
            s.scope.links.insert(id);
        }
        if (const RelEnvelope* env = envelope(oldPart))
            for (const auto& r : env->package.relsOf(oldPart)) {
                s.ids.registerId(r.Id);
                s.scope.links.insert(r.Id);
            }
        return s;
    }

    // Collects, over several bodies, each hyperlink that has both an rId and a target. The first
    // target seen for an id wins and later ones are ignored; an unset external flag counts as
    // external.
    static Ordered<HyperlinkTarget> links_of(const std::vector<const Blocks*>& bodies) {
        Ordered<HyperlinkTarget> out;
        for (const Blocks* b : bodies)
            visit(*b, ConstVisitor{nullptr,
                                   [&](const Hyperlink& h) {
                                       if (h.rId && h.target && !out.find(*h.rId))
                                           out.set(*h.rId, HyperlinkTarget{*h.target, h.external.value_or(true)});
                                   },
                                   nullptr});
        return out;
    }

    // Adds one relationship per entry, in the map's order. TargetMode is set to External only for
    // external targets.
    void add_links(Story& s, const Ordered<HyperlinkTarget>& links) {
        for (const auto& [id, t] : links.entries) {
            Relationship r{id, rel_type("hyperlink"), t.target, std::nullopt};
            if (t.external) r.TargetMode = "External";
            s.rels.push_back(r);
        }
    }

    // The envelope's relationships and parts, for ids the story has not related itself.
    void add_envelope(Story& s) {
        // Envelope relationships whose ids the story already related are skipped, so the story's
        // own picture, chart or link under that id wins. The rest go through copyClosure into the
        // new part, and the relationships it returns are appended.
        const RelEnvelope* env = envelope(s.oldPart);
        if (!env) return;
        Relationships rels;
        for (const auto& r : env->package.relsOf(s.oldPart)) {
            bool have = std::any_of(s.rels.begin(), s.rels.end(), [&](const Relationship& x) { return x.Id == r.Id; });
            if (!have) rels.push_back(r);
        }
        auto copied = copyClosure(env->package, s.oldPart, rels, pkg, s.part);
        s.rels.insert(s.rels.end(), copied.begin(), copied.end());
    }

    // Writes the rendered part and its override. A part that had a source is also remembered with
    // its root, for resolve_named_ids.
    void store(const Story& s, const xml::Node& root, std::string_view contentType) {
        pkg.parts.set(s.part, std::make_shared<const Bytes>(to_bytes_of(root)));
        pkg.contentTypes.overrides.set(s.part, std::string(contentType));
        if (!s.oldPart.empty()) written.emplace_back(s.part, s.oldPart, root);
    }

    // ---- checks ----

    void check_links_and_numbering() {
        // Each kind of problem keeps only its first finding. After every story is walked, the
        // checks throw in a fixed order, so a missing rId is reported before an unresolved one
        // even when it comes later in the document.
        struct Found {
            bool any = false;
            std::string story, value;
        };
        Found missingRid, unresolved, numberingMissing, unknownNum;
        // With "keep", paragraphs that refer to lists are not checked at all.
        bool keep = opt.danglingNumbering == "keep";
        // numIds are compared as doubles, the form in which the model stores them.
        std::set<double> declared;
        if (o.numbering)
            for (const auto& n : o.numbering->nums)
                if (n.numId) declared.insert(*n.numId);
        auto check_para = [&](const ParagraphProperties* p, const std::string& story) {
            // numId 0 and NaN are skipped along with absent ones, so 0 is never looked up in the
            // numbering.
            if (keep || !p || !p->numPr || !p->numPr->numId || *p->numPr->numId == 0 || std::isnan(*p->numPr->numId)) return;
            if (!o.numbering) {
                if (!numberingMissing.any) numberingMissing = {true, story, ""};
            } else if (!declared.count(*p->numPr->numId) && !unknownNum.any) {
                unknownNum = {true, story, format_number(*p->numPr->numId)};
            }
        };
        auto walk = [&](const Blocks& blocks, const std::string& story, const Ordered<HyperlinkTarget>& links) {
            visit(blocks, ConstVisitor{[&](const Paragraph& p) { check_para(p.pPr ? &*p.pPr : nullptr, story); },
                                       [&](const Hyperlink& h) {
                                           // A hyperlink with a non-empty target but neither an
                                           // rId nor an anchor cannot be related. A link with only
                                           // an anchor needs no relationship.
                                           if (h.target && !h.target->empty() && !h.rId && !h.anchor && !missingRid.any)
                                               missingRid = {true, story, *h.target};
                                           // An rId must be in the story's link map. Example: a
                                           // header hyperlink with rId "rId5" but no target is not
                                           // gathered by links_of, so it is reported as
                                           // unresolved.
                                           if (h.rId && !links.find(*h.rId) && !unresolved.any)
                                               unresolved = {true, story, *h.rId};
                                       },
                                       nullptr});
        };
        // The main body is checked against o.hyperlinks, which run fills from the body when the
        // caller gave none. Headers and footers are checked only against the links they carry
        // themselves.
        walk(doc.body, "document", *o.hyperlinks);
        for (const auto& [id, h] : o.headers.entries) walk(h.body, "header", links_of({&h.body}));
        for (const auto& [id, h] : o.footers.entries) walk(h.body, "footer", links_of({&h.body}));
        // All notes of one kind share one part, so their links are pooled before any single note
        // is checked.
        auto notes = [&](const std::optional<Notes>& n, const std::string& story) {
            if (!n) return;
            std::vector<const Blocks*> bodies;
            for (const auto& x : n->notes) bodies.push_back(&x.body);
            auto links = links_of(bodies);
            for (const auto* b : bodies) walk(*b, story, links);
        };
        notes(o.footnotes, "footnotes");
        notes(o.endnotes, "endnotes");
        if (o.comments) {
            std::vector<const Blocks*> bodies;
            for (const auto& x : o.comments->comments) bodies.push_back(&x.body);
            auto links = links_of(bodies);
            for (const auto* b : bodies) walk(*b, "comments", links);
        }
        // Paragraph properties in styles can also refer to lists, so they are checked like
        // paragraphs.
        if (o.styles) {
            if (o.styles->defaultPPr) check_para(&*o.styles->defaultPPr, "styles");
            for (const auto& s : o.styles->styles)
                if (s.pPr) check_para(&*s.pPr, "styles");
        }
        if (missingRid.any)
            throw opc::ContractError("docx/hyperlink-missing-rid",
                                     "docx.write: a hyperlink with a target needs an rId (pass one, e.g. hyperlink(text, target, { rId }))",
                                     {{"target", missingRid.value}});
        if (unresolved.any)
            throw opc::ContractError("docx/hyperlink-unresolved-rid",
                                     "docx.write: hyperlink rId \"" + unresolved.value + "\" has no relationship in the " + unresolved.story +
                                         " part (give the node a target, or pass the relationship in opts.hyperlinks for the document body)",
                                     {{"rId", unresolved.value}, {"story", unresolved.story}});
        if (numberingMissing.any)
            throw opc::ContractError("docx/numbering-missing",
                                     "docx.write: the " + numberingMissing.story +
                                         " part references a list (pPr.numPr) but opts.numbering is missing",
                                     {{"story", numberingMissing.story}});
        if (unknownNum.any)
            throw opc::ContractError("docx/numbering-unknown-num",
                                     "docx.write: numId " + unknownNum.value + " (" + unknownNum.story +
                                         " part) is not declared in opts.numbering.nums",
                                     {{"numId", unknownNum.value}, {"story", unknownNum.story}});
    }

    // ---- drawing ids ----

    void drawing_ids() {
        // Gathers drawings from the body, headers, footers, comments, footnotes and endnotes, in
        // that order. The order decides which of two duplicates keeps its id.
        std::vector<Drawing*> all;
        Visitor v;
        v.drawing = [&](Drawing& d) { all.push_back(&d); };
        visit(doc.body, v);
        for (auto& [id, h] : o.headers.entries) visit(h.body, v);
        for (auto& [id, h] : o.footers.entries) visit(h.body, v);
        if (o.comments)
            for (auto& c : o.comments->comments) visit(c.body, v);
        if (o.footnotes)
            for (auto& n : o.footnotes->notes) visit(n.body, v);
        if (o.endnotes)
            for (auto& n : o.endnotes->notes) visit(n.body, v);
        std::set<double> used;
        std::vector<Drawing*> later;
        // The first non-negative whole docId seen keeps its value. Missing, negative, fractional
        // and repeated ones are renumbered.
        for (Drawing* d : all) {
            if (d->docId && *d->docId >= 0 && std::floor(*d->docId) == *d->docId && !used.count(*d->docId)) used.insert(*d->docId);
            else later.push_back(d);
        }
        // Example: docIds 3, 3, -1 and none become 3, 1, 2 and 4. The second 3 takes 1, -1 takes
        // 2, and the last skips the used 3 to take 4.
        double next = 1;
        for (Drawing* d : later) {
            while (used.count(next)) ++next;
            d->docId = next;
            used.insert(next);
        }
    }

    // Drops run and paragraph properties that equal their default-constructed value, in every
    // story.
    void cleanup_empty() {
        auto empty_r = [](const RunProperties& r) { return r == RunProperties{}; };
        auto empty_p = [](const ParagraphProperties& p) { return p == ParagraphProperties{}; };
        Visitor v;
        v.paragraph = [&](Paragraph& p) {
            // The paragraph's run properties are cleared first, so a pPr whose only content was an
            // empty rPr becomes empty and is dropped on the next line.
            if (p.pPr && p.pPr->rPr && empty_r(*p.pPr->rPr)) p.pPr->rPr.reset();
            if (p.pPr && empty_p(*p.pPr)) p.pPr.reset();
        };
        // Runs are reached through the inlineNode hook, which also sees runs nested in hyperlinks
        // and in the other inlines the walk enters.
        v.inlineNode = [&](Inline& in) {
            if (auto* r = std::get_if<Run>(&in.v); r && r->rPr && empty_r(*r->rPr)) r->rPr.reset();
        };
        visit(doc.body, v);
        for (auto& [id, h] : o.headers.entries) visit(h.body, v);
        for (auto& [id, h] : o.footers.entries) visit(h.body, v);
        if (o.comments)
            for (auto& c : o.comments->comments) visit(c.body, v);
        if (o.footnotes)
            for (auto& n : o.footnotes->notes) visit(n.body, v);
        if (o.endnotes)
            for (auto& n : o.endnotes->notes) visit(n.body, v);
    }

    Bytes run();
    void carry_parts(const std::vector<std::pair<std::string, std::string>>& pairs,
                     const std::function<Relationships*(const std::string&)>& listFor);
    void resolve_named_ids();
};

// Builds the package in the order its steps rely on. Cleanup comes before the checks. Drawing ids
// and pictures are settled before the main document is rendered. Every story's relationships are
// in place before carried parts are merged, and named ids and the root list come last.
Bytes Writer::run() {
    // 1. checks
    if (opt.danglingNumbering != "throw" && opt.danglingNumbering != "keep")
        throw opc::ContractError("docx/invalid-dangling-numbering", "docx.write: opts.danglingNumbering must be 'throw' or 'keep'",
                                 {{"received", opt.danglingNumbering}});
    {
        std::set<std::string> seen;
        // cleanup accepts only "emptyProperties", at most once; anything else throws before any
        // output is built.
        for (const auto& c : opt.cleanup)
            if (c != "emptyProperties" || !seen.insert(c).second)
                throw opc::ContractError("docx/invalid-cleanup",
                                         "docx.write: opts.cleanup must be an array of distinct names among: emptyProperties");
    }
    // Cleanup runs before the checks, so the checks see the tree as it will be written.
    if (!opt.cleanup.empty()) cleanup_empty();
    // Without caller-given links, the main body's own hyperlinks become the main document's link
    // map.
    if (!o.hyperlinks) o.hyperlinks = links_of({&doc.body});
    check_links_and_numbering();
    // Drawing ids are settled before any story is rendered.
    drawing_ids();

    // Empty without carry; the main story then uses /word/document.xml and has no old part.
    const std::string mainOld = opt.carry ? opt.carry->documentPart : std::string();
    // 8. pictures and charts of the main document (a carried main document keeps its part name)
    Story main = make_story(mainOld.empty() ? "/word/document.xml" : mainOld, mainOld, *o.hyperlinks, "rImg");
    // Shared by all stories. A story only takes an id from it that is free in that story.
    opc::RidAllocator chartIds(opc::RidAllocatorOptions{"rChart", 1, {}, {}});
    for (const auto& [id, img] : o.images.entries) {
        // Image inputs without bytes are skipped.
        if (img.data.empty()) continue;
        bool fresh = false;
        std::string ct = img.contentType ? *img.contentType : sniffImageType(img.data);
        std::string part = media_part_for(img.data, ct, img.fileName, fresh, read_part(img.partName.value_or("")));
        // The input's key is used as the relationship id as given and is registered. Drawings with
        // the same bytes then reuse it through relate_picture.
        main.ids.registerId(id);
        main.pictureIds[&img.data] = id;
        main.rels.push_back(Relationship{id, rel_type("image"), relativeTarget(main.part, part), std::nullopt});
        main.scope.media.insert(id);
    }
    // Runs after the image inputs, so drawings whose bytes match an input reuse that input's id.
    pictures_and_charts(main, doc.body, chartIds);

    // 9. the other stories' pictures and charts
    std::vector<Story> stories;
    // Links are registered and added before the pictures, so picture ids avoid link ids within the
    // story.
    auto story_for = [&](const std::string& part, const std::string& oldPart, std::vector<Blocks*> bodies) {
        std::vector<const Blocks*> cb(bodies.begin(), bodies.end());
        auto links = links_of(cb);
        Story s = make_story(part, oldPart, links, "rImg");
        add_links(s, links);
        for (Blocks* b : bodies) pictures_and_charts(s, *b, chartIds);
        return s;
    };
    // Maps a side part's name to the part it was read from. Without carry, or for a name not
    // listed here, the result is empty.
    auto old_of = [&](const std::string& name) -> std::string {
        if (!opt.carry) return "";
        const ReadResult& r = *opt.carry;
        if (name == "styles") return r.stylesPart;
        if (name == "numbering") return r.numberingPart;
        if (name == "settings") return r.settingsPart;
        if (name == "comments") return r.commentsPart;
        if (name == "footnotes") return r.footnotesPart;
        if (name == "endnotes") return r.endnotesPart;
        return "";
    };
    std::optional<Story> commentsStory, footStory, endStory;
    if (o.comments) {
        std::vector<Blocks*> b;
        for (auto& c : o.comments->comments) b.push_back(&c.body);
        // Comments, footnotes and endnotes keep their source part names when those are free, and
        // otherwise take fixed names.
        commentsStory = story_for(kept_name(old_of("comments"), "/word/comments.xml"), old_of("comments"), b);
    }
    if (o.footnotes) {
        std::vector<Blocks*> b;
        for (auto& n : o.footnotes->notes) b.push_back(&n.body);
        footStory = story_for(kept_name(old_of("footnotes"), "/word/footnotes.xml"), old_of("footnotes"), b);
    }
    if (o.endnotes) {
        std::vector<Blocks*> b;
        for (auto& n : o.endnotes->notes) b.push_back(&n.body);
        endStory = story_for(kept_name(old_of("endnotes"), "/word/endnotes.xml"), old_of("endnotes"), b);
    }
    std::vector<std::pair<std::string, Story>> hfStories;  // key -> story
    {
        // A header or footer read from the carried package keeps its part name when it is free;
        // the others are numbered, skipping the names kept.
        std::set<std::string> kept, sourceNames;
        // Only a carried part lying directly in /word/ with an xml extension keeps its name;
        // deeper or other names are renumbered.
        auto keeps = [&](const HeaderFooter& h) {
            return opt.carry && h.partName.rfind("/word/", 0) == 0 && h.partName.find('/', 6) == std::string::npos &&
                   opc::partExt(h.partName) == "xml";
        };
        for (const auto* m : {&o.headers, &o.footers})
            for (const auto& [key, h] : m->entries)
                if (keeps(h)) sourceNames.insert(h.partName);
        // Headers and footers are numbered separately. Example: with headers read as header1.xml
        // and header3.xml plus one new header, the first two keep their names and the new one
        // skips header1 to take header2.
        int counters[2] = {0, 0};
        for (int k = 0; k < 2; ++k)
            for (auto& [key, h] : (k == 0 ? o.headers : o.footers).entries) {
                std::string name;
                // A name already kept by an earlier entry is not kept twice; the later entry is
                // numbered.
                if (keeps(h) && kept.insert(h.partName).second) {
                    name = h.partName;
                } else {
                    do name = std::string(k == 0 ? "/word/header" : "/word/footer") + std::to_string(++counters[k]) + ".xml";
                    while (sourceNames.count(name) || kept.count(name));
                    kept.insert(name);
                }
                // hfStories holds headers and then footers in map order. Rendering below walks
                // them by index in that same order.
                hfStories.emplace_back(key, story_for(name, opt.carry ? h.partName : std::string(), {&h.body}));
            }
    }

    // 11. the main document
    add_links(main, *o.hyperlinks);
    {
        RenderContext ctx{arena, &main.scope, {}};
        xml::Node root = renderDocument(ctx, doc);
        // Namespace declarations from the source root attributes are added to the rendered root.
        root = declareNamespaces(arena, root, doc.rootAttrs, true);
        store(main, root, type_as_read(mainOld, opc::CT::mainDocument));
    }

    // 12. side parts with relationships from the main document
    opc::RidAllocator rid(opc::RidAllocatorOptions{"rId", 1, {}, {}});
    if (const RelEnvelope* env = envelope(mainOld))
        for (const auto& r : env->package.relsOf(mainOld)) rid.registerId(r.Id);
    for (const auto& [k, h] : o.headers.entries) rid.registerId(k);
    for (const auto& [k, h] : o.footers.entries) rid.registerId(k);
    for (const auto& r : main.rels) rid.registerId(r.Id);
    for (std::size_t n = 1; n <= o.customXml.size(); ++n) rid.registerId("rIdCx" + std::to_string(n));
    if (opt.carry)
        for (const auto& r : opt.carry->package.relsOf(mainOld)) rid.registerId(r.Id);

    // Pairs of old owner and new owner. carry_parts copies each old owner's relationships onto the
    // new one, and settleOnSource gets the same list. The package root is always paired.
    std::vector<std::pair<std::string, std::string>> pairs{{"/", "/"}};
    if (!mainOld.empty()) pairs.emplace_back(mainOld, main.part);
    auto side = [&](const std::string& name, const std::string& file, std::string_view type, std::string_view ct,
                    const xml::Node& root, Story* story) {
        // For styles, numbering and settings, the relationship id comes from the source when it is
        // free, and the part keeps its old name when that is free. A part with a source is
        // recorded for resolve_named_ids and paired for carry.
        std::string old = old_of(name);
        std::string part = kept_name(old, "/word/" + file);
        main.rels.push_back(Relationship{id_as_read(mainOld, old, rid, main.rels), rel_type(type), relativeTarget(main.part, part), std::nullopt});
        pkg.parts.set(part, std::make_shared<const Bytes>(to_bytes_of(root)));
        pkg.contentTypes.overrides.set(part, type_as_read(old, ct));
        if (!old.empty()) {
            written.emplace_back(part, old, root);
            pairs.emplace_back(old, part);
        }
        (void)story;
    };
    std::vector<Story> sideStories;
    // Numbering and settings get a story, so the relationships carried or enveloped for them join
    // a story's list.
    auto plain_story = [&](const std::string& part, const std::string& old) {
        Story s = make_story(part, old, {}, "rId");
        return s;
    };
    if (o.styles) {
        RenderContext ctx{arena, nullptr, {}};
        side("styles", "styles.xml", "styles", opc::CT::styles, renderStyles(ctx, *o.styles), nullptr);
    }
    if (o.numbering) {
        RenderContext ctx{arena, nullptr, {}};
        side("numbering", "numbering.xml", "numbering", opc::CT::numbering, renderNumbering(ctx, *o.numbering), nullptr);
        sideStories.push_back(plain_story(kept_name(old_of("numbering"), "/word/numbering.xml"), old_of("numbering")));
    }
    if (o.settings) {
        RenderContext ctx{arena, nullptr, {}};
        side("settings", "settings.xml", "settings", opc::CT::settings, renderSettings(ctx, *o.settings), nullptr);
        sideStories.push_back(plain_story(kept_name(old_of("settings"), "/word/settings.xml"), old_of("settings")));
    }
    // Relates a story part from the main document under the given id and stores it. A part with a
    // source is paired for carry.
    auto story_part = [&](Story& s, const xml::Node& root, std::string_view type, std::string_view ct, const std::string& id) {
        main.rels.push_back(Relationship{id, rel_type(type), relativeTarget(main.part, s.part), std::nullopt});
        store(s, root, type_as_read(s.oldPart, ct));
        if (!s.oldPart.empty()) pairs.emplace_back(s.oldPart, s.part);
    };
    if (commentsStory) {
        RenderContext ctx{arena, &commentsStory->scope, {}};
        story_part(*commentsStory, renderComments(ctx, *o.comments), "comments", opc::CT::comments,
                   id_as_read(mainOld, commentsStory->oldPart, rid, main.rels));
    }
    if (footStory) {
        RenderContext ctx{arena, &footStory->scope, {}};
        story_part(*footStory, renderNotes(ctx, *o.footnotes), "footnotes", opc::CT::footnotes,
                   id_as_read(mainOld, footStory->oldPart, rid, main.rels));
    }
    if (endStory) {
        RenderContext ctx{arena, &endStory->scope, {}};
        story_part(*endStory, renderNotes(ctx, *o.endnotes), "endnotes", opc::CT::endnotes,
                   id_as_read(mainOld, endStory->oldPart, rid, main.rels));
    }
    {
        std::size_t i = 0;
        for (auto& [key, h] : o.headers.entries) {
            Story& s = hfStories[i++].second;
            RenderContext ctx{arena, &s.scope, {}};
            // A header or footer is related under its own key, which rid registered up front so
            // that no side part takes it.
            story_part(s, renderHeaderFooter(ctx, h), "header", opc::CT::header, key);
        }
        for (auto& [key, h] : o.footers.entries) {
            Story& s = hfStories[i++].second;
            RenderContext ctx{arena, &s.scope, {}};
            story_part(s, renderHeaderFooter(ctx, h), "footer", opc::CT::footer, key);
        }
    }

    // 13. custom XML items
    std::size_t spare = o.customXml.size();
    for (std::size_t n = 1; n <= o.customXml.size(); ++n) {
        CustomXmlItem& item = o.customXml[n - 1];
        std::string ns = std::to_string(n);
        std::string itemPart = "/customXml/item" + ns + ".xml", propsPart = "/customXml/itemProps" + ns + ".xml";
        // An item read from the carried package keeps its part names when they are free, and its
        // bytes when its text and properties are unchanged.
        const opc::Package* from = opt.carry ? &opt.carry->package : nullptr;
        auto free_custom = [&](const std::string& name) {
            // Applies only with carry, only under /customXml/, and only while no part of that name
            // has been written.
            return from && name.rfind("/customXml/", 0) == 0 && !pkg.hasPart(name);
        };
        std::string wantedItem = free_custom(item.partName) ? item.partName : std::string();
        // The props part is never kept under the item's own name.
        std::string wantedProps = item.propsPart && free_custom(*item.propsPart) && *item.propsPart != wantedItem ? *item.propsPart : std::string();
        if (!wantedItem.empty()) itemPart = wantedItem;
        else while (pkg.hasPart(itemPart)) itemPart = "/customXml/item" + std::to_string(++spare) + ".xml";
        if (!wantedProps.empty()) propsPart = wantedProps;
        else while (pkg.hasPart(propsPart)) propsPart = "/customXml/itemProps" + std::to_string(++spare) + ".xml";
        opc::PartData itemBytes;
        if (from && !wantedItem.empty())
            if (opc::PartData src = from->partData(item.partName); src && opc::bytesToString(*src) == item.xml) itemBytes = src;
        if (!itemBytes) itemBytes = std::make_shared<const Bytes>(opc::stringToBytes(item.xml.empty() ? "<root/>" : item.xml));
        pkg.parts.set(itemPart, itemBytes);
        // The item's source override content type, when there is one, is kept.
        if (from && !wantedItem.empty())
            if (auto ct = from->contentTypes.overrides.find(item.partName)) pkg.contentTypes.overrides.set(itemPart, *ct);
        // An item without a storeItemID gets a fresh one, and a fresh id always forces the props
        // part to be rendered anew.
        bool newId = !item.storeItemID;
        if (newId) item.storeItemID = newStoreItemId();
        opc::PartData propsBytes;
        // Source props bytes are kept only when they parse and their storeItemID and schemaRefs
        // match the item. A parse failure falls back to rendering.
        if (from && !wantedProps.empty() && !newId)
            if (opc::PartData src = from->partData(*item.propsPart)) {
                try {
                    xml::Document pd = xml::parse(as_chars(*src));
                    CustomXmlProps p = parseCustomXmlProps(pd.root());
                    if (p.storeItemID == item.storeItemID && p.schemaRefs == item.schemaRefs) propsBytes = src;
                } catch (const std::exception&) {
                }
            }
        if (!propsBytes)
            propsBytes = std::make_shared<const Bytes>(to_bytes_of(renderCustomXmlProps(arena, *item.storeItemID, item.schemaRefs)));
        pkg.parts.set(propsPart, propsBytes);
        pkg.contentTypes.overrides.set(propsPart, std::string(opc::CT::customXmlProps));
        // Adds an xml Default only when none exists yet.
        if (!pkg.contentTypes.defaults.find("xml")) pkg.contentTypes.defaults.set("xml", "application/xml");
        std::string propsType = std::string(opc::REL_TYPE::customXmlProps);
        // The source's props relationship type is reused when it ends in /customXmlProps, which
        // keeps a strict source's spelling.
        if (from)
            for (const auto& r : from->relsOf(item.partName))
                if (r.Type.size() > 15 && r.Type.substr(r.Type.size() - 15) == "/customXmlProps") propsType = r.Type;
        // The item's relationship list is replaced with just its props relationship.
        pkg.rels.set(itemPart, Relationships{Relationship{"rId1", propsType, relativeTarget(itemPart, propsPart), std::nullopt}});
        std::string itemType = rel_type("customXml");
        // The item's type comes from the source main document's relationship to it, when there is
        // one, and otherwise from rel_type.
        if (from)
            for (const auto& r : from->relsOf(opt.carry->documentPart))
                if (!r.external() && opc::resolveTarget(opt.carry->documentPart, r.Target) == item.partName) itemType = r.Type;
        // The id is rIdCxN unless the source related this item from its main document under an id
        // not yet in main.rels. Either way, the id is registered in rid.
        std::string itemId = "rIdCx" + ns;
        if (from && !item.partName.empty())
            for (const auto& r : from->relsOf(opt.carry->documentPart))
                if (!r.external() && opc::resolveTarget(opt.carry->documentPart, r.Target) == item.partName &&
                    std::none_of(main.rels.begin(), main.rels.end(), [&](const Relationship& x) { return x.Id == r.Id; }))
                    itemId = r.Id;
        rid.registerId(itemId);
        main.rels.push_back(Relationship{itemId, itemType, relativeTarget(main.part, itemPart), std::nullopt});
        if (opt.carry && !item.partName.empty()) pairs.emplace_back(item.partName, itemPart);
    }

    // 14. carried parts, or the envelopes
    Relationships rootRels;
    // Every story that may own relationships; list_for matches owners against these.
    std::vector<Story*> all{&main};
    for (auto& s : sideStories) all.push_back(&s);
    if (commentsStory) all.push_back(&*commentsStory);
    if (footStory) all.push_back(&*footStory);
    if (endStory) all.push_back(&*endStory);
    for (auto& [k, s] : hfStories) all.push_back(&s);

    std::map<std::string, Relationships> extra;  // owners without a story (styles, custom XML items)
    if (opt.carry) {
        // Root relationships collect in rootRels, and a story part's go to its own list. Any other
        // owner gets an entry in extra, seeded with what the package already holds for it, such as
        // a custom XML item's props relationship.
        auto list_for = [&](const std::string& owner) -> Relationships* {
            if (owner == "/") return &rootRels;
            for (Story* st : all)
                if (st->part == owner) return &st->rels;
            auto it = extra.find(owner);
            if (it == extra.end()) {
                Relationships init;
                if (const Relationships* have = pkg.rels.find(owner)) init = *have;
                it = extra.emplace(owner, std::move(init)).first;
            }
            return &it->second;
        };
        carry_parts(pairs, list_for);
    } else {
        // Without carry, each story brings in the remaining relationships of its envelope.
        for (Story* st : all) add_envelope(*st);
    }
    // An owner without a story gets its list set only when that list is non-empty.
    for (auto& [owner, list] : extra)
        if (!list.empty()) pkg.rels.set(owner, list);
    for (Story* s : all)
        if (!s->rels.empty()) {
            // The story's relationships come first. Ones already set on the part are appended only
            // when their id is new.
            Relationships merged = s->rels;
            if (const Relationships* have = pkg.rels.find(s->part))
                for (const auto& r : *have)
                    if (std::none_of(merged.begin(), merged.end(), [&](const Relationship& x) { return x.Id == r.Id; })) merged.push_back(r);
            pkg.rels.set(s->part, merged);
        }
    // Runs after every list is set, since it reads the package's relationships for each written
    // part.
    if (opt.carry) resolve_named_ids();

    // package relationships: the main document first
    {
        // The main document's id is claimed from the source's id, or rId1, against the root
        // relationships already carried.
        opc::RidAllocator rootIds(opc::RidAllocatorOptions{"rId", 1, {}, rootRels});
        Relationships list{Relationship{rootIds.claim(root_main_id()), rel_type("officeDocument"), relativeTarget("/", main.part), std::nullopt}};
        list.insert(list.end(), rootRels.begin(), rootRels.end());
        pkg.rels.set("/", list);
    }
    if (opt.carry) settleOnSource(pkg, opt.carry->package, pairs);
    opc::WriteOptions wo;
    // The archive time comes from the caller.
    wo.mtime = opt.mtime;
    return opc::write(pkg, wo);
}

// Copies the source's unmodelled parts and rewires relationships to them. Parts go first, so
// renamed can tell each relationship where its target went. Each paired owner's relationships
// follow, then the copied parts' own relationships.
void Writer::carry_parts(const std::vector<std::pair<std::string, std::string>>& pairs,
                         const std::function<Relationships*(const std::string&)>& listFor) {
    const opc::Package& from = opt.carry->package;
    // 1. the listed parts
    std::vector<std::string> listed;
    std::set<std::string> listedSet;
    // Only unmodelled parts still present in the source are copied, each once, in listed order.
    for (const auto& u : opt.carry->unmodelledParts)
        if (from.hasPart(u.partName) && listedSet.insert(u.partName).second) listed.push_back(u.partName);
    // 4. copied under their own names, or free ones
    std::map<std::string, std::string> renamed;
    for (const auto& name : listed) {
        // Already copied with identical bytes (a chart's own parts): nothing more to do.
        if (const opc::PartData* have = pkg.parts.find(name); have && **have == *from.partData(name)) {
            renamed[name] = name;
            continue;
        }
        // A name taken by other bytes gets a free one from freePartName.
        std::string to = pkg.hasPart(name) ? freePartName(pkg, name) : name;
        renamed[name] = to;
        pkg.parts.set(to, from.partData(name));
        // An override in the source is copied; otherwise the type comes through a Default for the
        // extension.
        if (const std::string* ov = from.contentTypes.overrides.find(name)) {
            pkg.contentTypes.overrides.set(to, *ov);
        } else if (auto ct = from.contentTypeOf(name)) {
            std::string ext = opc::partExt(name);
            const std::string* have = nullptr;
            // Existing Default keys are read through partExt, just as the part's own extension is,
            // before they are compared.
            for (const auto& [k, v] : pkg.contentTypes.defaults.entries())
                if (opc::partExt("x." + k) == ext) have = &v;
            // Without a matching Default, one is added, reusing the source's key spelling when the
            // source has one. With a matching Default of a different type, this part gets an
            // override instead.
            if (!have) {
                std::string key = ext;
                for (const auto& [k, v] : from.contentTypes.defaults.entries())
                    if (opc::partExt("x." + k) == ext) key = k;
                pkg.contentTypes.defaults.set(key, *ct);
            } else if (*have != *ct) {
                pkg.contentTypes.overrides.set(to, *ct);
            }
        }
    }
    // 3., 5. each owner's relationships to carried parts and outside resources
    for (const auto& [oldOwner, newOwner] : pairs) {
        // Each owner's list already holds the relationships written for it. The allocator starts
        // from those ids, and for the root it also reserves the main document's id.
        Relationships* list = listFor(newOwner);
        opc::RidAllocator ids(opc::RidAllocatorOptions{"rId", 1, {}, *list});
        if (newOwner == "/") ids.registerId(root_main_id());
        for (const auto& r : from.relsOf(oldOwner)) {
            bool hyperlink = r.Type.size() >= 10 && r.Type.substr(r.Type.size() - 10) == "/hyperlink";
            Relationship nr = r;
            if (r.external()) {
                // External hyperlinks are skipped because stories relate their own through
                // add_links. Other external relationships are carried.
                if (hyperlink) continue;
            } else {
                std::string target = opc::resolveTarget(oldOwner, r.Target);
                auto it = renamed.find(target);
                // Internal relationships are carried only when they point at a part copied here.
                if (it == renamed.end()) continue;
                // The target is rewritten when the part was renamed or the owner moved to another
                // folder; otherwise the source's relative target still resolves.
                if (it->second != target || folder_of(oldOwner) != folder_of(newOwner)) nr.Target = relativeTarget(newOwner, it->second);
            }
            // The source id is claimed against the ids already in the list.
            nr.Id = ids.claim(r.Id);
            list->push_back(nr);
        }
    }
    // 6. the listed parts' own relationships
    for (const auto& name : listed) {
        const auto& own = from.relsOf(name);
        // Skipped when the part has no relationships of its own, or when its new name already has
        // a list.
        if (own.empty() || pkg.rels.find(renamed[name])) continue;
        Relationships out;
        for (const auto& r : own) {
            Relationship nr = r;
            if (!r.external()) {
                std::string target = opc::resolveTarget(name, r.Target);
                auto it = renamed.find(target);
                // Targets inside the copied set are rewritten when either the target or the owner
                // was renamed. All others keep the source text.
                if (it != renamed.end() && (it->second != target || renamed[name] != name)) nr.Target = relativeTarget(renamed[name], it->second);
            }
            out.push_back(nr);
        }
        pkg.rels.set(renamed[name], out);
    }
}

// 8. Ids a written part names without a relationship for them: taken from its source part.
void Writer::resolve_named_ids() {
    // For each part written from a source, copies the source relationships whose ids the rendered
    // XML names but the output lacks. They go through copyClosure and are appended to the part's
    // list.
    const opc::Package& from = opt.carry->package;
    for (const auto& [part, oldPart, root] : written) {
        std::set<std::string> named;
        collectNamedIds(root, named);
        Relationships have = pkg.relsOf(part);
        Relationships missing;
        for (const auto& r : from.relsOf(oldPart))
            if (named.count(r.Id) && std::none_of(have.begin(), have.end(), [&](const Relationship& x) { return x.Id == r.Id; }))
                missing.push_back(r);
        if (missing.empty()) continue;
        auto copied = copyClosure(from, oldPart, missing, pkg, part);
        have.insert(have.end(), copied.begin(), copied.end());
        pkg.rels.set(part, have);
    }
}

}  // namespace

// Builds a random GUID-form string in braces from 16 random bytes.
std::string newStoreItemId() {
    std::uint8_t b[16];
    // A failing random_device is reported as a RenderError that asks for an explicit storeItemID.
    try {
        std::random_device rd;
        for (auto& x : b) x = static_cast<std::uint8_t>(rd() & 0xFF);
    } catch (const std::exception&) {
        throw opc::RenderError("docx/no-random-source",
                               "docx: no cryptographic random source (crypto.getRandomValues is unavailable); pass storeItemID explicitly",
                               {}, std::current_exception());
    }
    // Sets the version 4 nibble and the RFC 4122 variant bits, as for a random UUID.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789ABCDEF";
    std::string s = "{";
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups, in uppercase hex.
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += hex[b[i] >> 4];
        s += hex[b[i] & 15];
    }
    return s + "}";
}

// Builds write options that reproduce a read result. The side parts, headers, footers, links and
// custom XML are taken over, and each image keeps its base name and its source part.
WriteOptions optionsFromRead(const ReadResult& r) {
    WriteOptions o;
    o.styles = r.styles;
    o.numbering = r.numbering;
    o.settings = r.settings;
    o.comments = r.comments;
    o.footnotes = r.footnotes;
    o.endnotes = r.endnotes;
    o.headers = r.headers;
    o.footers = r.footers;
    o.hyperlinks = r.hyperlinks;
    for (const auto& [id, img] : r.images.entries)
        o.images.set(id, ImageInput{img.data, img.contentType, base_name(img.partName), img.partName});
    o.customXml = r.customXml;
    // carry and envelopes point into r, so r must outlive the write.
    o.carry = &r;
    o.envelopes = &r.envelopes;
    // Numbering references are not checked when writing back a read.
    o.danglingNumbering = "keep";
    return o;
}

Bytes write(const DocumentTree& document, const WriteOptions& options) {
    Writer w(document, options);
    return w.run();
}

}  // namespace oru::docx
