// Note reference marks: the numbering of footnotes and endnotes in body order, in the format and
// from the start the settings give, restarting per section when asked.
#include <cmath>

#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"

namespace oru::docxdoc::detail {

namespace {

// Marks longer than this fall back to digits (a hostile start value must not make huge texts).
constexpr long long kMaxRepeat = 64;

// Builds the numeral greedily, largest value first, in lowercase. For example, 14 takes "x"
// (leaving 4) and then "iv", giving "xiv". Values of 4000 and above repeat "m" n/1000 times, which
// is why noteMark checks n/1000 against kMaxRepeat first.
std::string roman(long long n) {
    static const std::pair<int, const char*> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                        {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                        {5, "v"},    {4, "iv"},   {1, "i"}};
    std::string out;
    for (const auto& [v, s] : table)
        while (n >= v) out += s, n -= v;
    return out;
}

// Shifts only ASCII a–z. Every other byte is left as it is, so multi-byte UTF-8 text passes
// through unchanged.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

struct Numbering {
    std::string format;
    long long start = 1;
    bool restart = false;
};

// Starts from the defaults: "decimal" for footnotes, "lowerRoman" for endnotes, and start 1. Later
// children overwrite earlier ones of the same name. An empty w:numFmt keeps the default.
Numbering numbering_of(const std::optional<xml::Node>& pr, bool endnotes) {
    Numbering n;
    n.format = endnotes ? "lowerRoman" : "decimal";
    if (!pr) return n;
    for (const auto& c : pr->children()) {
        if (!c.is_element()) continue;
        auto v = c.attr_or("w:val", "");
        if (c.name() == "w:numFmt" && !v.empty()) n.format = std::string(v);
        else if (c.name() == "w:numStart") {
            // A start is only taken when it is finite and its magnitude is below 1e9, so the cast
            // cannot overflow. It is floored, so 2.7 gives 2 and -0.5 gives -1.
            double s = docx::to_number(v);
            if (std::isfinite(s) && std::fabs(s) < 1e9) n.start = static_cast<long long>(std::floor(s));
        } else if (c.name() == "w:numRestart") {
            // Any value other than "eachSect" turns restarting off, including an empty one.
            n.restart = v == "eachSect";
        }
    }
    return n;
}

// One note reference: which counter it belongs to, and whether it carries its own mark and so
// takes no number.
struct Ref {
    bool endnote = false;
    bool custom = false;
};

// The note references among a node list, typed and raw, in order.
std::vector<Ref> references(const NodeSource& src) {
    std::vector<Ref> out;
    RawVisit v;
    // Typed references without customMarkFollows count as numbered.
    v.noteRef = [&](const docx::NoteReference& r) { out.push_back({r.endnote, r.customMarkFollows.value_or(false)}); };
    v.raw = [&](const xml::Node& root) {
        walkRaw(root, [&](const xml::Node& n) {
            if (n.name() == "w:footnoteReference" || n.name() == "w:endnoteReference") {
                auto cm = n.attr("w:customMarkFollows");
                // In raw XML the attribute counts as custom whenever it is present and is not "0",
                // "false" or "off"; an empty value therefore counts as custom.
                bool custom = cm && !(*cm == "0" || *cm == "false" || *cm == "off");
                out.push_back({n.name() == "w:endnoteReference", custom});
                return false;
            }
            return true;
        });
    };
    for (const auto& n : src.nodes) visitNode(n, v);
    return out;
}

}  // namespace

// Numbers below 1, unknown formats, and marks that would pass the repeat cap all fall back to
// decimal digits. Letters repeat after z: 1 gives "a", 27 gives "aa", 28 gives "bb". The chicago
// format cycles through four symbols and repeats one more time for each full cycle, so 5 gives
// "**".
std::string noteMark(long long n, std::string_view format) {
    if (n >= 1) {
        if ((format == "lowerRoman" || format == "upperRoman") && n / 1000 <= kMaxRepeat) {
            std::string r = roman(n);
            return format == "upperRoman" ? upper(r) : r;
        }
        if ((format == "lowerLetter" || format == "upperLetter") && (n - 1) / 26 < kMaxRepeat) {
            char c = static_cast<char>((format == "upperLetter" ? 'A' : 'a') + (n - 1) % 26);
            return std::string(static_cast<std::size_t>((n - 1) / 26 + 1), c);
        }
        if (format == "chicago" && (n - 1) / 4 < kMaxRepeat) {
            static const char* symbols[] = {"*", "\u2020", "\u2021", "\u00A7"};
            std::string out;
            for (long long i = 0; i <= (n - 1) / 4; ++i) out += symbols[(n - 1) % 4];
            return out;
        }
    }
    return std::to_string(n);
}

// Maps each section's start block id to its index in the body. A section with no start, or with an
// id not in the body, starts at 0. If ids repeat, emplace keeps the first index.
std::vector<long> sectionStarts(const std::vector<SectionOrigin>& sections, const std::vector<model::BlockPtr>& body) {
    std::map<std::string, long> index;
    for (std::size_t i = 0; i < body.size(); ++i) index.emplace(body[i]->id, static_cast<long>(i));
    std::vector<long> out;
    for (const auto& s : sections) {
        long at = 0;
        if (s.section->start)
            if (auto it = index.find(*s.section->start); it != index.end()) at = it->second;
        out.push_back(at);
    }
    return out;
}

// Takes the last section whose start is at or before topIndex, and section 0 otherwise. For
// example, with starts {0, 5, 9} and topIndex 7 the result is 1.
std::size_t sectionAt(const std::vector<long>& starts, long topIndex) {
    std::size_t at = 0;
    for (std::size_t s = 1; s < starts.size(); ++s)
        if (starts[s] <= topIndex) at = s;
    return at;
}

// Walks the body islands in order and gives each note reference the next number of its own
// counter. References inside other islands still advance the counters, so later marks stay in step
// with the page. A second pass copies each mark into the note's own story.
void makeNoteMarks(Shared& sh, const std::vector<SectionOrigin>& sections, const std::vector<model::BlockPtr>& body,
                   const StoryBlocks& notes) {
    const docx::ReadResult& read = *sh.read;
    Numbering foot = numbering_of(read.settings ? read.settings->footnotePr : std::nullopt, false);
    Numbering end = numbering_of(read.settings ? read.settings->endnotePr : std::nullopt, true);
    long long nextFoot = foot.start, nextEnd = end.start;
    std::size_t section = 0;
    std::vector<long> starts = sectionStarts(sections, body);
    std::map<std::string, std::string> marks;  // note island id -> its mark
    for (auto& rec : sh.islands) {
        if (rec.story != "body") continue;
        // Counters reset only when the section index changes, so the first section keeps the
        // starting values it already has.
        if (foot.restart || end.restart) {
            std::size_t s = sectionAt(starts, rec.topIndex);
            if (s != section) {
                section = s;
                if (foot.restart) nextFoot = foot.start;
                if (end.restart) nextEnd = end.start;
            }
        }
        const docx::NoteReference* own = nullptr;
        // The island's own reference is the first NoteReference among its run children; the loop
        // stops there.
        if (rec.kind() == "note")
            for (const auto& n : rec.src->nodes)
                if (const auto* c = std::get_if<const docx::RunChild*>(&n))
                    if ((own = std::get_if<docx::NoteReference>(*c))) break;
        if (own) {
            bool endnote = own->endnote;
            Value::Object p;
            // A custom mark gets no text and uses up no number.
            if (own->customMarkFollows.value_or(false)) {
                p.emplace_back("note", Value(endnote ? "endnote" : "footnote"));
            } else {
                // Taking a reference to the counter lets next++ advance the right one.
                long long& next = endnote ? nextEnd : nextFoot;
                std::string mark = noteMark(next++, endnote ? end.format : foot.format);
                p.emplace_back("text", Value(mark));
                p.emplace_back("note", Value(endnote ? "endnote" : "footnote"));
                p.emplace_back("mark", Value(true));
                // Marks are stored under the island id so the second pass can find the matching
                // note story.
                marks[rec.id()] = mark;
            }
            rec.preview() = Value::object(std::move(p));
            continue;
        }
        // Custom references are skipped here as well, so both paths count the same way.
        for (const Ref& r : references(*rec.src))
            if (!r.custom) ++(r.endnote ? nextEnd : nextFoot);
    }
    // The mark inside each note: the first note island of the story's first paragraph.
    std::map<const model::Inline*, IslandRec*> byInline;
    // Lets an inline found in a note story lead back to its island record.
    for (auto& rec : sh.islands)
        if (rec.inl) byInline[rec.inl.get()] = &rec;
    for (const auto& [id, blocks] : notes) {
        auto m = marks.find(id);
        // Only notes that received a mark are handled, and only when the story opens with a
        // paragraph.
        if (m == marks.end() || blocks.empty() || !blocks.front()->is_paragraph()) continue;
        for (const auto& in : blocks.front()->inlines) {
            // Only the first note island of that paragraph is considered. The loop breaks after it
            // even if the island has no record.
            if (in->type != model::InlineType::Island || in->kind != "note") continue;
            auto it = byInline.find(in.get());
            if (it != byInline.end())
                it->second->preview() = it->second->preview().with("text", Value(m->second)).with("mark", Value(true));
            break;
        }
    }
}

}  // namespace oru::docxdoc::detail
