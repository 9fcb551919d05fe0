// A document description from outside (what the page sends to doc.create, or what a hostile file
// opens to) rendered as the page view shows it: every body block, its JSON form, the list markers
// and border groups. Bad descriptions end in an oru::Error with a code; an accepted document must
// render without a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "i18n/messages.h"
#include "json/json.h"
#include "model/model_json.h"
#include "render/markers.h"
#include "render/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    model::DocPtr doc;
    try {
        doc = model::document_from_json(json::parse_json(text));
    } catch (const Error& e) {
        if (e.code().empty()) std::abort();
        return 0;
    }
    static const i18n::Messages messages({"en", "en", nullptr});
    render::RenderContext ctx{*doc, messages};
    auto blocks = render::render_blocks(ctx, doc->stories.body);
    if (blocks.size() != doc->stories.body.size()) std::abort();
    (void)json::write_json(render::to_json(blocks));
    (void)render::list_markers(*doc, doc->stories.body, render::null_resolver());
    (void)render::border_groups(doc->stories.body, render::null_resolver());
    return 0;
}
