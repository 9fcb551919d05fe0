// Markdown text from anywhere, read into a document and written back: reading fails only at a
// parser limit, writing never fails, and what the writer gives, read and written again, comes back
// the same (the writer's Markdown is a fixpoint). One case is let through on purpose: text that
// looks like a bare web or mail address but is no link in the document (the alternative text of
// a picture, the text of a link without destination) is written as it is and becomes a link when
// read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "markdown/errors.h"
#include "mddoc/mddoc.h"
#include "model/node.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const oru::model::Document& blank() {
    static const oru::model::DocPtr doc = [] {
        using namespace oru::model;
        DocumentOptions o;
        o.body = {paragraph_node({.id = "blank1"})};
        for (int level = 1; level <= 6; ++level)
            o.styles.emplace_back("Heading" + std::to_string(level),
                                  Value::object({{"name", "heading " + std::to_string(level)},
                                                 {"kind", "paragraph"},
                                                 {"outline", level}}));
        return create_document(std::move(o));
    }();
    return *doc;
}

// Whether a text outside any link holds what the reader turns into a link by itself.
bool hasBareAddress(const oru::model::Document& doc) {
    auto check = [](const oru::model::Inlines& inlines) {
        for (const auto& in : inlines) {
            if (in->type != oru::model::InlineType::Text || in->marks.has("link")) continue;
            for (std::u16string_view key : {u"http", u"ftp", u"www.", u"@"})
                if (in->text.find(key) != std::u16string::npos) return true;
        }
        return false;
    };
    for (const auto& b : doc.stories.body) {
        if (b->is_paragraph() && check(b->inlines)) return true;
        for (const auto& row : b->rows)
            for (const auto& cell : row->cells)
                for (const auto& cb : cell->blocks)
                    if (check(cb->inlines)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    oru::mddoc::ReadResult first;
    try {
        first = oru::mddoc::read(text, blank());
    } catch (const oru::markdown::ContractError& e) {
        check(e.code() == "md/limit-exceeded");
        return 0;
    }
    std::string once = oru::mddoc::write(*first.doc).text;
    std::string twice;
    try {
        twice = oru::mddoc::write(*oru::mddoc::read(once, blank()).doc).text;
    } catch (const oru::markdown::ContractError& e) {
        // The writer may need more nodes than the text it came from (a list item per paragraph).
        check(e.code() == "md/limit-exceeded");
        return 0;
    }
    if (once != twice && !hasBareAddress(*first.doc)) {
        std::fprintf(stderr, "first writing:\n%s\n---- second writing:\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
