#pragma once
// The Markdown tree. Nodes are linked both ways (parent, first and last child, siblings) so the
// parser can move inline runs around cheaply while it resolves emphasis and links; the tree that
// owns them (`Tree`) keeps them in a stable arena, so no node is freed or moved before the tree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace oru::markdown {

enum class NodeType : std::uint8_t {
    document, block_quote, list, item, paragraph, heading, thematic_break, code_block, html_block,
    table, table_row, table_cell, text, softbreak, linebreak, code, emph, strong, link, image,
    html_inline, strikethrough, math_inline, math_block, footnote_ref, footnote_def, admonition,
    highlight, subscript, superscript
};

// "block_quote", "table_cell", ...: the names the tree JSON uses.
const char* typeName(NodeType type);
// Nodes a walker enters and leaves (the rest are leaves, visited once).
bool isContainer(NodeType type);

enum class Align : std::uint8_t { none, left, right, center };
enum class ListType : std::uint8_t { bullet, ordered };

// [[start line, start column], [end line, end column]], 1-based; zeros when unknown.
struct SourcePos {
    int startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
};

struct NodeDetails {
    std::string info;           // fenced code info string
    std::string destination, title;  // links and images
    std::vector<Align> align;   // table: one entry per column
    int fenceLength = 0, fenceOffset = 0;
    int listStart = 1;
    int listPadding = 0, listMarkerOffset = 0;
    ListType listType = ListType::bullet;
    bool isFenced = false;
    char fenceChar = 0;
    bool listTight = true;
    char listDelimiter = 0;     // '.' or ')'
    char listBulletChar = 0;
};

// Text documents make many nodes, so a node is kept small: the one-byte fields come first, the
// raw text of a block lives in `literal` while the block phase gathers it, and what only a few
// kinds use lives apart in NodeDetails.
struct Node {
    Node() : open(true), isHeader(false) {}
    explicit Node(NodeType t) : type(t), open(true), isHeader(false) {}

    NodeType type = NodeType::document;
    bool open : 1;
    bool isHeader : 1;            // table rows and cells
    Align cellAlign = Align::none;
    std::optional<bool> checked;  // task items; empty for an ordinary item
    std::uint8_t htmlBlockType = 0;   // 1 to 7
    std::uint8_t delimiterCount = 0;  // strikethrough: 1 or 2
    std::uint8_t level = 0;           // heading: 1 to 6
    Node* parent = nullptr;
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    Node* prev = nullptr;
    Node* next = nullptr;
    SourcePos sourcepos;

    // Text, code and HTML content; for paragraphs, headings and table cells the raw text the
    // block phase gathered, until the inline phase has turned it into children.
    std::string literal;

    // The fields only code blocks, links, images, lists and tables use live apart, so that the
    // many text nodes stay small. The const form reads an empty record when there is none.
    NodeDetails& details() {
        if (!details_) details_ = std::make_unique<NodeDetails>();
        return *details_;
    }
    const NodeDetails& details() const;

    void appendChild(Node* child);
    void prependChild(Node* child);
    void insertAfter(Node* sibling);
    void insertBefore(Node* sibling);
    void unlink();

private:
    std::unique_ptr<NodeDetails> details_;
};

// A link reference definition.
struct LinkRef {
    std::string destination, title;
};

// Owns every node of one parse; the document node is `root`. Nodes live in chunks that never
// move, so node links stay valid when the tree grows or is moved.
class Tree {
public:
    Tree();
    Tree(Tree&&) = default;
    Tree& operator=(Tree&&) = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    Node* make(NodeType type);
    // Takes back a node that was unlinked for good (a spent delimiter run, a bracket, text joined
    // to the text before it); make() hands it out again, so pathological text does not grow the
    // tree with nodes nobody sees.
    void recycle(Node* node);
    Node* root = nullptr;
    // The document's reference map (label normalised as the parser does it).
    std::unordered_map<std::string, LinkRef> refmap;
    // The length of the text parsed (0 for a tree built otherwise): renderers size their output
    // by it up front instead of growing it many times.
    std::size_t sourceSize = 0;
    // Nodes made so far (a recycled node counted once).
    std::size_t size() const { return count_; }

private:
    static constexpr std::size_t kChunk = 128;
    std::vector<std::unique_ptr<Node[]>> chunks_;
    Node* chunk_ = nullptr;  // the last chunk
    std::size_t count_ = 0;
    Node* free_ = nullptr;  // recycled nodes, linked through `next`
};

// Visits each container twice (entering, then leaving) and each leaf once (entering), in document
// order; iterative, so deep trees cost no stack.
class Walker {
public:
    explicit Walker(Node* root) : root_(root), current_(root), entering_(true) {}
    struct Event {
        Node* node;
        bool entering;
    };
    // Returns false at the end.
    bool next(Event& event);
    // Continues from `node` (entering or leaving it) on the next call.
    void resumeAt(Node* node, bool entering) {
        current_ = node;
        entering_ = entering;
    }

private:
    Node* root_;
    Node* current_;
    bool entering_;
};

}  // namespace oru::markdown
