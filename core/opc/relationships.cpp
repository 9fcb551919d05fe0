/*
 * Converts relationship parts between XML text and Relationship records, and maps part names to
 * archive paths. parse keeps only the Relationship children, in document order, and serialize
 * writes each entry back in list order, so a parsed list serializes to the same entries and parses
 * back equal. relsPathFor and resolveTarget are pure string functions that share no state with the
 * XML pair.
 */
#include "opc/relationships.h"

#include <vector>

#include "opc/errors.h"
#include "xml/document.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::opc::relationships {

Relationships parse(std::string_view text, std::size_t maxDepth) {
    xml::ParseOptions po;
    // The parser enforces the nesting limit; XML that is too deep or malformed throws from
    // xml::parse before the root is checked.
    po.max_depth = maxDepth;
    xml::Document doc = xml::parse(text, po);
    const xml::Node& root = doc.root();
    if (root.name() != "Relationships") {
        // Copied once so the same name can go into both the message and the error's context.
        std::string name(root.name());
        throw ParseError("opc/relationships-bad-root", "OPC: expected <Relationships>, got <" + name + ">",
                         {{"elementName", name}});
    }
    Relationships out;
    for (const xml::Node& child : root.children()) {
        // Other elements are skipped rather than rejected, so an unknown child does not fail the
        // read.
        if (child.name() != "Relationship") continue;
        Relationship r;
        r.Id = child.attr_or("Id", "");
        r.Type = child.attr_or("Type", "");
        r.Target = child.attr_or("Target", "");
        // Left as nullopt when the attribute is absent, so serialize omits it again and a round
        // trip compares equal under operator==.
        if (auto mode = child.attr("TargetMode")) r.TargetMode = std::string(*mode);
        out.push_back(std::move(r));
    }
    return out;
}

std::string serialize(const Relationships& list) {
    xml::Document doc;
    std::vector<xml::Node> children;
    children.reserve(list.size());
    for (const Relationship& r : list) {
        // Attributes are always written in the fixed order Id, Type, Target, then TargetMode,
        // whatever order the source used.
        std::vector<xml::Attr> attrs{{"Id", r.Id}, {"Type", r.Type}, {"Target", r.Target}};
        if (r.TargetMode) attrs.push_back({"TargetMode", *r.TargetMode});
        children.push_back(doc.el("Relationship", attrs, {}));
    }
    const xml::Attr ns[] = {{"xmlns", NS}};
    return xml::serialize(doc.el("Relationships", ns, children));
}

std::string relsPathFor(std::string_view partName) {
    // For "/word/document.xml": name "word/document.xml", the last slash is at 4, folder "word/",
    // file "document.xml", giving "word/_rels/document.xml.rels"; "/root.xml" has no slash left,
    // giving "_rels/root.xml.rels".
    if (partName.empty() || partName == "/") return "_rels/.rels";
    std::string_view name = partName.front() == '/' ? partName.substr(1) : partName;
    std::size_t slash = name.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string out(folder);
    out += "_rels/";
    out += file;
    out += ".rels";
    return out;
}

std::string resolveTarget(std::string_view owner, std::string_view target) {
    // Absolute targets skip normalization, so "/../odd" comes back unchanged.
    if (!target.empty() && target.front() == '/') return std::string(target);
    std::string_view base = !owner.empty() && owner.front() == '/' ? owner.substr(1) : owner;
    std::size_t slash = base.rfind('/');
    // The owner's folder keeps its trailing slash; an owner with no folder ("", "/" or
    // "/root.xml") contributes nothing, so the target starts at the package root.
    std::string path(slash == std::string_view::npos ? std::string_view() : base.substr(0, slash + 1));
    path += target;
    std::vector<std::string_view> segments;
    std::string_view rest = path;
    while (true) {
        std::size_t cut = rest.find('/');
        std::string_view seg = rest.substr(0, cut);
        if (seg == "..") {
            // A ".." with nothing left to remove is dropped, so the result never climbs above the
            // root.
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        // The final segment is handled before the break, so a trailing "/" yields an empty segment
        // that is simply dropped.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    std::string out;
    for (std::string_view seg : segments) {
        out += '/';
        out += seg;
    }
    // When every segment cancels out, as with "word/.." from "/word/document.xml" and "..", the
    // root "/" is returned rather than an empty string.
    return out.empty() ? "/" : out;
}

}  // namespace oru::opc::relationships
