// Paragraphs and headings, and the runs inside them: text with the marks of the enclosing spans
// and links, spaces, tabs and line breaks, pictures, islands and markers.
#include <charconv>
#include <cmath>

#include "base/utf.h"
#include "odtdoc/open_context.h"
#include "odtdoc/units.h"

namespace oru::odtdoc::detail {

namespace {

// More spaces than this from one text:s are shown as this many (the source keeps the count).
constexpr std::int64_t kMaxSpaces = 1000;

// Only these four ASCII characters count as white space for collapsing and for trimming font
// family names.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Accepts exactly "#" followed by six hex digits in either case, e.g. "#1a2B3c"; shorter forms
// such as "#abc" are rejected, so no color mark is set.
bool isHex6(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (char c : s.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Digits with at most one dot: "12.5" builds v=12, then the dot sets scale 0.1 and '5' adds 0.5. A
// second dot, a sign or any other character gives nothing, as does "." alone.
std::optional<double> number(std::string_view s) {
    // A plain decimal number; the unit check is the caller's.
    if (s.empty()) return std::nullopt;
    double v = 0, scale = 0;
    bool digits = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (scale > 0) {
                v += (c - '0') * scale;
                scale /= 10;
            } else {
                v = v * 10 + (c - '0');
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            return std::nullopt;
        }
    }
    if (!digits || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The first family of fo:font-family, without quotes.
std::string firstFamily(std::string_view v) {
    auto comma = v.find(',');
    auto f = v.substr(0, comma);
    while (!f.empty() && isWhite(f.front())) f.remove_prefix(1);
    while (!f.empty() && isWhite(f.back())) f.remove_suffix(1);
    // Matching quotes of either kind are stripped: "'My Font', serif" gives My Font; a lone or
    // mismatched quote is left in place.
    if (f.size() >= 2 && (f.front() == '\'' || f.front() == '"') && f.back() == f.front()) f = f.substr(1, f.size() - 2);
    return std::string(f);
}

// The marks given by the text properties of an automatic style.
Value textMarks(Value marks, const std::vector<odf::OwnedAttr>& props) {
    for (const auto& a : props) {
        const std::string& v = a.value;
        if (a.name == "fo:font-weight") {
            int n = 0;
            // A numeric weight counts only when the whole value parses: "700" sets bold true,
            // "400" sets it false, and "bolder" changes nothing.
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            bool isNumber = ec == std::errc() && p == v.data() + v.size();
            if (v == "bold" || (isNumber && n >= 600)) marks = marks.with("bold", true);
            else if (v == "normal" || isNumber) marks = marks.with("bold", false);
        } else if (a.name == "fo:font-style") {
            if (v == "italic" || v == "oblique") marks = marks.with("italic", true);
            else if (v == "normal") marks = marks.with("italic", false);
        } else if (a.name == "style:text-underline-style") {
            // Any underline style other than "none" is reduced to "single"; "none" removes an
            // inherited underline mark.
            if (v != "none") marks = marks.with("underline", "single");
            else marks = marks.without("underline");
        } else if (a.name == "style:text-line-through-style") {
            marks = marks.with("strike", v != "none");
        } else if (a.name == "style:text-position") {
            // "super 58%" or "33%" (leading digit 1 to 9) give sup, "sub" or "-33%" give sub, and
            // "0%" gives neither, so existing marks stay. Setting one removes the other.
            bool super = v.compare(0, 5, "super") == 0 || (!v.empty() && v[0] >= '1' && v[0] <= '9');
            bool sub = v.compare(0, 3, "sub") == 0 || (v.size() >= 2 && v[0] == '-' && v[1] >= '0' && v[1] <= '9');
            if (super) marks = marks.without("sub").with("sup", true);
            else if (sub) marks = marks.without("sup").with("sub", true);
        } else if (a.name == "fo:font-size") {
            // Only point sizes are taken: "11pt" gives 11, while "0pt", "12px" or "pt" are
            // ignored.
            if (v.size() > 2 && v.compare(v.size() - 2, 2, "pt") == 0)
                if (auto n = number(std::string_view(v).substr(0, v.size() - 2)); n && *n > 0) marks = marks.with("size", *n);
        } else if (a.name == "fo:color") {
            if (isHex6(v)) marks = marks.with("color", upper(v));
        } else if (a.name == "fo:background-color") {
            if (isHex6(v)) marks = marks.with("highlight", upper(v));
        } else if (a.name == "style:font-name") {
            if (!v.empty()) marks = marks.with("font", v);
        }
    }
    // fo:font-family is used only when no style:font-name set the font, whatever the order of the
    // attributes.
    if (!marks.has("font"))
        for (const auto& a : props)
            if (a.name == "fo:font-family") {
                auto f = firstFamily(a.value);
                if (!f.empty()) marks = marks.with("font", f);
            }
    return marks;
}

// A paragraph or span style without a text group gives no language.
std::optional<std::string> textLang(const std::vector<odf::OwnedAttr>* props) {
    if (!props) return std::nullopt;
    auto l = attrOf(*props, "fo:language");
    auto c = attrOf(*props, "fo:country");
    return languageTag(l ? std::optional<std::string_view>(*l) : std::nullopt,
                       c ? std::optional<std::string_view>(*c) : std::nullopt);
}

Value alignOf(const std::string& v) {
    if (v == "start" || v == "left") return "left";
    if (v == "center") return "center";
    if (v == "end" || v == "right") return "right";
    // ODF "justify" maps to "both"; any other value gives null and leaves the alignment unset.
    if (v == "justify") return "both";
    return Value();
}

// The layout properties of a paragraph's automatic style.
Value paragraphProps(Value props, const std::vector<odf::OwnedAttr>& p) {
    // Indents and spacings are gathered separately and added only when at least one value
    // converted, so no empty objects are set.
    Value indent = Value::empty_object(), spacing = Value::empty_object();
    for (const auto& a : p) {
        if (a.name == "fo:text-align") {
            Value al = alignOf(a.value);
            if (!al.is_null()) props = props.with("align", al);
        } else if (a.name == "fo:keep-with-next") {
            if (a.value == "always") props = props.with("keepNext", true);
        } else if (a.name == "fo:break-before") {
            if (a.value == "page") props = props.with("pageBreakBefore", true);
        } else if (a.name == "fo:margin-left") {
            if (auto t = modelTwips(a.value)) indent = indent.with("left", *t);
        } else if (a.name == "fo:margin-right") {
            if (auto t = modelTwips(a.value)) indent = indent.with("right", *t);
        } else if (a.name == "fo:text-indent") {
            if (auto t = modelTwips(a.value)) {
                // A negative first-line indent is stored as a positive "hanging" value; zero sets
                // neither.
                if (*t > 0) indent = indent.with("firstLine", *t);
                else if (*t < 0) indent = indent.with("hanging", -*t);
            }
        } else if (a.name == "fo:margin-top") {
            if (auto t = modelTwips(a.value)) spacing = spacing.with("before", *t);
        } else if (a.name == "fo:margin-bottom") {
            if (auto t = modelTwips(a.value)) spacing = spacing.with("after", *t);
        }
    }
    if (indent.size()) props = props.with("indent", indent);
    if (spacing.size()) props = props.with("spacing", spacing);
    return props;
}

}  // namespace

// Walks the runs of one paragraph.
struct RunWalker {
    RunWalker(Context& c, const StoryScope& s, odt::NodePtr p, std::string id)
        : ctx(c), scope(s), paragraph(std::move(p)), blockId(std::move(id)) {}
    Context& ctx;
    const StoryScope& scope;
    odt::NodePtr paragraph;
    std::string blockId;
    model::Inlines out;
    std::vector<Marker> markers;
    std::vector<std::size_t> waiting;  // markers still without the run they stand before
    // Starting true drops white space at the paragraph start: "  a \n b" collapses to "a b". A
    // trailing space is kept.
    bool lastSpace = true;             // white space collapses, and none at the paragraph start
    // Once the budget is spent, each further text:s still yields one space, because the count is
    // raised back to 1 below.
    std::int64_t spacesLeft = 1000000; // budget of spaces from text:s in one paragraph
    // The language of the text inlines: unset until the first, then the one shared, or "" when
    // they differ or one has none.
    std::optional<std::string> lang;

    // Ties a run to its top-level run, its enclosing span/link chain and its paragraph, and gives
    // every waiting marker this run as the one it stands before. The waiting list is cleared even
    // inside a deletion preview, where nothing is recorded.
    void record(const odt::RunPtr& run, const odt::RunPtr& top, const std::vector<odt::RunPtr>& chain) {
        if (!ctx.inner) {
            auto& info = ctx.runs[keyOf(run)];
            info.run = run;
            info.top = top;
            info.chain = chain;
            info.paragraph = paragraph;
            for (auto i : waiting) markers[i].before = run;
        }
        waiting.clear();
    }

    void noteLang(const std::optional<std::string>& l) {
        std::string v = l ? *l : std::string();
        // The first text inline sets the language; any later one that differs, or has none, turns
        // it into "" for good.
        if (!lang) lang = v;
        else if (*lang != v) lang = std::string();
    }

    std::string collapse(std::string_view s) {
        std::string t;
        t.reserve(s.size());
        for (char c : s) {
            if (isWhite(c)) {
                if (!lastSpace) t += ' ';
                lastSpace = true;
            } else {
                t += c;
                lastSpace = false;
            }
        }
        return t;
    }

    void text(const odt::RunPtr& run, const odt::RunPtr& top, const std::vector<odt::RunPtr>& chain, std::string_view value,
              const Value& marks, const std::optional<std::string>& l) {
        std::string t = collapse(value);
        // Text that collapses to nothing adds no inline and no record, so waiting markers move on
        // to the next run.
        if (t.empty()) return;
        out.push_back(model::text_node(utf8_to_utf16(t), marks, toSrc(run)));
        record(run, top, chain);
        noteLang(l);
    }

    Value spanMarks(const odt::SpanRun& s, Value marks, std::optional<std::string>& l) {
        if (s.bold) marks = marks.with("bold", true);
        if (s.italic) marks = marks.with("italic", true);
        if (s.strike) marks = marks.with("strike", true);
        if (!s.styleName) return marks;
        // An automatic style adds its parent as charStyle and its text properties; a name with no
        // automatic style is used directly as the charStyle, with no property marks.
        if (const auto* a = ctx.autoStyle(scope, "text", *s.styleName)) {
            if (a->parentStyleName) marks = marks.with("charStyle", *a->parentStyleName);
            if (const auto* props = a->group("text")) {
                marks = textMarks(marks, *props);
                if (auto sl = textLang(props)) l = sl;
            }
        } else {
            marks = marks.with("charStyle", *s.styleName);
        }
        return marks;
    }

    void walk(const odt::Runs& runs, std::vector<odt::RunPtr>& chain, const odt::RunPtr& topRun, const Value& marks,
              const std::optional<std::string>& l) {
        for (const auto& run : runs) {
            // A run at the top level is its own top; nested runs carry the top-level run they sit
            // under.
            const odt::RunPtr& top = chain.empty() ? run : topRun;
            switch (run->type) {
                case odt::RunType::text:
                    text(run, top, chain, odt::as<odt::TextRun>(run)->value, marks, l);
                    break;
                case odt::RunType::span: {
                    const auto* s = odt::as<odt::SpanRun>(run);
                    // Each span works on copies of the marks and language, so its styling ends
                    // with the span and siblings are unaffected.
                    std::optional<std::string> sl = l;
                    Value m = spanMarks(*s, marks, sl);
                    if (s->runs) {
                        chain.push_back(run);
                        walk(*s->runs, chain, top, m, sl);
                        chain.pop_back();
                    } else if (s->value) {
                        text(run, top, chain, *s->value, m, sl);
                    }
                    break;
                }
                case odt::RunType::space: {
                    std::int64_t n = odt::as<odt::SpaceRun>(run)->count;
                    // text:s with count 5000 gives 1000 spaces; a count of 0 or less still gives
                    // one space.
                    if (n > kMaxSpaces) n = kMaxSpaces;
                    if (n > spacesLeft) n = spacesLeft;
                    if (n < 1) n = 1;
                    spacesLeft -= n;
                    out.push_back(model::text_node(std::u16string(static_cast<std::size_t>(n), u' '), marks, toSrc(run)));
                    record(run, top, chain);
                    noteLang(l);
                    // The spaces count as content, so white space in the following text still
                    // yields one space.
                    lastSpace = false;
                    break;
                }
                case odt::RunType::tab:
                case odt::RunType::line_break:
                    out.push_back(model::break_node(run->type == odt::RunType::tab ? "tab" : "line", toSrc(run)));
                    record(run, top, chain);
                    // After a line break leading white space on the new line is dropped; after a
                    // tab it is not.
                    lastSpace = run->type == odt::RunType::line_break;
                    break;
                case odt::RunType::link: {
                    const auto* link = odt::as<odt::LinkRun>(run);
                    // "#sec1" becomes an anchor "sec1"; any other href, including an empty one, is
                    // kept as given.
                    Value target = !link->href.empty() && link->href[0] == '#'
                                       ? Value::object({{"anchor", link->href.substr(1)}})
                                       : Value::object({{"href", link->href}});
                    chain.push_back(run);
                    walk(link->runs, chain, top, marks.with("link", target), l);
                    chain.pop_back();
                    break;
                }
                case odt::RunType::frame:
                    out.push_back(ctx.frameInline(run, scope, blockId));
                    record(run, top, chain);
                    lastSpace = false;
                    break;
                case odt::RunType::note:
                    out.push_back(ctx.noteIsland(run, scope));
                    record(run, top, chain);
                    lastSpace = false;
                    break;
                case odt::RunType::element: {
                    const auto* e = odt::as<odt::ElementRun>(run);
                    if (Context::isMarker(e->element.name())) {
                        if (ctx.inner) {
                            // Inside a deletion's content a marker is shown as nothing.
                            out.push_back(model::island_node({.id = ctx.nextId(),
                                                              .kind = "object",
                                                              .label = std::string(e->element.name()),
                                                              .preview = Value::object({{"hidden", true}})}));
                        } else {
                            // Outside a deletion preview a marker produces no inline: it waits in
                            // markers until record() gives it the next run, and a marker with no
                            // later run keeps a null one.
                            markers.push_back({run, chain, nullptr});
                            waiting.push_back(markers.size() - 1);
                        }
                        break;
                    }
                    out.push_back(ctx.elementIsland(run, scope));
                    record(run, top, chain);
                    lastSpace = false;
                    break;
                }
            }
        }
    }
};

// Takes the style and layout of the paragraph's automatic style, walks its runs into inlines,
// appends its kept extra elements as islands and stores its markers in the origin.
BlockPtr Context::convertParagraph(const odt::NodePtr& node, const StoryScope& scope, const std::optional<ListScope>& list) {
    const auto* p = odt::as<odt::Paragraph>(node);
    std::string id = nextId();
    std::optional<std::string> style;
    Value props = Value::empty_object();
    if (p->type == odt::NodeType::heading)
        props = props.with("outlineLevel", p->outlineLevel < 1 ? 1 : p->outlineLevel > 9 ? 9 : p->outlineLevel);
    std::optional<std::string> paraLang;
    if (p->styleName) {
        if (const auto* a = autoStyle(scope, "paragraph", *p->styleName)) {
            // The paragraph's named style is the automatic style's parent; a name matching no
            // automatic style is taken as the named style itself. An empty result is dropped
            // below.
            style = a->parentStyleName;
            if (const auto* pp = a->group("paragraph")) props = paragraphProps(props, *pp);
            paraLang = textLang(a->group("text"));
        } else {
            style = *p->styleName;
        }
    }
    if (style && style->empty()) style.reset();

    RunWalker w(*this, scope, node, id);
    std::vector<odt::RunPtr> chain;
    w.walk(p->runs, chain, nullptr, Value::empty_object(), paraLang);
    // Kept children that are neither markers nor change markers show at the end.
    for (const auto& c : p->extras.children) {
        // Markers and change markers among the extra children are skipped; every other one becomes
        // an island after all the runs, whatever its place in the source.
        if (isMarker(c.name())) continue;
        auto n = c.name();
        if (n == "text:change" || n == "text:change-start" || n == "text:change-end") continue;
        auto e = std::make_shared<odt::ElementRun>();
        e->element = c;
        w.out.push_back(elementIsland(e, scope));
    }
    if (!inner && !w.markers.empty()) origin.markers[keyOf(node)] = std::move(w.markers);

    std::optional<std::string> lang;
    // The paragraph gets a language only when all its text shares one non-empty tag that differs
    // from the document language.
    if (w.lang && !w.lang->empty() && (!docLang || *docLang != *w.lang)) lang = *w.lang;
    std::optional<model::ListRef> ref;
    if (list) ref = model::ListRef{list->id, list->level};
    return model::paragraph_node({.id = id,
                                  .style = style,
                                  .props = props,
                                  .list = ref,
                                  .inlines = std::move(w.out),
                                  .lang = lang,
                                  .src = inner ? nullptr : toSrc(node)});
}

}  // namespace oru::odtdoc::detail
