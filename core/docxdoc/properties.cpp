// Document properties and statistics, edited as text in place.
#include "docxdoc/properties.h"

#include <cctype>

#include "base/utf.h"
#include "base/strings.h"
#include "xml/entities.h"

namespace oru::docxdoc {

namespace {

// Treats Unicode spaces as whitespace too, including no-break spaces, the next-line character and
// U+FEFF.
bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

// Code points of UTF-16 text.
std::u32string code_points(const std::u16string& s) {
    // Joins a valid surrogate pair into one code point, while unpaired surrogates are kept as they
    // are. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string preview_text(const model::Value& preview, std::string_view kind) {
    // Notes, comments and equations add nothing, and neither does a struck (deleted) preview.
    if (kind == "note" || kind == "comment" || kind == "equation") return {};
    if (preview.get("struck").as_bool()) return {};
    return utf8_to_utf16(preview.get("text").as_string());
}

struct Counter {
    Statistics s;
    // text: what counts as characters; words: the same with islands padded and other inlines as spaces.
    void paragraph(const std::u16string& text, const std::u16string& words) {
        std::u32string cps = code_points(text);
        s.charactersWithSpaces += static_cast<long long>(cps.size());
        for (char32_t c : cps)
            if (!is_space(c)) ++s.characters;
        if (!cps.empty()) ++s.paragraphs;
        bool in = false;
        for (char32_t c : code_points(words)) {
            bool sp = is_space(c);
            if (!sp && !in) ++s.words;
            in = !sp;
        }
    }
    void blocks(const model::BlockList& list) {
        for (const auto& b : list) {
            if (b->is_table()) {
                for (const auto& row : b->rows)
                    for (const auto& cell : row->cells) blocks(cell->blocks);
                continue;
            }
            // A block other than a paragraph or table counts through its preview text as one
            // paragraph when that text is non-empty.
            if (!b->is_paragraph()) {
                std::u16string t = preview_text(b->preview, b->kind);
                paragraph(t, t);
                continue;
            }
            std::u16string text, words;
            for (const auto& in : b->inlines) {
                if (in->type == model::InlineType::Text) {
                    text += in->text;
                    words += in->text;
                } else if (in->type == model::InlineType::Island) {
                    std::u16string t = preview_text(in->preview, in->kind);
                    text += t;
                    // The padding keeps an island's words from joining the surrounding text. Other
                    // inlines only separate words and add no characters.
                    words += u" " + t + u" ";
                } else {
                    words += u" ";
                }
            }
            paragraph(text, words);
        }
    }
};

// One element of a property part, found by its local name (any prefix).
struct Found {
    // For a self-closing element, close and closeEnd both equal openEnd, so the content range
    // between openEnd and close is empty.
    std::size_t open = 0, openEnd = 0, close = 0, closeEnd = 0;  // <x ...> [open, openEnd), </x> [close, closeEnd)
    bool selfClosing = false;
    std::string name;
};

bool name_char(char c) { return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'); }

// Scans the raw text rather than parsing it. It skips closing tags, processing instructions and
// "<!" constructs, and returns the first start tag whose name, after any prefix, equals local. The
// end tag is the first "</" plus the full name found after the start tag. If either tag has no
// '>', the result is nothing.
std::optional<Found> find_element(std::string_view text, std::string_view local) {
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        if (i + 1 >= text.size() || text[i + 1] == '/' || text[i + 1] == '?' || text[i + 1] == '!') continue;
        std::size_t j = i + 1;
        while (j < text.size() && name_char(text[j])) ++j;
        std::string_view name = text.substr(i + 1, j - i - 1);
        auto colon = name.find(':');
        std::string_view ln = colon == std::string_view::npos ? name : name.substr(colon + 1);
        if (ln != local) continue;
        std::size_t gt = text.find('>', j);
        if (gt == std::string_view::npos) return std::nullopt;
        Found f;
        f.open = i;
        f.openEnd = gt + 1;
        f.name = std::string(name);
        // The start tag is self-closing when the byte before its '>' is '/'.
        if (text[gt - 1] == '/') {
            f.selfClosing = true;
            f.close = f.closeEnd = gt + 1;
            return f;
        }
        std::string closeTag = "</" + f.name;
        std::size_t c = text.find(closeTag, gt + 1);
        if (c == std::string_view::npos) return std::nullopt;
        std::size_t ce = text.find('>', c);
        if (ce == std::string_view::npos) return std::nullopt;
        f.close = c;
        f.closeEnd = ce + 1;
        return f;
    }
    return std::nullopt;
}

// Sets the text of an element: replaced, expanded when empty, or inserted before `closing` (the
// root's closing tag) as `fresh` + text + its closing tag. False when it is missing and not insertable.
bool set_text(std::string& text, std::string_view local, const std::string& value, const std::string& fresh, const std::string& closeTag) {
    // The value is always XML-encoded before it goes in.
    if (auto f = find_element(text, local)) {
        if (f->selfClosing) {
            std::string open = text.substr(f->open, f->openEnd - f->open);
            // Drops the "/>" and then any trailing spaces. For example, "<cp:revision />" becomes
            // "<cp:revision>" followed by the value and "</cp:revision>".
            open = open.substr(0, open.size() - 2);
            while (!open.empty() && (open.back() == ' ')) open.pop_back();
            text.replace(f->open, f->openEnd - f->open, open + ">" + xml::encode_text(value) + "</" + f->name + ">");
        } else {
            text.replace(f->openEnd, f->close - f->openEnd, xml::encode_text(value));
        }
        return true;
    }
    // An empty fresh means the element is never inserted; editAppProperties relies on this to
    // change only elements that already exist.
    if (fresh.empty()) return false;
    std::size_t at = text.rfind(closeTag);
    if (at == std::string::npos) return false;
    // The closing name is taken from fresh up to its first space or '>'. For example, "<dc:creator
    // xmlns:dc=...>" gives "</dc:creator>". The new element goes before the last occurrence of
    // closeTag.
    text.insert(at, fresh + xml::encode_text(value) + "</" + fresh.substr(1, fresh.find_first_of(" >") - 1) + ">");
    return true;
}

// Strict UTF-8 without a declaration of another encoding.
bool editable(std::string_view text) {
    if (!is_valid_utf8(text)) return false;
    // Skips a UTF-8 byte order mark. Text with no declaration counts as editable.
    std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    if (text.substr(start, 5) != "<?xml") return true;
    std::size_t end = text.find("?>", start);
    std::string_view decl = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::size_t e = decl.find("encoding");
    if (e == std::string_view::npos) return true;
    std::size_t q = decl.find_first_of("\"'", e);
    // An encoding with no quoted value, or an unclosed one, makes the text not editable.
    if (q == std::string_view::npos) return false;
    std::size_t q2 = decl.find(decl[q], q + 1);
    if (q2 == std::string_view::npos) return false;
    std::string enc = ascii_lower(decl.substr(q + 1, q2 - q - 1));
    return enc == "utf-8" || enc == "utf8";
}

// Uses the root's own prefix when the root is found, and "cp" otherwise. If that closing tag is
// absent, set_text cannot insert anything.
std::string root_close(std::string_view text, std::string_view local) {
    if (auto f = find_element(text, local)) return "</" + f->name;
    return "</cp:" + std::string(local);
}

}  // namespace

// Counts only the body and the text-box stories.
Statistics statistics(const model::Document& doc) {
    Counter c;
    c.blocks(doc.stories.body);
    for (const auto& [key, blocks] : doc.stories.boxes) c.blocks(blocks);
    return c.s;
}

std::optional<std::string> editCoreProperties(std::string_view in, const CoreEdit& edit) {
    if (!editable(in)) return std::nullopt;
    std::string text(in);
    std::string close = root_close(text, "coreProperties");
    // An empty now leaves "modified" as it is.
    if (!edit.now.empty())
        set_text(text, "modified", edit.now,
                 "<dcterms:modified xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"dcterms:W3CDTF\">",
                 close);
    if (auto f = find_element(text, "revision"); f && !f->selfClosing) {
        std::string value = text.substr(f->openEnd, f->close - f->openEnd);
        // Increments only a non-empty, all-digit value of at most 17 digits, so stoll and the +1
        // cannot overflow. For example, "007" becomes "8". Self-closing or non-numeric revisions
        // are left alone.
        bool whole = !value.empty() && value.size() < 18;
        for (char ch : value) whole = whole && ch >= '0' && ch <= '9';
        if (whole) text.replace(f->openEnd, f->close - f->openEnd, std::to_string(std::stoll(value) + 1));
    }
    if (edit.userName) set_text(text, "lastModifiedBy", *edit.userName, "<cp:lastModifiedBy>", close);
    if (edit.author) {
        // A dc prefix declared anywhere in the text counts as declared.
        bool declared = text.find("xmlns:dc=") != std::string::npos;
        set_text(text, "creator", *edit.author,
                 declared ? "<dc:creator>" : "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">", close);
    }
    return text;
}

// Replaces only elements that already exist; with an empty fresh, missing ones stay missing.
std::optional<std::string> editAppProperties(std::string_view in, const Statistics& s) {
    if (!editable(in)) return std::nullopt;
    std::string text(in);
    set_text(text, "Application", "ORU Writer", "", "");
    set_text(text, "Words", std::to_string(s.words), "", "");
    set_text(text, "Characters", std::to_string(s.characters), "", "");
    set_text(text, "CharactersWithSpaces", std::to_string(s.charactersWithSpaces), "", "");
    set_text(text, "Paragraphs", std::to_string(s.paragraphs), "", "");
    return text;
}

// Looks at the package's own internal relationships and matches them by the ending of their type.
// The byte order mark is removed for editing and put back afterwards. Statistics are computed at
// most once, even when several extended parts exist.
opc::Package updateProperties(const SaveState& st, opc::Package pkg) {
    auto ends_with = [](std::string_view s, std::string_view end) {
        return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
    };
    std::optional<Statistics> stats;
    for (const auto& r : pkg.relsOf("/")) {
        if (r.external()) continue;
        bool core = ends_with(r.Type, "/metadata/core-properties");
        bool app = ends_with(r.Type, "/extended-properties");
        if (!core && !app) continue;
        std::string part = opc::resolveTarget("/", r.Target);
        opc::PartData data = pkg.partData(part);
        if (!data) continue;
        std::string raw(data->begin(), data->end());
        std::string bom;
        if (raw.rfind("\xEF\xBB\xBF", 0) == 0) {
            bom = raw.substr(0, 3);
            raw = raw.substr(3);
        }
        std::optional<std::string> edited;
        if (core) {
            edited = editCoreProperties(raw, CoreEdit{st.options.now, st.options.userName, st.options.author});
        } else {
            if (!stats) stats = statistics(st.doc);
            edited = editAppProperties(raw, *stats);
        }
        // A part that cannot be edited, or comes out unchanged, keeps its original bytes.
        if (!edited || *edited == raw) continue;
        std::string out = bom + *edited;
        pkg.parts.set(part, std::make_shared<const Bytes>(out.begin(), out.end()));
    }
    return pkg;
}

}  // namespace oru::docxdoc
