/*
 * Implements the tree's helpers: type names, the container test, sibling and child links, the node
 * arena and the iterative walk. Each link operation unlinks the moved node first, so a node is
 * never in two places and the parent's first and last child stay correct. Tree::make reuses a
 * recycled node first, chained through next, and otherwise takes the next slot of the current
 * fixed-size chunk. Walker::next needs no stack, stepping by first child, next sibling and parent
 * alone.
 */
#include "markdown/node.h"

namespace oru::markdown {

const char* typeName(NodeType type) {
    static const char* const names[] = {
        "document", "block_quote", "list", "item", "paragraph", "heading", "thematic_break",
        "code_block", "html_block", "table", "table_row", "table_cell", "text", "softbreak",
        "linebreak", "code", "emph", "strong", "link", "image", "html_inline", "strikethrough",
        "math_inline", "math_block", "footnote_ref", "footnote_def", "admonition", "highlight",
        "subscript", "superscript"};
    // The names follow the enum order one for one, so a new enum value needs its name at the same
    // place here.
    return names[static_cast<int>(type)];
}

bool isContainer(NodeType type) {
    switch (type) {
    // Paragraphs, headings and table cells count as containers because their inline children are
    // walked; text, code and breaks are leaves.
    case NodeType::document: case NodeType::block_quote: case NodeType::list: case NodeType::item:
    case NodeType::table: case NodeType::table_row: case NodeType::admonition:
    case NodeType::footnote_def: case NodeType::paragraph: case NodeType::heading:
    case NodeType::emph: case NodeType::strong: case NodeType::link: case NodeType::image:
    case NodeType::strikethrough: case NodeType::table_cell: case NodeType::highlight:
    case NodeType::subscript: case NodeType::superscript:
        return true;
    default:
        return false;
    }
}

// One shared empty record serves every node without details, so the const reader never allocates.
const NodeDetails& Node::details() const {
    static const NodeDetails empty;
    return details_ ? *details_ : empty;
}

void Node::appendChild(Node* child) {
    // Unlinking first lets a child move from anywhere, even from this same parent, without stale
    // sibling links.
    child->unlink();
    child->parent = this;
    if (lastChild) {
        lastChild->next = child;
        child->prev = lastChild;
        lastChild = child;
    } else {
        firstChild = lastChild = child;
    }
}

void Node::prependChild(Node* child) {
    child->unlink();
    child->parent = this;
    if (firstChild) {
        firstChild->prev = child;
        child->next = firstChild;
        firstChild = child;
    } else {
        firstChild = lastChild = child;
    }
}

void Node::insertAfter(Node* sibling) {
    sibling->unlink();
    sibling->next = next;
    if (next) next->prev = sibling;
    sibling->prev = this;
    next = sibling;
    sibling->parent = parent;
    // The new sibling becomes the parent's last child only when nothing follows it.
    if (parent && !sibling->next) parent->lastChild = sibling;
}

void Node::insertBefore(Node* sibling) {
    sibling->unlink();
    sibling->prev = prev;
    if (prev) prev->next = sibling;
    sibling->next = this;
    prev = sibling;
    sibling->parent = parent;
    if (parent && !sibling->prev) parent->firstChild = sibling;
}

void Node::unlink() {
    // Without a previous sibling the node was its parent's first child, so the parent's head moves
    // on; the tail is handled the same way below.
    if (prev) prev->next = next;
    else if (parent) parent->firstChild = next;
    if (next) next->prev = prev;
    else if (parent) parent->lastChild = prev;
    parent = prev = next = nullptr;
}

Tree::Tree() { root = make(NodeType::document); }

Node* Tree::make(NodeType type) {
    // recycle reset this node to a default one, so only its chain link and type need setting.
    if (free_) {
        Node* n = free_;
        free_ = n->next;
        n->next = nullptr;
        n->type = type;
        return n;
    }
    // A count that is a multiple of kChunk means the last chunk is full or none exists: with 128
    // per chunk, the 129th node opens a second chunk at slot 0.
    if (count_ % kChunk == 0) {
        chunks_.emplace_back(new Node[kChunk]);
        chunk_ = chunks_.back().get();
    }
    Node* n = chunk_ + count_ % kChunk;
    n->type = type;
    ++count_;
    return n;
}

void Tree::recycle(Node* node) {
    node->unlink();
    *node = Node();
    node->next = free_;
    free_ = node;
}

bool Walker::next(Event& event) {
    Node* cur = current_;
    if (!cur) return false;
    bool entering = entering_;
    // An empty container is not moved past: it is left on the next call.
    if (entering && isContainer(cur->type)) {
        if (cur->firstChild) {
            current_ = cur->firstChild;
            entering_ = true;
        } else {
            entering_ = false;  // leave it next
        }
    } else if (cur == root_) {
        current_ = nullptr;
    } else if (!cur->next) {
        // After the last child, go up and leave the parent; otherwise the next sibling is entered.
        current_ = cur->parent;
        entering_ = false;
    } else {
        current_ = cur->next;
        entering_ = true;
    }
    event = {cur, entering};
    return true;
}

}  // namespace oru::markdown
