// Markdown text from anywhere: it must parse (or stop at a limit with "md/limit-exceeded"), render
// and describe itself without crashing or hanging; a final line feed must change nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "markdown/md.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The HTML, or the limit error's code and kind.
std::string render(std::string_view text, const oru::markdown::Options& o) {
    try {
        oru::markdown::Tree t = oru::markdown::parse(text, o);
        (void)oru::markdown::treeJson(t.root);
        (void)oru::markdown::renderMarkdown(t.root);
        return oru::markdown::renderHtml(t, o);
    } catch (const oru::markdown::ContractError& e) {
        check(e.code() == "md/limit-exceeded" && !e.context().kind.empty());
        return "limit " + e.context().kind;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    oru::markdown::Options defaults;
    std::string html = render(text, defaults);
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        check(render(std::string(text) + "\n", defaults) == html);

    // Small limits and every option on: the limits must hold wherever they bite.
    oru::markdown::Options tight;
    tight.maxNodes = 64;
    tight.maxDepth = 8;
    tight.maxUrlLength = 16;
    tight.smart = tight.smartDashes = tight.sourcepos = tight.tagfilter = true;
    (void)render(text, tight);
    return 0;
}
