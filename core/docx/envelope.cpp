/*
 * Builds an envelope for each part of a read document. The envelope is a small package holding the
 * relationships that the part's XML refers to by id but that the typed content does not account
 * for, together with every internal part those relationships reach. buildEnvelopes picks the parts
 * and the ids to leave out. envelope_for gathers ids from relationship-id attributes in the part's
 * parsed XML and keeps the matching relationships. copyClosure then copies the targets recursively
 * into the envelope package, renaming clashing parts with freePartName, rewriting targets with
 * relativeTarget and carrying content types. Results are stored in out.envelopes, keyed by part
 * name.
 */
#include "docx/envelope.h"

#include <functional>

#include "docx/walk.h"
#include "docx/xml_util.h"

namespace oru::docx {

namespace {

// Compares only the last path segment of the relationship type, so a type ending in '/hyperlink'
// matches 'hyperlink'; a type with no slash never matches.
bool rel_type_is(const opc::Relationship& r, std::string_view last) {
    auto slash = r.Type.rfind('/');
    return slash != std::string::npos && std::string_view(r.Type).substr(slash + 1) == last;
}

// An override for the part is copied as it is. Otherwise the type comes from the source package.
// If the target has no default for the extension, one is added under the source's spelling of the
// key. If the target's default differs, an override for this one part is written instead, so that
// default stays untouched.
void copy_content_type(const opc::Package& from, const std::string& name, opc::Package& into) {
    if (const std::string* o = from.contentTypes.overrides.find(name)) {
        into.contentTypes.overrides.set(name, *o);
        return;
    }
    std::string ext = opc::partExt(name);
    auto ct = from.contentTypeOf(name);
    // A part with no content type in the source gets none in the target.
    if (!ct) return;
    // The new package's default for the extension, compared without case.
    const std::string* have = nullptr;
    for (const auto& [k, v] : into.contentTypes.defaults.entries())
        if (opc::partExt("x." + k) == ext) have = &v;
    if (!have) {
        std::string key = ext;
        for (const auto& [k, v] : from.contentTypes.defaults.entries())
            if (opc::partExt("x." + k) == ext) key = k;
        into.contentTypes.defaults.set(key, *ct);
    } else if (*have != *ct) {
        into.contentTypes.overrides.set(name, *ct);
    }
}

}  // namespace

// True for 'o:relid' and for 'r:' followed by one or more ASCII letters, such as 'r:id' or
// 'r:embed'; 'r:' alone and 'r:id2' are false.
bool isRelIdAttr(std::string_view name) {
    if (name == "o:relid") return true;
    if (name.size() < 3 || name.substr(0, 2) != "r:") return false;
    for (char c : name.substr(2))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

void collectNamedIds(const xml::Node& root, std::set<std::string>& ids) {
    // Walks the elements with an explicit stack instead of recursion and visits only element
    // children, so deep XML does not deepen the call stack.
    std::vector<const xml::Node*> stack{&root};
    while (!stack.empty()) {
        const xml::Node* n = stack.back();
        stack.pop_back();
        for (const auto& a : n->attrs())
            if (isRelIdAttr(a.name)) ids.insert(std::string(a.value));
        for (const auto& c : n->children())
            if (c.is_element()) stack.push_back(&c);
    }
}

std::string freePartName(const opc::Package& pkg, const std::string& name) {
    if (!pkg.hasPart(name)) return name;
    auto slash = name.rfind('/');
    auto dot = name.rfind('.');
    // With no dot in the last segment the suffix goes at the end: '/word/media/image1.png' becomes
    // '/word/media/image1_1.png', while '/a.b/c' becomes '/a.b/c_1'.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
    // Counts up from 1 until a free name turns up; the loop has no other exit.
    for (int n = 1;; ++n) {
        std::string candidate = name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
        if (!pkg.hasPart(candidate)) return candidate;
    }
}

// Gives the path from the owner part's folder to part, both absolute. For owner
// '/word/document.xml' the folder is [word]: part '/word/media/a.png' shares 'word' and yields
// 'media/a.png', and '/customXml/x.xml' shares nothing and yields '../customXml/x.xml'.
std::string relativeTarget(const std::string& owner, const std::string& part) {
    auto split = [](const std::string& s) {
        std::vector<std::string> out;
        std::size_t i = 0;
        while (i <= s.size()) {
            auto j = s.find('/', i);
            if (j == std::string::npos) j = s.size();
            // Empty segments from leading or doubled slashes are dropped.
            if (j > i) out.push_back(s.substr(i, j - i));
            i = j + 1;
        }
        return out;
    };
    auto o = split(owner);
    if (!o.empty() && owner != "/") o.pop_back();  // the owner's folder
    if (owner == "/") o.clear();
    auto p = split(part);
    std::size_t common = 0;
    while (common < o.size() && common + 1 < p.size() && o[common] == p[common]) ++common;
    std::string out;
    for (std::size_t i = common; i < o.size(); ++i) out += "../";
    for (std::size_t i = common; i < p.size(); ++i) out += p[i] + (i + 1 < p.size() ? "/" : "");
    return out;
}

// Returns rels rewritten for intoOwner in the target package and copies each internal target part
// that is not already there. External relationships, and ones whose target has no data in the
// source, pass through unchanged. A target already present with equal bytes is reused without
// copying; with different bytes the part is copied under a fresh name.
opc::Relationships copyClosure(const opc::Package& from, const std::string& fromOwner,
                               const opc::Relationships& rels, opc::Package& into, const std::string& intoOwner) {
    opc::Relationships copied;
    for (const auto& r : rels) {
        if (r.external()) {
            copied.push_back(r);
            continue;
        }
        std::string target = opc::resolveTarget(fromOwner, r.Target);
        opc::PartData data = from.partData(target);
        if (!data) {
            copied.push_back(r);
            continue;
        }
        std::string name = target;
        bool fresh = true;
        if (const opc::PartData* have = into.parts.find(target)) {
            if (**have == *data) fresh = false;
            else name = freePartName(into, target);
        }
        opc::Relationship nr = r;
        if (name != target || intoOwner != fromOwner) nr.Target = relativeTarget(intoOwner, name);
        copied.push_back(nr);
        if (!fresh) continue;
        // The part is stored before the recursion below, so a cycle such as A to B to A finds A
        // already present with equal bytes and stops there.
        into.parts.set(name, data);
        copy_content_type(from, target, into);
        // copy_content_type writes any override under the original name; a renamed part gets the
        // same override under its new name too.
        if (const std::string* o = into.contentTypes.overrides.find(target); o && name != target) {
            into.contentTypes.overrides.set(name, *o);
        }
        const auto& own = from.relsOf(target);
        if (!own.empty()) {
            // The recursion resolves the part's own targets against its source name but uses the
            // new name as owner, so nested targets are relative to where the part now lives.
            auto sub = copyClosure(from, target, own, into, name);
            into.rels.set(name, sub);
        }
    }
    return copied;
}

namespace {

// Keeps only relationships whose id appears in a relationship-id attribute of the part's parsed
// XML and is not in regenerated; a part with no parsed root gets no envelope. The envelope package
// starts empty, so copyClosure copies every reached internal part into it.
void envelope_for(ReadResult& out, const std::string& part, const std::set<std::string>& regenerated) {
    const opc::Package& pkg = out.package;
    auto root = out.partRoots.find(part);
    if (root == out.partRoots.end()) return;
    std::set<std::string> named;
    collectNamedIds(root->second, named);
    opc::Relationships keep;
    for (const auto& r : pkg.relsOf(part))
        if (named.count(r.Id) && !regenerated.count(r.Id)) keep.push_back(r);
    RelEnvelope env;
    env.part = part;
    env.package.rels.set(part, copyClosure(pkg, part, keep, env.package, part));
    out.envelopes[part] = std::move(env);
}

// Collects the relationship ids held by typed content: hyperlink targets, image embeds and their
// SVG alternates, and chart references. Callers pass these as the regenerated ids to leave out.
std::set<std::string> typed_ids(const Blocks& blocks) {
    std::set<std::string> ids;
    visit(blocks, ConstVisitor{nullptr,
                               [&](const Hyperlink& h) {
                                   if (h.rId) ids.insert(*h.rId);
                               },
                               [&](const Drawing& d) {
                                   if (d.image && d.embedRef) ids.insert(*d.embedRef);
                                   if (d.image && d.image->svg && d.svgRef) ids.insert(*d.svgRef);
                                   if (d.chart && d.chartRef) ids.insert(*d.chartRef);
                               }});
    return ids;
}

}  // namespace

void buildEnvelopes(ReadResult& out) {
    const opc::Package& pkg = out.package;
    std::set<std::string> mainIds = typed_ids(out.document.body);
    // The main document also leaves out every hyperlink, header and footer relationship, not only
    // the ones the typed body uses.
    for (const auto& r : pkg.relsOf(out.documentPart))
        if (rel_type_is(r, "hyperlink") || rel_type_is(r, "header") || rel_type_is(r, "footer")) mainIds.insert(r.Id);
    envelope_for(out, out.documentPart, mainIds);
    auto stories = [&](const std::string& part, const std::vector<const Blocks*>& bodies) {
        // Stories with no part name get no envelope.
        if (part.empty()) return;
        std::set<std::string> ids;
        for (const Blocks* b : bodies) {
            auto t = typed_ids(*b);
            ids.insert(t.begin(), t.end());
        }
        envelope_for(out, part, ids);
    };
    for (const auto& [id, h] : out.headers.entries) stories(h.partName, {&h.body});
    for (const auto& [id, h] : out.footers.entries) stories(h.partName, {&h.body});
    if (out.comments) {
        std::vector<const Blocks*> b;
        for (const auto& c : out.comments->comments) b.push_back(&c.body);
        stories(out.commentsPart, b);
    }
    if (out.footnotes) {
        std::vector<const Blocks*> b;
        for (const auto& n : out.footnotes->notes) b.push_back(&n.body);
        stories(out.footnotesPart, b);
    }
    if (out.endnotes) {
        std::vector<const Blocks*> b;
        for (const auto& n : out.endnotes->notes) b.push_back(&n.body);
        stories(out.endnotesPart, b);
    }
    // Numbering, settings and charts have no typed ids to leave out, so every referenced
    // relationship is kept.
    if (out.numbering) envelope_for(out, out.numberingPart, {});
    if (out.settings) envelope_for(out, out.settingsPart, {});
    for (const auto& [id, c] : out.charts.entries) envelope_for(out, c.partName, {});
}

}  // namespace oru::docx
