/*
 * Computes the counts and text the interface shows for a document by walking its block trees
 * without changing them. walk() visits blocks depth first and descends into table cells;
 * walk_body_and_boxes() extends it over the text boxes. count_words(), figures() and
 * paragraph_lines() fold over these walks. kept_islands() runs a KeptCounter over every story with
 * rules that depend on the story. paragraph_text() builds the text used both for words and for
 * lines, differing only in how breaks, pictures and islands become characters, and islands
 * contribute through shown_text().
 */
#include "formats/figures.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "base/utf.h"
#include "formats/macros.h"
#include "model/node.h"

namespace oru::formats {

namespace {

using model::Block;
using model::BlockList;
using model::Inline;
using model::InlineType;
using model::Value;

// White space as the page's regular expressions know it (\s).
bool is_space(char16_t c) {
    switch (c) {
    case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ': case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF: return true;
    // Code units are tested one at a time, so only characters that fit in one UTF-16 unit can
    // match.
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

std::size_t words_in(std::u16string_view s) {
    std::size_t n = 0;
    bool in_word = false;
    for (char16_t c : s) {
        bool space = is_space(c);
        // A word is counted where a non-space follows a space or the start. Leading, trailing and
        // repeated spaces add nothing, so "  a  bc " gives 2 and empty text gives 0.
        if (!space && !in_word) ++n;
        in_word = !space;
    }
    return n;
}

// Absent, null and false count as false. Every other value counts as true, including the number 0.
bool truthy(const Value* v) { return v && !v->is_null() && !(v->is_bool() && !v->as_bool()); }

// The text an island shows in place: its preview text, unless struck or the island is a note, a
// comment or an equation.
std::u16string shown_text(const std::string& kind, const Value& preview) {
    if (kind == "note" || kind == "comment" || kind == "equation") return {};
    const Value* text = preview.find("text");
    // A preview without string text, or one marked struck, shows nothing.
    if (!text || !text->is_string() || truthy(preview.find("struck"))) return {};
    return utf8_to_utf16(text->as_string());
}

// How a paragraph reads for words (blanks around islands) or for its line of text.
std::u16string paragraph_text(const Block& p, bool for_words) {
    std::u16string out;
    for (const auto& in : p.inlines) {
        switch (in->type) {
        case InlineType::Text: out += in->text; break;
        // For words every break is a blank. For lines only a tab break stays a tab, and other
        // kinds become a space.
        case InlineType::Break: out += for_words || in->kind != "tab" ? u' ' : u'\t'; break;
        case InlineType::Image:
            if (for_words) out += u' ';
            break;
        case InlineType::Island:
            // The blanks on both sides keep island text from joining its neighbours. Text "ab", an
            // island showing "cd", then "ef" counts 3 words rather than 1.
            if (for_words) out += u' ';
            out += shown_text(in->kind, in->preview);
            if (for_words) out += u' ';
            break;
        }
    }
    return out;
}

// Calls `visit` for every block of the list, depth first, a table's cell blocks right after it.
void walk(const BlockList& list, const std::function<void(const Block&)>& visit) {
    for (const auto& b : list) {
        // Pre-order: a table is visited before its cells, and cells go row by row.
        visit(*b);
        if (b->is_table())
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells) walk(cell->blocks, visit);
    }
}

// The body, then the text boxes.
void walk_body_and_boxes(const model::Document& doc, const std::function<void(const Block&)>& visit) {
    walk(doc.stories.body, visit);
    for (const auto& [key, story] : doc.stories.boxes) walk(story, visit);
}

std::string first_word_upper(const std::string& label) {
    // Only spaces and tabs separate words. A label of blanks alone gives an empty word, which
    // matches no field name.
    std::size_t start = label.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    std::size_t end = label.find_first_of(" \t", start);
    std::string w = label.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (auto& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
}

bool is_page_field(const std::string& label) {
    std::string w = first_word_upper(label);
    // Only the first word is matched, so any switches after the field name do not matter.
    return w == "PAGE" || w == "TEXT:PAGE-NUMBER" || w == "NUMPAGES" || w == "SECTIONPAGES" || w == "TEXT:PAGE-COUNT";
}

bool preview_hides(const Value& preview) {
    return truthy(preview.find("change")) || truthy(preview.find("log")) || truthy(preview.find("hidden"));
}

// Accumulates into the public counts across several story() calls. kept_islands() takes the vector
// once every story is done.
class KeptCounter {
public:
    explicit KeptCounter(const model::Document& doc) : doc_(doc) {}

    void story(const BlockList& list, bool notes, bool header_or_footer) {
        walk(list, [&](const Block& b) {
            if (b.type == model::BlockType::Island) {
                // Block islands skip only comments and hidden previews. The note and page-field
                // rules below apply to inline islands alone.
                if (b.kind != "comment" && !preview_hides(b.preview)) add(b.kind);
                return;
            }
            for (const auto& in : b.inlines) {
                if (in->type != InlineType::Island || in->kind == "comment" || preview_hides(in->preview)) continue;
                // A note reference is skipped inside a notes story, or when its id keys an
                // existing notes story. Other note references count as kept.
                if (in->kind == "note" && (notes || doc_.stories.notes.find(in->id) != nullptr)) continue;
                if (in->kind == "field" && header_or_footer && is_page_field(in->label)) continue;
                add(in->kind);
            }
        });
    }

    std::vector<std::pair<std::string, std::size_t>> counts;

private:
    void add(const std::string& kind) {
        // A linear search keeps the first-occurrence order the header promises, which a keyed map
        // would not.
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == kind; });
        if (it == counts.end()) counts.emplace_back(kind, 1);
        else ++it->second;
    }

    const model::Document& doc_;
};

}  // namespace

std::size_t count_words(const model::Document& doc) {
    std::size_t n = 0;
    walk_body_and_boxes(doc, [&](const Block& b) {
        // Paragraphs count with the blanked island text; a block island counts its shown text
        // alone. Tables add nothing themselves; their cell blocks are visited on their own.
        if (b.is_paragraph()) n += words_in(paragraph_text(b, true));
        else if (b.type == model::BlockType::Island) n += words_in(shown_text(b.kind, b.preview));
    });
    return n;
}

Figures figures(const model::Document& doc) {
    Figures f;
    walk_body_and_boxes(doc, [&](const Block& b) {
        // Tables are counted before the paragraph test returns. Their cell paragraphs reach this
        // lambda on their own through walk().
        if (b.is_table()) ++f.tables;
        if (!b.is_paragraph()) return;
        ++f.paragraphs;
        // The comparison adds 1 for each image inline and 0 for any other.
        for (const auto& in : b.inlines) f.pictures += in->type == InlineType::Image;
    });
    // Words come from a second walk, over the same body and boxes.
    f.words = count_words(doc);
    return f;
}

std::vector<std::pair<std::string, std::size_t>> kept_islands(const model::Document& doc) {
    KeptCounter k(doc);
    k.story(doc.stories.body, false, false);
    for (const auto& [key, story] : doc.stories.headers) k.story(story, false, true);
    for (const auto& [key, story] : doc.stories.footers) k.story(story, false, true);
    // true marks the notes story, so its note references are skipped without a lookup.
    for (const auto& [key, story] : doc.stories.notes) k.story(story, true, false);
    for (const auto& [key, story] : doc.stories.boxes) k.story(story, false, false);
    // Macros are kept as they are too, though no story holds them.
    if (std::size_t n = macro_projects(doc)) k.counts.emplace_back("macros", n);
    return std::move(k.counts);
}

std::vector<std::string> paragraph_lines(const model::Document& doc) {
    std::vector<std::string> lines;
    // Only the body is walked; headers, footers, notes and text boxes give no lines.
    walk(doc.stories.body, [&](const Block& b) {
        if (b.is_paragraph()) {
            lines.push_back(utf16_to_utf8(paragraph_text(b, false)));
        } else if (b.type == model::BlockType::Island) {
            auto shown = shown_text(b.kind, b.preview);
            // A block island with no shown text adds no line, while an empty paragraph still adds
            // an empty one.
            if (!shown.empty()) lines.push_back(utf16_to_utf8(shown));
        }
    });
    return lines;
}

}  // namespace oru::formats
