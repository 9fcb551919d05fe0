/*
 * Counts the text of a model document and folds those counts and the save options into ODF
 * metadata. countDocument walks the body story and every box story through countBlocks and
 * countBlock, counting words, characters, non-whitespace characters and paragraphs. updatedMeta
 * copies the kept metadata and sets the date, generator and creator fields. It then increments
 * meta:editing-cycles and overwrites the statistic attributes, building the new nodes in a fresh
 * xml::Document that is stored in the meta's keep list.
 */
#include "odtdoc/meta_update.h"

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "base/utf.h"

namespace oru::odtdoc {

namespace {

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0x00A0 ||
           c == 0x2028 || c == 0x2029 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

void countText(const std::u16string& text, DocumentCounts& c) {
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        // A surrogate pair is one character.
        if (ch >= 0xDC00 && ch <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) continue;
        ++c.characters;
        if (isSpace(ch)) {
            inWord = false;
            continue;
        }
        ++c.nonWhitespace;
        if (!inWord) ++c.words;
        inWord = true;
    }
}

void countBlocks(const model::BlockList& blocks, DocumentCounts& c);

void countBlock(const model::Block& b, DocumentCounts& c) {
    // A table adds nothing itself; the blocks in each cell are counted as their own paragraphs.
    if (b.is_table()) {
        for (const auto& r : b.rows)
            for (const auto& cell : r->cells) countBlocks(cell->blocks, c);
        return;
    }
    std::u16string text;
    if (b.is_paragraph()) {
        for (const auto& in : b.inlines) {
            if (in->type == model::InlineType::Text) {
                text += in->text;
            } else if (in->type == model::InlineType::Break) {
                // Tab breaks become a tab and every other break a newline; both are whitespace, so
                // breaks split words.
                text += in->kind == "tab" ? u'\t' : u'\n';
            } else if (in->type == model::InlineType::Island) {
                const model::Value* t = in->preview.find("text");
                if (t && t->is_string()) text += utf8_to_utf16(t->as_string());
            }
        }
    } else {
        // A block that is not a paragraph contributes only the string "text" entry of its preview.
        const model::Value* t = b.preview.find("text");
        if (t && t->is_string()) text = utf8_to_utf16(t->as_string());
    }
    DocumentCounts before = c;
    countText(text, c);
    // A block counts as a paragraph only if it added non-whitespace characters.
    if (c.nonWhitespace > before.nonWhitespace) ++c.paragraphs;
}

void countBlocks(const model::BlockList& blocks, DocumentCounts& c) {
    for (const auto& b : blocks) countBlock(*b, c);
}

bool wholeNumber(std::string_view s, std::int64_t& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole string must parse and be non-negative, so "+5", " 5" and "-1" are all rejected.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

}  // namespace

DocumentCounts countDocument(const model::Document& doc) {
    DocumentCounts c;
    countBlocks(doc.stories.body, c);
    for (const auto& [key, blocks] : doc.stories.boxes.entries()) countBlocks(blocks, c);
    return c;
}

odf::Meta updatedMeta(const std::optional<odf::Meta>& kept, const SaveOptions& options, const DocumentCounts& counts) {
    odf::Meta m = kept ? *kept : odf::Meta{};
    // An empty now keeps the kept date.
    if (!options.now.empty()) m.date = options.now;
    m.generator = kGenerator;
    if (options.userName) m.creator = *options.userName;
    if (options.author) m.initialCreator = *options.author;

    auto x = std::make_shared<xml::Document>();
    bool built = false;
    for (auto& c : m.extras.children) {
        if (c.name() == "meta:editing-cycles") {
            std::int64_t n = 0;
            std::string text = c.text_content();
            // Counts that aren't plain whole numbers, or that equal INT64_MAX, where adding one
            // would overflow, are left unchanged.
            if (!wholeNumber(text, n) || n == INT64_MAX) continue;
            xml::Node kid = x->text(std::to_string(n + 1));
            c = x->el(c.name(), c.attrs(), std::span<const xml::Node>(&kid, 1));
            built = true;
        } else if (c.name() == "meta:document-statistic") {
            std::vector<xml::Attr> attrs(c.attrs().begin(), c.attrs().end());
            for (auto& a : attrs) {
                const std::int64_t* v = a.name == "meta:word-count"                       ? &counts.words
                                        : a.name == "meta:character-count"                ? &counts.characters
                                        : a.name == "meta:non-whitespace-character-count" ? &counts.nonWhitespace
                                        : a.name == "meta:paragraph-count"                ? &counts.paragraphs
                                                                                          : nullptr;
                // Only the four count attributes are replaced; other attributes keep their values.
                if (v) a.value = x->intern(std::to_string(*v));
            }
            c = x->el(c.name(), std::span<const xml::Attr>(attrs), c.children());
            built = true;
        }
    }
    // The new document is kept with the meta only if something was rebuilt, since rebuilt elements
    // and interned values belong to it.
    if (built) m.keep.push_back(x);
    return m;
}

}  // namespace oru::odtdoc
