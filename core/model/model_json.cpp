/*
 * Converts the model's records between Value trees and model objects, in both directions. Readers
 * descend recursively, from blocks to rows to cells and back to blocks, and from paragraphs to
 * inlines; the document, step and transaction readers build on these. Each reader checks shape as
 * it goes and throws a ModelError at the first bad field, with "model/bad-node" for node records,
 * "model/bad-json" for outer shapes and "model/bad-step" for a replace step's inline list. Writers
 * mirror the readers and emit fields in a fixed order, so a record that has been read and then
 * written keeps the layout the readers accept.
 */
#include "model/model_json.h"

#include "base/utf.h"
#include "model/json.h"
#include "model/model_error.h"

namespace oru::model {
namespace {

// Both helpers are [[noreturn]], so a caller can test a bad shape and raise without a return or
// else branch after it.
[[noreturn]] void bad_node(const std::string& detail) { throw ModelError("model/bad-node", detail); }
[[noreturn]] void bad_json(const std::string& detail) { throw ModelError("model/bad-json", detail); }

std::string json_text(const Value& v) { return write_json(v); }

// Gives the text of a string type, or the JSON text of any other value, so an error detail can
// show a bad type such as 7 as a quoted "7".
std::string type_text(const Value& v) { return v.is_string() ? v.as_string() : json_text(v); }

// An optional string field: absent or null gives nothing; another kind raises.
template <typename Fail>
std::optional<std::string> opt_string(const Value& rec, const char* key, Fail fail) {
    const Value* v = rec.find(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) fail();
    return v->as_string();
}

// A record field that defaults to an empty record when absent.
bool record_or_absent(const Value& rec, const char* key, Value& out) {
    const Value* v = rec.find(key);
    if (!v) {
        out = Value::empty_object();
        return true;
    }
    if (!v->is_object()) return false;
    out = *v;
    return true;
}

// The static empty array lets an absent key still yield a pointer that outlives the call.
// Otherwise out points into rec, so rec must outlive every use of out.
bool list_or_absent(const Value& rec, const char* key, const Value::Array*& out) {
    static const Value::Array none;
    const Value* v = rec.find(key);
    if (!v) {
        out = &none;
        return true;
    }
    if (!v->is_array()) return false;
    out = &v->as_array();
    return true;
}

// An absent or null "list" gives no reference. Anything else must carry a non-empty string listId
// and an integer level of at least 0: {listId:"L1", level:2} gives ListRef{"L1",2}, while level -1
// raises "model/bad-node" naming the paragraph id.
std::optional<ListRef> list_ref(const Value& rec, const std::string& id) {
    const Value* v = rec.find("list");
    if (!v || v->is_null()) return std::nullopt;
    const Value listId = v->get("listId"), level = v->get("level");
    if (!v->is_object() || !listId.is_string() || listId.as_string().empty() || !level.is_integer() || level.as_int() < 0)
        bad_node("paragraph " + id + ": list must be { listId, level }");
    return ListRef{listId.as_string(), level.as_int()};
}

Value list_json(const ListRef& l) { return Value::object({{"listId", Value(l.listId)}, {"level", Value(l.level)}}); }

}  // namespace

// Dispatches on a string "type" by Value equality. A text inline's UTF-8 is stored as UTF-16. An
// image needs a non-empty id and a string asset. An island needs an id, kind and label, and copies
// preview, comment and span exactly as given.
InlinePtr inline_from_json(const Value& v) {
    if (!v.is_object()) bad_node("an inline must be an object");
    const Value type = v.get("type");
    auto n = std::make_shared<Inline>();
    if (type == Value("text")) {
        const Value* text = v.find("text");
        n->type = InlineType::Text;
        // Short-circuit order matters here: marks are only read into n->marks once the text is
        // known to be a string.
        if (!text || !text->is_string() || !record_or_absent(v, "marks", n->marks))
            bad_node("a text needs a string and a marks object");
        n->text = utf8_to_utf16(text->as_string());
    } else if (type == Value("break")) {
        n->type = InlineType::Break;
        const Value* kind = v.find("kind");
        // A missing or null kind becomes "line". Any other non-string kind is kept as its JSON
        // text, so 2 becomes "2".
        n->kind = !kind || kind->is_null() ? "line" : type_text(*kind);
    } else if (type == Value("image")) {
        n->type = InlineType::Image;
        const Value id = v.get("id"), asset = v.get("asset");
        if (!id.is_string() || id.as_string().empty() || !asset.is_string()) bad_node("an image needs an id and an asset");
        n->id = id.as_string();
        n->asset = asset.as_string();
        n->size = v.get("size");
        n->alt = v.get("alt").as_string();
    } else if (type == Value("island")) {
        n->type = InlineType::Island;
        const Value id = v.get("id"), kind = v.get("kind"), label = v.get("label");
        if (!id.is_string() || id.as_string().empty() || !kind.is_string() || !label.is_string())
            bad_node("an island needs an id, a kind and a label");
        n->id = id.as_string();
        n->kind = kind.as_string();
        n->label = label.as_string();
        n->preview = v.get("preview");
        n->comment = v.get("comment");
        n->span = v.get("span");
    } else {
        bad_node("unknown inline type " + quoted(type_text(type)));
    }
    return n;
}

// The id is checked before the type, so a block of unknown type with no id reports the missing id.
// A paragraph's style, list and lang are optional. A table's rows recurse through row_from_json.
BlockPtr block_from_json(const Value& v) {
    const Value id = v.get("id");
    if (!v.is_object() || !id.is_string() || id.as_string().empty()) bad_node("a block needs an id");
    const std::string& bid = id.as_string();
    const Value type = v.get("type");
    auto b = std::make_shared<Block>();
    b->id = bid;
    if (type == Value("paragraph")) {
        b->type = BlockType::Paragraph;
        const Value::Array* inlines = nullptr;
        if (!record_or_absent(v, "props", b->props) || !list_or_absent(v, "inlines", inlines))
            bad_node("paragraph " + bid + ": props and inlines required");
        b->style = opt_string(v, "style", [&] { bad_node("paragraph " + bid + ": style must be a name"); });
        b->list = list_ref(v, bid);
        // Inlines are read in order; the first bad one throws, and the partly built block is
        // dropped.
        for (const auto& in : *inlines) b->inlines.push_back(inline_from_json(in));
        b->lang = opt_string(v, "lang", [&] { bad_node("paragraph " + bid + ": lang must be a language tag"); });
    } else if (type == Value("table")) {
        b->type = BlockType::Table;
        const Value::Array* rows = nullptr;
        if (!record_or_absent(v, "props", b->props) || !list_or_absent(v, "rows", rows))
            bad_node("table " + bid + ": props and rows required");
        // Each row reads its cells, and each cell reads its blocks, so the recursion depth follows
        // the nesting of the JSON.
        for (const auto& r : *rows) b->rows.push_back(row_from_json(r));
    } else if (type == Value("island")) {
        b->type = BlockType::Island;
        const Value kind = v.get("kind"), label = v.get("label");
        if (!kind.is_string() || !label.is_string()) bad_node("island " + bid + ": kind and label required");
        b->kind = kind.as_string();
        b->label = label.as_string();
        b->preview = v.get("preview");
    } else {
        bad_node("unknown block type " + quoted(type_text(type)));
    }
    return b;
}

// All shape checks sit in one condition, so any failure gives the same detail text. props is
// filled as a side effect of that check.
RowPtr row_from_json(const Value& v) {
    auto r = std::make_shared<Row>();
    const Value id = v.get("id");
    const Value::Array* cells = nullptr;
    if (!v.is_object() || !id.is_string() || id.as_string().empty() || !record_or_absent(v, "props", r->props) ||
        !list_or_absent(v, "cells", cells))
        bad_node("a row needs an id, props and cells");
    r->id = id.as_string();
    for (const auto& c : *cells) r->cells.push_back(cell_from_json(c));
    return r;
}

CellPtr cell_from_json(const Value& v) {
    auto c = std::make_shared<Cell>();
    const Value id = v.get("id");
    const Value::Array* blocks = nullptr;
    if (!v.is_object() || !id.is_string() || id.as_string().empty() || !record_or_absent(v, "props", c->props) ||
        !list_or_absent(v, "blocks", blocks))
        bad_node("a cell needs an id, props and blocks");
    c->id = id.as_string();
    // Blocks are gathered into a vector first and then moved into the BlockList in one step.
    std::vector<BlockPtr> list;
    for (const auto& b : *blocks) list.push_back(block_from_json(b));
    c->blocks = BlockList(std::move(list));
    return c;
}

namespace {

// The what text names the path in the error, for example "headers/first must be a list of blocks".
std::vector<BlockPtr> blocks_from_json(const Value& v, const std::string& what) {
    if (!v.is_array()) bad_json(what + " must be a list of blocks");
    std::vector<BlockPtr> out;
    for (const auto& b : v.as_array()) out.push_back(block_from_json(b));
    return out;
}

// A null or absent map gives no entries. Keys keep their object order, and each value must be a
// block list: {"default": []} gives one pair with an empty block vector.
std::vector<std::pair<std::string, std::vector<BlockPtr>>> story_map_from_json(const Value& v, const std::string& field) {
    std::vector<std::pair<std::string, std::vector<BlockPtr>>> out;
    if (v.is_null()) return out;
    if (!v.is_object()) bad_json(field + " must map story keys to block lists");
    for (const auto& [key, blocks] : v.as_object()) out.emplace_back(key, blocks_from_json(blocks, field + "/" + key));
    return out;
}

// Entries are copied as they stand, with no check of their contents; a null field gives an empty
// list.
std::vector<std::pair<std::string, Value>> value_map(const Value& v, const std::string& field) {
    std::vector<std::pair<std::string, Value>> out;
    if (v.is_null()) return out;
    if (!v.is_object()) bad_json(field + " must be a record");
    for (const auto& m : v.as_object()) out.push_back(m);
    return out;
}

// A null value gives a null asset. Each byte must be an integer from 0 to 255: [137, 80] gives two
// bytes, while 256 or -1 raises. The fallback is read recursively with the same key for its
// messages, and the chain ends at the first null fallback.
AssetPtr asset_from_json(const Value& v, const std::string& key) {
    if (v.is_null()) return nullptr;
    auto a = std::make_shared<Asset>();
    const Value bytes = v.get("bytes");
    if (!v.is_object() || !bytes.is_array()) bad_json("asset " + key + " needs bytes as a list of numbers");
    auto data = std::make_shared<Bytes>();
    data->reserve(bytes.size());
    for (const auto& b : bytes.as_array()) {
        if (!b.is_integer() || b.as_int() < 0 || b.as_int() > 255) bad_json("asset " + key + " needs bytes from 0 to 255");
        data->push_back(static_cast<std::uint8_t>(b.as_int()));
    }
    a->bytes = std::move(data);
    a->type = v.get("type").as_string();
    a->fallback = asset_from_json(v.get("fallback"), key);
    return a;
}

// The id must be a string, and it may be empty. start must be null or a string. A null props
// becomes an empty record.
SectionPtr section_from_json(const Value& v) {
    const Value id = v.get("id"), start = v.get("start");
    if (!v.is_object() || !id.is_string() || !(start.is_null() || start.is_string()))
        bad_json("a section is { id, start, props }");
    auto s = std::make_shared<Section>();
    s->id = id.as_string();
    if (start.is_string()) s->start = start.as_string();
    const Value props = v.get("props");
    s->props = props.is_null() ? Value::empty_object() : props;
    return s;
}

}  // namespace

// Accepts both the create_document() options and a written document record. If "stories" is an
// object, the story fields are read from it, otherwise from the top level. body is set only when
// present, and a non-string lang is ignored without error.
DocumentOptions document_options_from_json(const Value& v) {
    if (!v.is_object()) bad_json("a document description must be a record");
    DocumentOptions o;
    const Value format = v.get("format");
    if (format.is_string()) o.format = format.as_string();
    else if (!format.is_null()) bad_json("format must be a string");
    const Value stories = v.get("stories");
    const Value& from = stories.is_object() ? stories : v;
    if (const Value* body = from.find("body")) o.body = blocks_from_json(*body, "body");
    o.headers = story_map_from_json(from.get("headers"), "headers");
    o.footers = story_map_from_json(from.get("footers"), "footers");
    o.notes = story_map_from_json(from.get("notes"), "notes");
    o.boxes = story_map_from_json(from.get("boxes"), "boxes");
    // An absent or null "sections" leaves o.sections disengaged, while a present list engages it
    // even when empty, so "not given" stays distinct from "no sections".
    if (const Value* sections = v.find("sections"); sections && !sections->is_null()) {
        if (!sections->is_array()) bad_json("sections must be a list");
        o.sections.emplace();
        for (const auto& s : sections->as_array()) o.sections->push_back(section_from_json(s));
    }
    o.styles = value_map(v.get("styles"), "styles");
    o.lists = value_map(v.get("lists"), "lists");
    // Each asset value goes through asset_from_json, so a null value gives an entry with a null
    // asset.
    for (const auto& [key, asset] : value_map(v.get("assets"), "assets"))
        o.assets.emplace_back(key, asset_from_json(asset, key));
    const Value lang = v.get("lang");
    if (lang.is_string()) o.lang = lang.as_string();
    return o;
}

// All shape errors are raised while reading the options, before create_document is called.
DocPtr document_from_json(const Value& v) { return create_document(document_options_from_json(v)); }

// The offset only has to be an integer; its sign and range are not checked here.
Position position_from_json(const Value& v) {
    const Value block = v.get("block"), offset = v.get("offset");
    if (!v.is_object() || !block.is_string() || !offset.is_integer()) bad_json("a position is { block, offset }");
    return {block.as_string(), offset.as_int()};
}

Selection selection_from_json(const Value& v) {
    if (!v.is_object()) bad_json("a selection is { anchor, head }");
    return {position_from_json(v.get("anchor")), position_from_json(v.get("head"))};
}

namespace {

// The detail uses the step's own type, for example "replace needs a whole number from".
std::int64_t whole(const Value& step, const char* field) {
    const Value v = step.get(field);
    if (!v.is_integer()) bad_json(step.get("type").as_string() + " needs a whole number " + field);
    return v.as_int();
}

// Unlike whole, it makes no type check of its own.
std::string text_field(const Value& step, const char* field) { return step.get(field).as_string(); }

// A null list gives an empty vector, and any non-string element raises.
std::vector<std::string> strings(const Value& v, const std::string& what) {
    if (v.is_null()) return {};
    if (!v.is_array()) bad_json(what + " must be a list of names");
    std::vector<std::string> out;
    for (const auto& s : v.as_array()) {
        if (!s.is_string()) bad_json(what + " must be a list of names");
        out.push_back(s.as_string());
    }
    return out;
}

// Raises "model/bad-step" rather than "model/bad-json", since this list is only read for replace
// steps.
Inlines inlines_from_json(const Value& v) {
    if (!v.is_array()) throw ModelError("model/bad-step", "replace needs an inline list");
    Inlines out;
    for (const auto& in : v.as_array()) out.push_back(inline_from_json(in));
    return out;
}

}  // namespace

// Each known type rebuilds s through its step constructor. An unknown type returns a Step with
// only its type set. C++ leaves the order of argument evaluation open, so when several fields are
// bad, which error is raised first is not fixed.
Step step_from_json(const Value& v) {
    if (!v.is_object()) bad_json("a step must be a record");
    Step s;
    s.type = type_text(v.get("type"));
    const std::string& t = s.type;
    if (t == "replace") {
        s = replace_step(text_field(v, "block"), whole(v, "from"), whole(v, "to"), inlines_from_json(v.get("inlines")));
    } else if (t == "mark") {
        s = mark_step(text_field(v, "block"), whole(v, "from"), whole(v, "to"), v.get("add"),
                      strings(v.get("remove"), "remove"));
    } else if (t == "setBlock") {
        s = set_block_step(text_field(v, "block"), v.get("attrs"));
    } else if (t == "split") {
        std::optional<SplitAttrs> attrs;
        const Value a = v.get("attrs");
        // Split attributes are read only when attrs is an object; any other value leaves them
        // absent. The new paragraph's id is used in the error details.
        if (a.is_object()) {
            attrs.emplace();
            std::string id = text_field(v, "id");
            attrs->style = opt_string(a, "style", [&] { bad_node("paragraph " + id + ": style must be a name"); });
            const Value props = a.get("props");
            // A null props becomes an empty record, matching how block_from_json treats an absent
            // props.
            attrs->props = props.is_null() ? Value::empty_object() : props;
            attrs->list = list_ref(a, id);
            attrs->lang = opt_string(a, "lang", [&] { bad_node("paragraph " + id + ": lang must be a language tag"); });
        }
        s = split_step(text_field(v, "block"), whole(v, "offset"), text_field(v, "id"), attrs);
    } else if (t == "join") {
        s = join_step(text_field(v, "a"), text_field(v, "b"));
    } else if (t == "insertBlocks") {
        const Value c = v.get("container");
        Container container;
        // When both keys are strings, cell takes precedence over story.
        if (c.get("cell").is_string()) container = Container::cell(c.get("cell").as_string());
        else if (c.get("story").is_string()) container = Container::story(c.get("story").as_string());
        else bad_json("a container is { story } or { cell }");
        s = insert_blocks_step(container, whole(v, "index"), blocks_from_json(v.get("blocks"), "blocks"));
    } else if (t == "removeBlocks") {
        s = remove_blocks_step(strings(v.get("ids"), "ids"));
    } else if (t == "table") {
        TableStepArgs args;
        std::string op = text_field(v, "op");
        const Value a = v.get("args");
        if (!a.is_null() && !a.is_object()) bad_json("table args must be a record");
        Value::Object plain;
        // Only a row object, a cells array or a rows array is lifted into parsed records; every
        // other key, including a row that is not an object, stays in plain. For example, {"row":
        // {...}, "at": 2} gives row_record and plain {"at": 2}.
        for (const auto& [key, value] : a.as_object()) {
            if (key == "row" && value.is_object()) args.row_record = row_from_json(value);
            else if (key == "cells" && value.is_array())
                for (const auto& c : value.as_array()) args.cells.push_back(cell_from_json(c));
            else if (key == "rows" && value.is_array())
                for (const auto& r : value.as_array()) args.row_records.push_back(row_from_json(r));
            else plain.emplace_back(key, value);
        }
        args.plain = Value::object(std::move(plain));
        s = table_step(text_field(v, "table"), op, std::move(args));
    } else if (t == "setSection") {
        s = set_section_step(text_field(v, "section"), v.get("attrs"));
    } else if (t == "defineList") {
        s = define_list_step(text_field(v, "list"), v.get("def"));
    } else if (t == "defineStory") {
        const Value blocks = v.get("blocks");
        // A null blocks field becomes nullopt, which stays distinct from an empty block list.
        s = define_story_step(text_field(v, "story"),
                              blocks.is_null() ? std::nullopt
                                               : std::optional<std::vector<BlockPtr>>(blocks_from_json(blocks, "blocks")));
    } else if (t == "defineAsset") {
        std::string key = text_field(v, "asset");
        const Value value = v.get("value");
        AssetPtr asset;
        // A null value defines a null asset. A value without a bytes array still yields an asset
        // carrying only its type, so the step can reject it with its own message.
        if (!value.is_null()) {
            if (value.get("bytes").is_array()) {
                asset = asset_from_json(value, key);
            } else {
                auto bare = std::make_shared<Asset>();  // no bytes: the step refuses it with its own text
                bare->type = value.get("type").as_string();
                asset = std::move(bare);
            }
        }
        s = define_asset_step(key, asset);
    } else if (t == "defineStyle") {
        s = define_style_step(text_field(v, "style"), v.get("entry"));
    }
    return s;
}

// steps must be a list. origin is taken only when it is a string, and each selection only when it
// is not null. Every other key is kept in extra in its original order, and extra is left unset
// when there are none.
Transaction transaction_from_json(const Value& v) {
    if (!v.is_object()) bad_json("a transaction must be a record");
    Transaction tr;
    const Value steps = v.get("steps");
    if (!steps.is_array()) bad_json("a transaction needs a list of steps");
    for (const auto& s : steps.as_array()) tr.steps.push_back(step_from_json(s));
    if (v.get("origin").is_string()) tr.origin = v.get("origin").as_string();
    tr.time = v.get("time").as_number();
    if (!v.get("selectionBefore").is_null()) tr.selectionBefore = selection_from_json(v.get("selectionBefore"));
    if (!v.get("selectionAfter").is_null()) tr.selectionAfter = selection_from_json(v.get("selectionAfter"));
    Value::Object extra;
    for (const auto& [key, value] : v.as_object())
        if (key != "steps" && key != "origin" && key != "time" && key != "selectionBefore" && key != "selectionAfter")
            extra.emplace_back(key, value);
    if (!extra.empty()) tr.extra = Value::object(std::move(extra));
    return tr;
}

// ---- writing ----

Value inline_to_json(const Inline& in) {
    // Writes type first and then the fields for that kind. Null marks are written as {}, and an
    // island's preview, comment and span are left out when null.
    Value::Object o;
    o.emplace_back("type", Value(type_name(in.type)));
    switch (in.type) {
    case InlineType::Text:
        o.emplace_back("text", Value(utf16_to_utf8(in.text)));
        o.emplace_back("marks", in.marks.is_null() ? Value::empty_object() : in.marks);
        break;
    case InlineType::Break: o.emplace_back("kind", Value(in.kind)); break;
    case InlineType::Image:
        o.emplace_back("id", Value(in.id));
        o.emplace_back("asset", Value(in.asset));
        o.emplace_back("size", in.size);
        o.emplace_back("alt", Value(in.alt));
        break;
    case InlineType::Island:
        o.emplace_back("id", Value(in.id));
        o.emplace_back("kind", Value(in.kind));
        o.emplace_back("label", Value(in.label));
        if (!in.preview.is_null()) o.emplace_back("preview", in.preview);
        if (!in.comment.is_null()) o.emplace_back("comment", in.comment);
        if (!in.span.is_null()) o.emplace_back("span", in.span);
        break;
    }
    return Value::object(std::move(o));
}

// id and type always come first. A paragraph writes style, list and lang only when they are set,
// but always writes props and inlines.
Value block_to_json(const Block& b) {
    Value::Object o;
    o.emplace_back("id", Value(b.id));
    o.emplace_back("type", Value(type_name(b.type)));
    switch (b.type) {
    case BlockType::Paragraph: {
        if (b.style) o.emplace_back("style", Value(*b.style));
        o.emplace_back("props", b.props);
        if (b.list) o.emplace_back("list", list_json(*b.list));
        Value::Array inlines;
        for (const auto& in : b.inlines) inlines.push_back(inline_to_json(*in));
        o.emplace_back("inlines", Value::array(std::move(inlines)));
        if (b.lang) o.emplace_back("lang", Value(*b.lang));
        break;
    }
    case BlockType::Table: {
        o.emplace_back("props", b.props);
        Value::Array rows;
        for (const auto& r : b.rows) rows.push_back(row_to_json(*r));
        o.emplace_back("rows", Value::array(std::move(rows)));
        break;
    }
    case BlockType::Island:
        o.emplace_back("kind", Value(b.kind));
        o.emplace_back("label", Value(b.label));
        if (!b.preview.is_null()) o.emplace_back("preview", b.preview);
        break;
    }
    return Value::object(std::move(o));
}

// Writes id, props and cells, the three fields row_from_json requires.
Value row_to_json(const Row& r) {
    Value::Array cells;
    for (const auto& c : r.cells) cells.push_back(cell_to_json(*c));
    return Value::object({{"id", Value(r.id)}, {"props", r.props}, {"cells", Value::array(std::move(cells))}});
}

Value cell_to_json(const Cell& c) {
    Value::Array blocks;
    for (const auto& b : c.blocks) blocks.push_back(block_to_json(*b));
    return Value::object({{"id", Value(c.id)}, {"props", c.props}, {"blocks", Value::array(std::move(blocks))}});
}

namespace {

// Two overloads cover a BlockList (from stories and cells) and a plain vector (from steps).
Value blocks_json(const BlockList& blocks) {
    Value::Array out;
    for (const auto& b : blocks) out.push_back(block_to_json(*b));
    return Value::array(std::move(out));
}

Value blocks_json(const std::vector<BlockPtr>& blocks) {
    Value::Array out;
    for (const auto& b : blocks) out.push_back(block_to_json(*b));
    return Value::array(std::move(out));
}

Value story_map_json(const StoryMap& m) {
    Value::Object o;
    for (const auto& [key, blocks] : m) o.emplace_back(key, blocks_json(blocks));
    return Value::object(std::move(o));
}

// A null asset is written as null, and missing bytes as an empty list. For example, byte 200 is
// written as the number 200. The fallback is written recursively and left out when absent.
Value asset_json(const AssetPtr& a) {
    if (!a) return Value();
    Value::Array bytes;
    if (a->bytes)
        for (auto b : *a->bytes) bytes.push_back(Value(static_cast<int>(b)));
    Value::Object o{{"bytes", Value::array(std::move(bytes))}, {"type", Value(a->type)}};
    if (a->fallback) o.emplace_back("fallback", asset_json(a->fallback));
    return Value::object(std::move(o));
}

Value section_json(const Section& s) {
    // An unset start is written as null, which section_from_json accepts.
    return Value::object({{"id", Value(s.id)}, {"start", s.start ? Value(*s.start) : Value()}, {"props", s.props}});
}

Value values_json(const OrderedMap<Value>& m) {
    Value::Object o;
    for (const auto& e : m) o.push_back(e);
    return Value::object(std::move(o));
}

}  // namespace

// Stories are nested under "stories", the shape document_options_from_json also reads. sections is
// always a list, lang is null when unset, and source is always null.
Value document_to_json(const Document& doc) {
    Value::Object stories{{"body", blocks_json(doc.stories.body)},
                          {"headers", story_map_json(doc.stories.headers)},
                          {"footers", story_map_json(doc.stories.footers)},
                          {"notes", story_map_json(doc.stories.notes)},
                          {"boxes", story_map_json(doc.stories.boxes)}};
    Value::Array sections;
    for (const auto& s : doc.sections) sections.push_back(section_json(*s));
    Value::Object assets;
    for (const auto& [key, a] : doc.assets) assets.emplace_back(key, asset_json(a));
    return Value::object({{"format", Value(doc.format)},
                          {"stories", Value::object(std::move(stories))},
                          {"sections", Value::array(std::move(sections))},
                          {"styles", values_json(doc.styles)},
                          {"lists", values_json(doc.lists)},
                          {"assets", Value::object(std::move(assets))},
                          {"lang", doc.lang ? Value(*doc.lang) : Value()},
                          {"source", Value()}});
}

Value position_to_json(const Position& p) {
    return Value::object({{"block", Value(p.block)}, {"offset", Value(p.offset)}});
}

Value selection_to_json(const Selection& s) {
    return Value::object({{"anchor", position_to_json(s.anchor)}, {"head", position_to_json(s.head)}});
}

// The fields follow type in a fixed order for each step type; an unknown type writes only {type}.
Value step_to_json(const Step& s) {
    Value::Object o{{"type", Value(s.type)}};
    const std::string& t = s.type;
    auto inlines = [](const Inlines& list) {
        Value::Array out;
        for (const auto& in : list) out.push_back(inline_to_json(*in));
        return Value::array(std::move(out));
    };
    auto names = [](const std::vector<std::string>& list) {
        Value::Array out;
        for (const auto& n : list) out.push_back(Value(n));
        return Value::array(std::move(out));
    };
    if (t == "replace") {
        o.insert(o.end(), {{"block", Value(s.block)}, {"from", Value(s.from)}, {"to", Value(s.to)}, {"inlines", inlines(s.inlines)}});
    } else if (t == "mark") {
        // A null add is written as {}, and remove is always a list.
        o.insert(o.end(), {{"block", Value(s.block)}, {"from", Value(s.from)}, {"to", Value(s.to)},
                           {"add", s.add.is_null() ? Value::empty_object() : s.add}, {"remove", names(s.remove)}});
    } else if (t == "setBlock") {
        o.insert(o.end(), {{"block", Value(s.block)}, {"attrs", s.attrs}});
    } else if (t == "split") {
        o.insert(o.end(), {{"block", Value(s.block)}, {"offset", Value(s.offset)}, {"id", Value(s.id)}});
        // attrs is written only when split attributes are present; props is always included in it,
        // and style, list and lang only when set.
        if (s.split_attrs) {
            Value::Object a;
            if (s.split_attrs->style) a.emplace_back("style", Value(*s.split_attrs->style));
            a.emplace_back("props", s.split_attrs->props);
            if (s.split_attrs->list) a.emplace_back("list", list_json(*s.split_attrs->list));
            if (s.split_attrs->lang) a.emplace_back("lang", Value(*s.split_attrs->lang));
            o.emplace_back("attrs", Value::object(std::move(a)));
        }
    } else if (t == "join") {
        o.insert(o.end(), {{"a", Value(s.a)}, {"b", Value(s.b)}});
    } else if (t == "insertBlocks") {
        // The container key is "cell" or "story" depending on its kind, matching the order the
        // reader checks them in.
        Value container = Value::object(
            {{s.container.kind == Container::Kind::Cell ? "cell" : "story", Value(s.container.key)}});
        o.insert(o.end(), {{"container", container}, {"index", Value(s.index)}, {"blocks", blocks_json(s.blocks)}});
    } else if (t == "removeBlocks") {
        o.emplace_back("ids", names(s.ids));
    } else if (t == "table") {
        // Starts from plain, then adds back row, cells and rows, undoing the split made by
        // step_from_json.
        Value args = s.args.plain.is_null() ? Value::empty_object() : s.args.plain;
        if (s.args.row_record) args = args.with("row", row_to_json(*s.args.row_record));
        if (!s.args.cells.empty()) {
            Value::Array cells;
            for (const auto& c : s.args.cells) cells.push_back(cell_to_json(*c));
            args = args.with("cells", Value::array(std::move(cells)));
        }
        if (!s.args.row_records.empty()) {
            Value::Array rows;
            for (const auto& r : s.args.row_records) rows.push_back(row_to_json(*r));
            args = args.with("rows", Value::array(std::move(rows)));
        }
        o.insert(o.end(), {{"table", Value(s.table)}, {"op", Value(s.op)}, {"args", args}});
    } else if (t == "setSection") {
        o.insert(o.end(), {{"section", Value(s.section)}, {"attrs", s.attrs}});
    } else if (t == "defineList") {
        o.insert(o.end(), {{"list", Value(s.list)}, {"def", s.def}});
    } else if (t == "defineStory") {
        // no_blocks writes null, which the reader turns back into nullopt.
        o.insert(o.end(), {{"story", Value(s.story)}, {"blocks", s.no_blocks ? Value() : blocks_json(s.blocks)}});
    } else if (t == "defineAsset") {
        o.insert(o.end(), {{"asset", Value(s.asset)}, {"value", asset_json(s.value)}});
    } else if (t == "defineStyle") {
        o.insert(o.end(), {{"style", Value(s.style)}, {"entry", s.entry}});
    }
    return Value::object(std::move(o));
}

// origin and time are always written, and the selections are null when absent. Extra keys follow
// after the five known fields.
Value transaction_to_json(const Transaction& tr) {
    Value::Array steps;
    for (const auto& s : tr.steps) steps.push_back(step_to_json(s));
    Value::Object o{{"steps", Value::array(std::move(steps))},
                    {"origin", Value(tr.origin)},
                    {"time", Value(tr.time)},
                    {"selectionBefore", tr.selectionBefore ? selection_to_json(*tr.selectionBefore) : Value()},
                    {"selectionAfter", tr.selectionAfter ? selection_to_json(*tr.selectionAfter) : Value()}};
    for (const auto& m : tr.extra.as_object()) o.push_back(m);
    return Value::object(std::move(o));
}

}  // namespace oru::model
