/*
 * Runs the whole parse, checks its limits and writes a tree as JSON. parse builds the blocks
 * first, handing the block phase the same InlineParser so reference definitions are recorded
 * before any inline is parsed; it then finds tables and task items. One walk collects each
 * paragraph, heading and table cell, and only afterwards is each one's raw text turned into
 * inlines, so the walk never runs over nodes that step inserts. checkLimits then walks the
 * finished tree once, and any limit it finds exceeded throws, so no tree is returned. treeJson
 * writes nodes in Walker order, opening a children array on entering a container and closing it on
 * leaving.
 */
#include "markdown/md.h"

#include <vector>

#include "base/error.h"
#include "markdown/blocks.h"
#include "markdown/gfm.h"
#include "markdown/inlines.h"

namespace oru::markdown {
namespace {

// The context carries the option's name, its limit and the value that broke it: a node at depth
// 1001 under maxDepth 1000 gives {"maxDepth", 1000, 1001}.
[[noreturn]] void limitExceeded(const char* what, const char* kind, std::uint64_t limit, std::uint64_t value) {
    throw ContractError("md/limit-exceeded",
                        std::string("md.parse: ") + what + " exceeded limit (" + std::to_string(limit) + ")",
                        {kind, limit, value});
}

// One walk over the finished tree: node count, nesting depth (the document is depth 0) and
// destination length.
void checkLimits(const Tree& tree, const Options& o) {
    // The walk is skipped only when all three limits are off; one set limit needs the full walk.
    if (o.maxNodes == kUnlimited && o.maxDepth == kUnlimited && o.maxUrlLength == kUnlimited) return;
    Walker w(tree.root);
    Walker::Event ev;
    std::uint64_t count = 0;
    std::uint64_t depth = 0;  // of the innermost entered container
    while (w.next(ev)) {
        const Node* n = ev.node;
        bool container = isContainer(n->type);
        // Only containers are left, so only they step the depth back to their parent's.
        if (!ev.entering) {
            --depth;
            continue;
        }
        // With maxNodes 3, the fourth node entered throws with value 4.
        if (++count > o.maxNodes) limitExceeded("node count", "maxNodes", o.maxNodes, count);
        // A node sits one below the innermost open container: document 0, list 1, item 2,
        // paragraph 3, text 4.
        std::uint64_t nodeDepth = n == tree.root ? 0 : depth + 1;
        if (nodeDepth > o.maxDepth) limitExceeded("nesting depth", "maxDepth", o.maxDepth, nodeDepth);
        // A node without a details record reads the shared empty one, so its destination length is
        // 0.
        if (n->details().destination.size() > o.maxUrlLength)
            limitExceeded("URL length", "maxUrlLength", o.maxUrlLength, n->details().destination.size());
        // Only a container becomes the base for the nodes entered after it, until it is left.
        if (container) depth = nodeDepth;
    }
}

}  // namespace

Tree parse(std::string_view text, const Options& options) {
    Tree tree;
    tree.sourceSize = text.size();
    // The block phase below passes reference definitions to this parser, so the refmap is complete
    // before parseInlines runs.
    detail::InlineParser inlines(tree, options);
    detail::parseBlocks(tree, text, options, inlines);
    // Tables are found before the collecting walk, so their cells exist as nodes and are collected
    // with the paragraphs.
    detail::findTables(tree);
    detail::findTaskItems(tree);

    std::vector<Node*> blocks;
    Walker w(tree.root);
    Walker::Event ev;
    while (w.next(ev)) {
        NodeType t = ev.node->type;
        if (ev.entering && (t == NodeType::paragraph || t == NodeType::heading || t == NodeType::table_cell))
            blocks.push_back(ev.node);
    }
    // Each block is finished while its nodes are still in the cache: inlines, then bare links.
    for (Node* b : blocks) {
        inlines.parseInlines(b);
        // Swapping with a fresh string releases the raw text's buffer; clear() would keep its
        // capacity.
        std::string().swap(b->literal);
        if (options.extendedAutolinks) detail::linkBareUrls(tree, b);
    }
    // Inline and bare-link nodes exist by now, so they count toward every limit.
    checkLimits(tree, options);
    return tree;
}

namespace {

// Each field starts with its own comma, since "type" is always written first.
void field(std::string& out, const char* name, std::string_view value) {
    out += ",\"";
    out += name;
    out += "\":";
    out += json_quote(value);
}

void field(std::string& out, const char* name, long long value) {
    out += ",\"";
    out += name;
    out += "\":" + std::to_string(value);
}

const char* alignName(Align a) {
    switch (a) {
    case Align::left: return "\"left\"";
    case Align::right: return "\"right\"";
    case Align::center: return "\"center\"";
    default: return "null";
    }
}

// Stops before the closing brace, so treeJson can add a children array or close the object.
void openNode(std::string& out, const Node* n) {
    out += "{\"type\":\"";
    out += typeName(n->type);
    out += "\"";
    const SourcePos& p = n->sourcepos;
    // A start line of 0 means the position is unknown, and then no sourcepos is written.
    if (p.startLine)
        out += ",\"sourcepos\":[[" + std::to_string(p.startLine) + "," + std::to_string(p.startColumn) + "],[" +
               std::to_string(p.endLine) + "," + std::to_string(p.endColumn) + "]]";
    switch (n->type) {
    case NodeType::text: case NodeType::code: case NodeType::html_inline: case NodeType::html_block:
    case NodeType::math_inline: case NodeType::math_block:
        field(out, "literal", n->literal);
        break;
    case NodeType::code_block:
        field(out, "literal", n->literal);
        field(out, "info", n->details().info);
        out += std::string(",\"isFenced\":") + (n->details().isFenced ? "true" : "false");
        break;
    case NodeType::heading:
        field(out, "level", n->level);
        break;
    case NodeType::link: case NodeType::image:
        field(out, "destination", n->details().destination);
        field(out, "title", n->details().title);
        break;
    case NodeType::list:
        field(out, "listType", n->details().listType == ListType::bullet ? "bullet" : "ordered");
        out += std::string(",\"listTight\":") + (n->details().listTight ? "true" : "false");
        if (n->details().listType == ListType::ordered) {
            field(out, "listStart", n->details().listStart);
            field(out, "listDelimiter", std::string(1, n->details().listDelimiter));
        } else {
            field(out, "listBulletChar", std::string(1, n->details().listBulletChar));
        }
        break;
    case NodeType::item:
        out += ",\"checked\":";
        out += n->checked.has_value() ? (*n->checked ? "true" : "false") : "null";
        break;
    case NodeType::table:
        out += ",\"align\":[";
        for (std::size_t i = 0; i < n->details().align.size(); ++i) {
            if (i) out += ",";
            out += alignName(n->details().align[i]);
        }
        out += "]";
        break;
    case NodeType::table_row:
        out += std::string(",\"isHeader\":") + (n->isHeader ? "true" : "false");
        break;
    case NodeType::table_cell:
        out += std::string(",\"isHeader\":") + (n->isHeader ? "true" : "false");
        out += std::string(",\"cellAlign\":") + alignName(n->cellAlign);
        break;
    case NodeType::strikethrough:
        field(out, "delimiterCount", n->delimiterCount);
        break;
    default:
        break;
    }
}

}  // namespace

std::string treeJson(const Node* root) {
    std::string out;
    Walker w(const_cast<Node*>(root));
    Walker::Event ev;
    while (w.next(ev)) {
        const Node* n = ev.node;
        if (ev.entering) {
            // The root gets no comma even when it has earlier siblings, since they are not walked.
            if (n->prev && n != root) out += ",";
            openNode(out, n);
            if (isContainer(n->type)) out += ",\"children\":[";
            else out += "}";
        } else {
            // Only containers are left, closing the array and object opened on entering:
            // {"type":"paragraph","children":[{"type":"text","literal":"a"}]}.
            out += "]}";
        }
    }
    return out;
}

}  // namespace oru::markdown
