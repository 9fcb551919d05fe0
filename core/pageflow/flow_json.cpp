/*
 * Converts between the JSON the page sends and the flow's C++ records: flow_request_from_json
 * reads the geometries and per-block lists into a FlowRequest, and flow_result_to_json and
 * geometry_to_json write results back. Every reader goes through the small helpers here, which
 * throw Error "pageflow/bad-input" on the first value of the wrong shape and name it by its path,
 * such as notes[3].at. An absent field and a null field both take the default, so the writers
 * leave out fields that hold their default (balance unset, section -1, empty lists), and
 * geometry_of reads such output back to the same values.
 */
#include "pageflow/flow_json.h"

#include <string>

#include "base/error.h"

namespace oru::pageflow {
namespace {

using json::Value;

// Being [[noreturn]] lets callers use bad() inside a condition with no return after it; every
// message gets the "pageflow: " prefix.
[[noreturn]] void bad(const std::string& what) { throw Error("pageflow/bad-input", "pageflow: " + what); }

double number(const Value& v, const std::string& name) {
    if (!v.is_number()) bad(name + " must be a number");
    return v.as_number();
}

double number_or(const Value& obj, const char* key, double fallback) {
    const Value* v = obj.find(key);
    // Null counts as absent, so a field sent as null keeps the fallback; any other non-number
    // throws.
    return v && !v->is_null() ? number(*v, key) : fallback;
}

bool boolean_or(const Value& obj, const char* key, bool fallback) {
    const Value* v = obj.find(key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_bool()) bad(std::string(key) + " must be true or false");
    return v->as_bool();
}

// A per-block list: absent or null for none, else one entry per block.
const Value::Array* per_block(const Value& obj, const char* key, std::size_t n) {
    const Value* v = obj.find(key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_array()) bad(std::string(key) + " must be a list");
    // The list must match the block count exactly, even though FlowInput accepts shorter lists;
    // for example, gaps with 3 entries for 4 heights throws "gaps has 3 entries for 4 blocks".
    if (v->size() != n)
        bad(std::string(key) + " has " + std::to_string(v->size()) + " entries for " + std::to_string(n) + " blocks");
    return &v->as_array();
}

std::vector<double> numbers(const Value& v, const std::string& name) {
    std::vector<double> out;
    // A null entry reads as an empty list, which is how one block inside splits, forced or lifts
    // can say it has no offsets.
    if (v.is_null()) return out;
    if (!v.is_array()) bad(name + " must be a list of numbers");
    for (const Value& x : v.as_array()) out.push_back(number(x, name));
    return out;
}

std::vector<double> block_numbers(const Value& obj, const char* key, std::size_t n) {
    const Value::Array* list = per_block(obj, key, n);
    std::vector<double> out;
    if (list)
        for (std::size_t i = 0; i < n; ++i) out.push_back(number((*list)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
}

std::vector<bool> block_flags(const Value& obj, const char* key, std::size_t n) {
    const Value::Array* list = per_block(obj, key, n);
    std::vector<bool> out;
    if (list)
        for (const Value& x : *list) {
            if (!x.is_bool() && !x.is_null()) bad(std::string(key) + " must hold true or false per block");
            out.push_back(x.as_bool());
        }
    return out;
}

std::vector<std::vector<double>> block_offsets(const Value& obj, const char* key, std::size_t n) {
    const Value::Array* list = per_block(obj, key, n);
    std::vector<std::vector<double>> out;
    if (list)
        for (std::size_t i = 0; i < n; ++i) out.push_back(numbers((*list)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
}

std::string id_of(const Value& note, const std::string& name) {
    // An id that is absent or not a string, a number included, throws.
    const Value id = note.get("id");
    if (!id.is_string()) bad(name + " needs an id");
    return id.as_string();
}

std::vector<std::vector<NoteRef>> block_notes(const Value& obj, std::size_t n) {
    const Value::Array* list = per_block(obj, "notes", n);
    std::vector<std::vector<NoteRef>> out;
    if (!list) return out;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = "notes[" + std::to_string(i) + "]";
        const Value& refs = (*list)[i];
        // A block's entry may be null for no notes, or a list in which each reference needs id, at
        // and h, none of them defaulted.
        if (!refs.is_null() && !refs.is_array()) bad(name + " must be a list of { id, at, h }");
        std::vector<NoteRef> notes;
        if (refs.is_array())
            for (const Value& r : refs.as_array())
                notes.push_back({id_of(r, name), number(r.get("at"), name + ".at"), number(r.get("h"), name + ".h")});
        // One vector is pushed for every block, empty for a null entry, so the result has n
        // entries aligned with the block indices.
        out.push_back(std::move(notes));
    }
    return out;
}

// with_follow is true only at the top level; the nested call passes false, so a follow geometry
// cannot carry a follow of its own.
PageGeometry geometry_of(const Value& v, const std::string& name, bool with_follow) {
    if (!v.is_object()) bad(name + " must be a page geometry");
    PageGeometry g;
    // The six size and margin fields are required; header and footer alone default to 0.
    g.width = number(v.get("width"), name + ".width");
    g.height = number(v.get("height"), name + ".height");
    g.top = number(v.get("top"), name + ".top");
    g.right = number(v.get("right"), name + ".right");
    g.bottom = number(v.get("bottom"), name + ".bottom");
    g.left = number(v.get("left"), name + ".left");
    g.header = number_or(v, "header", 0);
    g.footer = number_or(v, "footer", 0);
    const Value columns = v.get("columns");
    if (!columns.is_null()) {
        if (!columns.is_array()) bad(name + ".columns must be a list of { x, width }");
        // Each column needs both x and width; an empty list leaves the geometry with a single
        // column.
        for (const Value& c : columns.as_array())
            g.columns.push_back({number(c.get("x"), name + ".columns.x"), number(c.get("width"), name + ".columns.width")});
    }
    const Value type = v.get("type");
    if (!type.is_null()) {
        // A type that is not a string becomes nullopt, so it fails the same check as an unknown
        // name.
        auto start = type.is_string() ? start_from_name(type.as_string()) : std::nullopt;
        if (!start) bad(name + ".type must be nextPage, continuous, nextColumn, oddPage or evenPage");
        g.type = *start;
    }
    g.sided = boolean_or(v, "sided", false);
    const Value balance = v.get("balance");
    // Assigning only when the field is present leaves the optional unset otherwise, which keeps
    // the section-change default instead of forcing false.
    if (!balance.is_null()) g.balance = boolean_or(v, "balance", false);
    const Value section = v.get("section");
    if (!section.is_null()) {
        // The section must be an integer from 0 to one billion; when absent, it stays -1, meaning
        // the entry's own index.
        if (!section.is_integer() || section.as_int() < 0 || section.as_int() > 1'000'000'000)
            bad(name + ".section must be a section index");
        g.section = static_cast<int>(section.as_int());
    }
    const Value follow = v.get("follow");
    if (!follow.is_null()) {
        // A follow geometry's own follow means nothing: its pages are all later pages already.
        if (!with_follow) bad(name + " cannot have a follow geometry of its own");
        g.follow = std::make_shared<const PageGeometry>(geometry_of(follow, name + ".follow", false));
    }
    return g;
}

// Writes the shape geometry_of reads: type and sided always, and columns, balance, section and
// follow only when they differ from what an absent field would give.
Value geometry_value(const PageGeometry& g) {
    Value::Object o{{"width", Value(g.width)}, {"height", Value(g.height)}, {"top", Value(g.top)},
                    {"right", Value(g.right)}, {"bottom", Value(g.bottom)}, {"left", Value(g.left)},
                    {"header", Value(g.header)}, {"footer", Value(g.footer)}};
    if (!g.columns.empty()) {
        Value::Array cols;
        for (const Column& c : g.columns) cols.push_back(Value::object({{"x", Value(c.x)}, {"width", Value(c.width)}}));
        o.emplace_back("columns", Value::array(std::move(cols)));
    }
    o.emplace_back("type", Value(std::string(start_name(g.type))));
    o.emplace_back("sided", Value(g.sided));
    if (g.balance) o.emplace_back("balance", Value(*g.balance));
    if (g.section >= 0) o.emplace_back("section", Value(g.section));
    if (g.follow) o.emplace_back("follow", geometry_value(*g.follow));
    return Value::object(std::move(o));
}

// The -1 of a page with no blocks is written as null.
Value index_or_null(int i) { return i >= 0 ? Value(i) : Value(); }

Value strings(const std::vector<std::string>& v) {
    Value::Array out;
    for (const auto& s : v) out.push_back(Value(s));
    return Value::array(std::move(out));
}

Value ints(const std::vector<int>& v) {
    Value::Array out;
    for (int x : v) out.push_back(Value(x));
    return Value::array(std::move(out));
}

// Only index, section, first and last are always written; the other fields appear only when set or
// non-empty, so a reader must take their absence as false or empty.
Value page_value(const Page& p) {
    Value::Object o{{"index", Value(p.index)}, {"section", Value(p.section)}, {"first", index_or_null(p.first)},
                    {"last", index_or_null(p.last)}};
    if (p.follow) o.emplace_back("follow", Value(true));
    if (!p.notes.empty()) o.emplace_back("notes", strings(p.notes));
    if (!p.endnotes.empty()) {
        Value::Array notes;
        for (const auto& e : p.endnotes) notes.push_back(Value::object({{"id", Value(e.id)}, {"top", Value(e.top)}}));
        o.emplace_back("endnotes", Value::array(std::move(notes)));
    }
    if (p.end_first) o.emplace_back("endFirst", Value(true));
    if (!p.overflow.empty()) o.emplace_back("overflow", ints(p.overflow));
    if (!p.hang.empty()) o.emplace_back("hang", ints(p.hang));
    return Value::object(std::move(o));
}

}  // namespace

PageGeometry geometry_from_json(const Value& v) { return geometry_of(v, "geometry", true); }

Value geometry_to_json(const PageGeometry& g) { return geometry_value(g); }

FlowRequest flow_request_from_json(const Value& v) {
    if (!v.is_object()) bad("a flow request must be an object");
    FlowRequest req;
    const Value geometries = v.get("geometries");
    // geometries is required and is read in order, so a block's sections value indexes this list.
    if (!geometries.is_array()) bad("geometries must be a list of page geometries");
    for (std::size_t e = 0; e < geometries.size(); ++e)
        req.geometries.push_back(geometry_of(geometries.as_array()[e], "geometries[" + std::to_string(e) + "]", true));
    const Value heights = v.get("heights");
    // This check is needed because numbers() would take null as an empty list; heights fixes n,
    // the length that every per-block list must match.
    if (!heights.is_array()) bad("heights must be a list of numbers");
    FlowInput& in = req.input;
    in.heights = numbers(heights, "heights");
    const std::size_t n = in.heights.size();
    in.gaps = block_numbers(v, "gaps", n);
    for (double s : block_numbers(v, "sections", n)) {
        // Rejects fractions and out-of-range values: for example, 2.5 casts to 2, which differs
        // from 2.5, so it throws.
        if (s != static_cast<double>(static_cast<long long>(s)) || s < 0 || s > 1e9) bad("sections must hold geometry indices");
        in.sections.push_back(static_cast<int>(s));
    }
    in.breaks = block_flags(v, "breaks", n);
    in.column_breaks = block_flags(v, "columnBreaks", n);
    in.keeps = block_flags(v, "keeps", n);
    in.splits = block_offsets(v, "splits", n);
    in.forced = block_offsets(v, "forced", n);
    in.leading = block_flags(v, "leading", n);
    in.hangs = block_flags(v, "hangs", n);
    in.repeats = block_numbers(v, "repeats", n);
    in.lifts = block_offsets(v, "lifts", n);
    in.notes = block_notes(v, n);
    // Passing the current field as the fallback keeps FlowInput's defaults, 18 for noteGap and 24
    // for pageGap, when the field is absent.
    in.note_gap = number_or(v, "noteGap", in.note_gap);
    in.trailing = boolean_or(v, "trailing", false);
    const Value endnotes = v.get("endnotes");
    if (!endnotes.is_null()) {
        if (!endnotes.is_array()) bad("endnotes must be a list of { id, h }");
        // Each endnote needs a string id and a numeric h.
        for (const Value& e : endnotes.as_array()) in.endnotes.push_back({id_of(e, "endnotes"), number(e.get("h"), "endnotes.h")});
    }
    in.endnote_page = boolean_or(v, "endnotePage", false);
    in.page_gap = number_or(v, "pageGap", in.page_gap);
    return req;
}

Value flow_result_to_json(const FlowResult& r) {
    Value::Array pages, sheets, tops, cols, pushes;
    for (const Page& p : r.pages) pages.push_back(page_value(p));
    for (const Sheet& s : r.sheets)
        sheets.push_back(Value::object({{"top", Value(s.top)}, {"section", Value(s.section)}, {"follow", Value(s.follow)}}));
    for (double t : r.tops) tops.push_back(Value(t));
    for (int c : r.cols) cols.push_back(Value(c));
    // A block that was not moved writes null, keeping pushes aligned with block indices.
    for (const auto& p : r.pushes) pushes.push_back(p ? Value(*p) : Value());
    Value::Object splits;
    // JSON keys are strings, so block indices become keys such as "7"; std::map iteration writes
    // them in ascending block order.
    for (const auto& [block, cuts] : r.splits) {
        Value::Array list;
        for (const SplitAt& s : cuts) list.push_back(Value::object({{"at", Value(s.at)}, {"gap", Value(s.gap)}}));
        splits.emplace_back(std::to_string(block), Value::array(std::move(list)));
    }
    return Value::object({{"pages", Value::array(std::move(pages))},
                          {"sheets", Value::array(std::move(sheets))},
                          {"tops", Value::array(std::move(tops))},
                          {"cols", Value::array(std::move(cols))},
                          {"pushes", Value::array(std::move(pushes))},
                          {"splits", Value::object(std::move(splits))},
                          {"height", Value(r.height)}});
}

}  // namespace oru::pageflow
