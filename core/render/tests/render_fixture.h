#pragma once
// Rendering model fixtures to the text dump, with a resolver whose answers a test sets by hand.
#include <map>
#include <string>

#include "i18n/messages.h"
#include "model/query.h"
#include "model/tests/fixture.h"
#include "render/element.h"
#include "render/markers.h"
#include "render/render.h"
#include "render/resolver.h"

namespace oru::render::testing {

using namespace oru::model::fixture;
using model::DocumentOptions;
using model::Value;

// Answers what the test put in its maps; nothing else.
class FakeResolver : public StyleResolver {
public:
    std::map<std::string, ParagraphStyle> paragraphs;  // by paragraph id
    std::map<std::string, Value> characters;           // by character style id
    std::map<std::string, std::vector<ListLevel>> lists;
    std::map<std::string, ListCounters> counting;
    std::map<std::string, Value> indents;  // by paragraph id

    std::optional<ParagraphStyle> paragraph(const model::Block& p, Place) const override {
        auto it = paragraphs.find(p.id);
        if (it == paragraphs.end()) return std::nullopt;
        return it->second;
    }
    Value character(const std::string& id) const override {
        auto it = characters.find(id);
        return it == characters.end() ? Value() : it->second;
    }
    std::optional<std::vector<ListLevel>> levels(const std::string& id, const Value&) const override {
        auto it = lists.find(id);
        if (it == lists.end()) return std::nullopt;
        return it->second;
    }
    std::optional<ListCounters> counters(const std::string& id, const Value&) const override {
        auto it = counting.find(id);
        if (it == counting.end()) return std::nullopt;
        return it->second;
    }
    Value level_indent(const model::Block& p) const override {
        auto it = indents.find(p.id);
        return it == indents.end() ? Value() : it->second;
    }
    std::optional<TableBreaks> table(const model::Block&) const override { return std::nullopt; }
    Value columns(const model::Block&) const override { return {}; }
    bool spacing_adds() const override { return false; }
};

inline const i18n::Messages& english() {
    static const i18n::Messages m;
    return m;
}
inline const i18n::Messages& french() {
    static const i18n::Messages m = [] {
        i18n::MessagesOptions o;
        o.locale = "fr";
        return i18n::Messages(o);
    }();
    return m;
}

// Picture addresses of the tests: every asset named in the map.
inline PictureUrl pictures(std::map<std::string, std::string> urls) {
    return [urls = std::move(urls)](const std::string& key) {
        auto it = urls.find(key);
        return it == urls.end() ? std::string() : it->second;
    };
}

struct RenderOptions {
    const StyleResolver* resolver = nullptr;
    PictureUrl picture = {};
    const i18n::Messages* messages = nullptr;
    std::string story = "body";
};

// The dump of every block of a story.
inline std::string render_dump(const model::DocPtr& d, const RenderOptions& o = {}) {
    RenderContext ctx{.doc = *d,
                      .messages = o.messages ? *o.messages : english(),
                      .resolver = o.resolver ? *o.resolver : null_resolver(),
                      .picture = o.picture,
                      .story = o.story};
    auto blocks = model::story_blocks(*d, o.story);
    return blocks ? dump(render_blocks(ctx, *blocks)) : std::string("no story ") + o.story;
}

// A value from JSON text (the model fixture's json(), which the oru::json namespace hides here).
inline Value js(std::string_view text) { return model::fixture::json(text); }
inline Value marks(std::string_view text) { return js(text); }

// A paragraph with props and inlines.
inline model::BlockPtr para(std::string id, Value props, model::Inlines inlines = {},
                            std::optional<std::string> style = std::nullopt) {
    return model::paragraph_node(
        {.id = std::move(id), .style = std::move(style), .props = std::move(props), .inlines = std::move(inlines)});
}

}  // namespace oru::render::testing
