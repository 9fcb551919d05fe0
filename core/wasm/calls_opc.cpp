// The page's `opcPackage` module: Word packages read into their record and written back.
//
// Bytes and options cross as an envelope: one line of UTF-8 JSON (the options), a line feed, then
// the raw bytes. A packed envelope's JSON also lists entries { "name", "size" } whose bytes follow
// one after another in that order.
//
// "opcPackage.read" input: envelope { maxParts?, maxUncompressed?, maxRatio?, maxDepth? } + the
//   archive (a missing or null limit keeps its default; 0 switches it off). Output: JSON
//   { "contentTypes": { "defaults": { ext: type }, "overrides": { partName: type } },
//     "parts": { partName: { "size": n, "contentType": type|null } },
//     "rels": { owner: [ { "Id", "Type", "Target", "TargetMode"? } ] } }
//   with every map in package order. Part bytes are fetched one at a time with opcPackage.part.
// "opcPackage.part" input: envelope { name, and the limits as for read } + the archive. Output:
//   the part's bytes. A name that is not a part: "opc/invalid-input".
// "opcPackage.write" input: packed envelope { contentTypes, rels, mtime? (seconds since 1970),
//   entries: [ { name: partName, size } ] } + the parts' bytes. Output: the archive.
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "base/error.h"
#include "json/json.h"
#include "opc/package.h"
#include "wasm/dispatch.h"

