// The block render for the page. The page creates elements from these descriptions with
// createElement, textContent, setAttribute and style.setProperty, never from markup.
//   view.render   { handle, story?, ids?, locale?, pictures? } -> { blocks: [element, ...] }
//                 the top-level blocks of the story (default "body") in story order: all of them,
//                 or those holding the given block ids; `pictures` maps asset keys to the picture
//                 addresses the page made; `locale` ("en", "fr") picks the texts of kept content
//   view.markers  { handle, story? } -> { markers: { id: text }, borderGroups: { id: "first"|"mid"|"last" } }
// A block id in no story comes back as model/unknown-block, a story that is not there as
// view/unknown-story, a malformed request as view/bad-input.
#include <set>

#include "base/error.h"
#include "i18n/messages.h"
#include "json/json.h"
#include "model/model_error.h"
#include "model/query.h"
#include "render/markers.h"
#include "render/render.h"
#include "styles/styles.h"
#include "wasm/dispatch.h"
#include "wasm/documents.h"

namespace oru::bridge {
namespace {

using json::Value;

Value request(std::string_view in, const char* call) {
    Value input = json::parse_json(in);
    if (!input.is_object()) throw Error("view/bad-input", std::string(call) + ": expected { handle, ... }");
    return input;
}

std::string field(const Value& input, const char* key, const char* fallback, const char* call) {
    const Value* v = input.find(key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_string()) throw Error("view/bad-input", std::string(call) + ": " + key + " must be a string");
    return v->as_string();
}

i18n::Messages messages_for(const Value& input, const char* call) {
    i18n::MessagesOptions options;
    options.locale = field(input, "locale", "en", call);
    return i18n::Messages(options);
}

model::BlockList story_of(const model::Document& doc, const std::string& story, const char* call) {
    auto blocks = model::story_blocks(doc, story);
    if (!blocks) throw Error("view/unknown-story", std::string(call) + ": no story " + story);
    return *blocks;
}

// The indices of the story's top-level blocks that hold the requested ids, in story order.
std::set<std::size_t> requested(const model::Document& doc, const std::string& story, const Value& ids) {
    if (!ids.is_array()) throw Error("view/bad-input", "view.render: ids must be a list of block ids");
    std::set<std::size_t> out;
    for (const auto& id : ids.as_array()) {
        if (!id.is_string()) throw Error("view/bad-input", "view.render: ids must be a list of block ids");
        auto found = model::find_block(doc, id.as_string());
        if (!found || found->story != story || found->path.empty())
            throw model::ModelError("model/unknown-block", "no block " + id.as_string());
        out.insert(found->path.front());
    }
    return out;
}

Registration render_call("view.render", [](std::string_view in) {
    const Value input = request(in, "view.render");
    const model::DocPtr doc = document_of(input).doc;
    const std::string story = field(input, "story", "body", "view.render");
    const model::BlockList blocks = story_of(*doc, story, "view.render");
    const i18n::Messages messages = messages_for(input, "view.render");

    const Value pictures = input.get("pictures");
    if (!pictures.is_null() && !pictures.is_object())
        throw Error("view/bad-input", "view.render: pictures must map asset keys to addresses");
    const auto resolver = styles::resolver_for(*doc);
    render::RenderContext ctx{.doc = *doc,
                              .messages = messages,
                              .resolver = *resolver,
                              .picture = [&pictures](const std::string& key) {
                                  const Value* url = pictures.find(key);
                                  return url && url->is_string() ? url->as_string() : std::string();
                              },
                              .story = story};

    Value::Array out;
    const Value ids = input.get("ids");
    if (ids.is_null()) {
        for (const auto& element : render::render_blocks(ctx, blocks)) out.push_back(render::to_json(*element));
    } else {
        for (std::size_t index : requested(*doc, story, ids))
            out.push_back(render::to_json(*render::render_block(ctx, *blocks[index])));
    }
    return json::write_json(Value::object({{"blocks", Value::array(std::move(out))}}));
});

Value pairs_object(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Value::Object o;
    for (const auto& [id, text] : pairs) o.emplace_back(id, Value(text));
    return Value::object(std::move(o));
}

Registration markers_call("view.markers", [](std::string_view in) {
    const Value input = request(in, "view.markers");
    const model::DocPtr doc = document_of(input).doc;
    const std::string story = field(input, "story", "body", "view.markers");
    const model::BlockList blocks = story_of(*doc, story, "view.markers");
    const auto resolver = styles::resolver_for(*doc);
    return json::write_json(Value::object({{"markers", pairs_object(render::list_markers(*doc, blocks, *resolver))},
                                           {"borderGroups", pairs_object(render::border_groups(blocks, *resolver))}}));
});

}  // namespace
}  // namespace oru::bridge