namespace oru::bridge {
namespace {

using Json = json::Value;

// Pairs the parsed options line with the raw bytes that follow it; `bytes` views the caller's
// input, so an Envelope must not outlive the string it was opened from.
struct Envelope {
    Json header;
    std::string_view bytes;
};

// Splits at the first line feed only, so the bytes after it may themselves contain line feeds. For
// example, "{}\nPK..." gives an empty options object and the bytes starting at "PK".
Envelope openEnvelope(std::string_view input, const char* call) {
    std::size_t cut = input.find('\n');
    if (cut == std::string_view::npos)
        throw Error("bridge/bad-input", std::string("bridge: ") + call + " input has no header line");
    return {json::parse_json(input.substr(0, cut)), input.substr(cut + 1)};
}

// Names a value's kind for the "received" detail of refusals: a null pointer (an absent key) reads
// "undefined", and any kind not listed falls to "object".
const char* kindName(const Json* v) {
    if (!v) return "undefined";
    switch (v->kind()) {
    case Json::Kind::Null: return "null";
    case Json::Kind::Bool: return "boolean";
    case Json::Kind::Number: return "number";
    case Json::Kind::String: return "string";
    case Json::Kind::Array: return "array";
    default: return "object";
    }
}

// Starts from opc::Limits' own defaults and overwrites only the limits the options give, so an
// absent key or a null keeps the default.
opc::Limits limitsOf(const Json& options) {
    opc::Limits limits;
    auto take = [&](std::string_view key, auto& field) {
        const Json* v = options.find(key);
        if (!v || v->kind() == Json::Kind::Null) return;
        // `!(x >= 0)` also rejects NaN, and isfinite rejects infinity; 0 passes and is stored as
        // given.
        if (!v->is_number() || !(v->as_number() >= 0) || !std::isfinite(v->as_number()))
            throw opc::ContractError("opc/invalid-input", "OPC read: options." + std::string(key) + " must be a number of at least 0",
                                     {{"received", kindName(v)}});
        using Field = std::remove_reference_t<decltype(field)>;
        // Integer limits truncate toward zero (3.7 becomes 3), and a number at or above the
        // literal threshold saturates to the field's maximum; other limits keep the double as is.
        if constexpr (std::is_integral_v<Field>)
            field = v->as_number() >= 18446744073709549568.0 ? std::numeric_limits<Field>::max() : static_cast<Field>(v->as_number());
        else
            field = v->as_number();
    };
    take("maxParts", limits.maxParts);
    take("maxUncompressed", limits.maxUncompressed);
    take("maxRatio", limits.maxRatio);
    take("maxDepth", limits.maxDepth);
    return limits;
}

// `out` starts as "{", so a size above 1 means an earlier pair was written and a comma is needed.
// An empty map gives "{}".
std::string stringMap(const opc::OrderedMap<std::string>& map) {
    std::string out = "{";
    for (const auto& [k, v] : map) {
        if (out.size() > 1) out += ',';
        out += json_quote(k);
        out += ':';
        out += json_quote(v);
    }
    return out + "}";
}

// Writes the record as text directly while walking the package's ordered maps, so the JSON keys
// come out in package order. A part with null data reports size 0, and a part with no content type
// gets null.
std::string packageJson(const opc::Package& pkg) {
    std::string out = "{\"contentTypes\":{\"defaults\":";
    out += stringMap(pkg.contentTypes.defaults);
    out += ",\"overrides\":";
    out += stringMap(pkg.contentTypes.overrides);
    out += "},\"parts\":{";
    bool first = true;
    for (const auto& [name, data] : pkg.parts) {
        if (!first) out += ',';
        first = false;
        auto type = pkg.contentTypeOf(name);
        out += json_quote(name);
        out += ":{\"size\":" + std::to_string(data ? data->size() : 0) + ",\"contentType\":";
        out += type ? json_quote(*type) : std::string("null");
        out += '}';
    }
    out += "},\"rels\":{";
    first = true;
    for (const auto& [owner, list] : pkg.rels) {
        if (!first) out += ',';
        first = false;
        out += json_quote(owner);
        out += ":[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            const opc::Relationship& r = list[i];
            if (i) out += ',';
            // TargetMode is written only when the relationship has one, so external targets carry
            // it and internal ones leave it out.
            out += "{\"Id\":" + json_quote(r.Id) + ",\"Type\":" + json_quote(r.Type) + ",\"Target\":" + json_quote(r.Target);
            if (r.TargetMode) out += ",\"TargetMode\":" + json_quote(*r.TargetMode);
            out += '}';
        }
        out += ']';
    }
    // The first brace closes "rels", the second the whole record.
    return out + "}}";
}

Registration readCall("opcPackage.read", [](std::string_view input) {
    Envelope env = openEnvelope(input, "opcPackage.read");
    return packageJson(opc::read(as_bytes(env.bytes), limitsOf(env.header)));
});

// Re-reads the whole archive on each call, with the same limits as read. The name is checked
// first, so a bad name is refused before the archive is parsed.
Registration partCall("opcPackage.part", [](std::string_view input) {
    Envelope env = openEnvelope(input, "opcPackage.part");
    const Json* name = env.header.find("name");
    if (!name || !name->is_string())
        throw opc::ContractError("opc/invalid-input", "OPC part: name must be a part name", {{"received", kindName(name)}});
    opc::Package pkg = opc::read(as_bytes(env.bytes), limitsOf(env.header));
    const Bytes* data = pkg.part(name->as_string());
    if (!data) throw opc::ContractError("opc/invalid-input", "OPC part: no part " + name->as_string(), {{"partName", name->as_string()}});
    // The part's bytes are returned raw, not wrapped in JSON.
    return std::string(as_chars(*data));
});

// A JSON object of strings as an ordered map.
opc::OrderedMap<std::string> stringsOf(const Json* object, const char* what) {
    opc::OrderedMap<std::string> out;
    // An absent key gives an empty map, but a present null is not an object and is refused.
    if (!object) return out;
    if (!object->is_object())
        throw opc::ContractError("opc/invalid-input", std::string("OPC write: ") + what + " must be an object",
                                 {{"received", kindName(object)}});
    for (const auto& m : object->as_object()) {
        if (!m.second.is_string())
            throw opc::ContractError("opc/invalid-input", std::string("OPC write: ") + what + " values must be strings",
                                     {{"received", kindName(&m.second)}});
        out.set(m.first, m.second.as_string());
    }
    return out;
}

// Id, Type and Target must be strings; an absent key is reported as "undefined".
std::string textField(const Json& rel, std::string_view key) {
    const Json* v = rel.find(key);
    if (!v || !v->is_string())
        throw opc::ContractError("opc/invalid-input", "OPC write: a relationship's " + std::string(key) + " must be a string",
                                 {{"received", kindName(v)}});
    return v->as_string();
}

Registration writeCall("opcPackage.write", [](std::string_view input) {
    Envelope env = openEnvelope(input, "opcPackage.write");
    const Json& h = env.header;
    // openEnvelope does not check the header's shape, so write refuses a non-object header here,
    // before any field is read.
    if (!h.is_object())
        throw opc::ContractError("opc/invalid-input", "OPC write: pkg must be an object", {{"received", kindName(&h)}});
    opc::Package pkg;
    // Without contentTypes, both maps stay empty.
    if (const Json* ct = h.find("contentTypes")) {
        if (!ct->is_object())
            throw opc::ContractError("opc/invalid-input", "OPC write: contentTypes must be an object", {{"received", kindName(ct)}});
        pkg.contentTypes.defaults = stringsOf(ct->find("defaults"), "contentTypes.defaults");
        pkg.contentTypes.overrides = stringsOf(ct->find("overrides"), "contentTypes.overrides");
    }
    if (const Json* rels = h.find("rels")) {
        if (!rels->is_object())
            throw opc::ContractError("opc/invalid-input", "OPC write: rels must be an object", {{"received", kindName(rels)}});
        for (const auto& m : rels->as_object()) {
            if (!m.second.is_array())
                throw opc::ContractError("opc/invalid-input", "OPC write: a relationship list must be an array",
                                         {{"received", kindName(&m.second)}});
            opc::Relationships list;
            for (const Json& r : m.second.as_array()) {
                // TargetMode stays empty when the key is absent or null; any other non-string
                // value is refused by textField.
                opc::Relationship rel{textField(r, "Id"), textField(r, "Type"), textField(r, "Target"), std::nullopt};
                if (const Json* mode = r.find("TargetMode"); mode && mode->kind() != Json::Kind::Null)
                    rel.TargetMode = textField(r, "TargetMode");
                list.push_back(std::move(rel));
            }
            pkg.rels.set(m.first, std::move(list));
        }
    }
    // `at` is the read cursor into the concatenated part bytes and never passes env.bytes.size(),
    // because of the check below.
    std::size_t at = 0;
    if (const Json* entries = h.find("entries")) {
        if (!entries->is_array())
            throw opc::ContractError("opc/invalid-input", "OPC write: entries must be an array", {{"received", kindName(entries)}});
        for (const Json& e : entries->as_array()) {
            const Json* name = e.find("name");
            const Json* size = e.find("size");
            // `!(x >= 0)` rejects NaN and negatives, and the floor test rejects fractions.
            // Infinity passes here but fails the size check below.
            if (!name || !name->is_string() || !size || !size->is_number() || !(size->as_number() >= 0) ||
                size->as_number() != std::floor(size->as_number()))
                throw Error("bridge/bad-input", "bridge: opcPackage.write entries need a name and a whole size");
            // Compares against the bytes still unread, which cannot underflow since at <= size.
            // For example, with 10 bytes and sizes 4 then 7, the second entry finds 7 > 6 and is
            // refused. Bytes left after the last entry are not read.
            if (size->as_number() > static_cast<double>(env.bytes.size() - at))
                throw Error("bridge/bad-input", "bridge: opcPackage.write entry sizes exceed the data");
            auto n = static_cast<std::size_t>(size->as_number());
            std::string_view data = env.bytes.substr(at, n);
            at += n;
            // Each part gets its own Bytes built from its slice, so the part does not depend on
            // the input after this call returns.
            pkg.parts.set(name->as_string(), std::make_shared<const Bytes>(data.begin(), data.end()));
        }
    }
    opc::WriteOptions options;
    // An absent or null mtime keeps WriteOptions' default; a present value must be a finite
    // number.
    if (const Json* mtime = h.find("mtime"); mtime && mtime->kind() != Json::Kind::Null) {
        if (!mtime->is_number() || !std::isfinite(mtime->as_number()))
            throw opc::ContractError("opc/invalid-input", "OPC write: options.mtime must be a number of seconds",
                                     {{"received", kindName(mtime)}});
        // Fractional seconds are dropped toward zero, and negative values are passed through.
        options.mtime = static_cast<std::time_t>(mtime->as_number());
    }
    // The archive is returned as raw bytes, not JSON.
    Bytes out = opc::write(pkg, options);
    return std::string(out.begin(), out.end());
});

}  // namespace
}  // namespace oru::bridge
