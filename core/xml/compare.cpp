#include "xml/compare.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace oru::xml {

namespace {

// Joins the pieces of a message by appending (operator+ on a literal trips a false warning of
// g++ 12 about overlapping copies).
template <typename... Parts>
std::string cat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

std::string tag(std::string_view name) { return cat("<", name, ">"); }

// A child as compared: an element, or the text of a run of adjacent text records.
struct Item {
    const Node* element = nullptr;
    std::string text;
};

bool isBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::vector<Item> itemsOf(const Node& node, const CompareOptions& options) {
    std::vector<Item> out;
    bool inText = false;
    auto endText = [&] {
        if (inText && (out.back().text.empty() || (options.ignoreWhitespaceText && isBlank(out.back().text))))
            out.pop_back();
        inText = false;
    };
    for (const Node& c : node.children()) {
        if (c.is_text()) {
            if (!inText) out.emplace_back();
            inText = true;
            out.back().text += c.value();
        } else {
            endText();
            out.push_back({&c, {}});
        }
    }
    endText();
    return out;
}

// A value for a message: quoted, control characters shown, long values cut around `at`.
std::string shown(std::string_view s, std::size_t at = 0) {
    constexpr std::size_t kWindow = 60;
    std::size_t from = at > kWindow / 2 ? at - kWindow / 2 : 0;
    std::string out;
    if (from > 0) out += "...";
    out += '\'';
    for (std::size_t i = from; i < s.size() && i < from + kWindow; ++i) {
        char c = s[i];
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    out += '\'';
    if (from + kWindow < s.size()) out += "...";
    return out;
}

std::string describe(const Item& item) {
    return item.element ? tag(item.element->name()) : cat("text ", shown(item.text));
}

// The first attribute difference, as the text that follows the element's path.
std::optional<std::string> compareAttrs(const Node& a, const Node& b, const CompareOptions& options) {
    auto as = a.attrs(), bs = b.attrs();
    for (const Attr& x : as) {
        auto y = b.attr(x.name);
        if (!y) return cat("/@", x.name, ": ", shown(x.value), " vs (missing)");
        if (*y != x.value) {
            std::size_t at = std::mismatch(x.value.begin(), x.value.end(), y->begin(), y->end()).first - x.value.begin();
            return cat("/@", x.name, ": ", shown(x.value, at), " vs ", shown(*y, at));
        }
    }
    for (const Attr& y : bs)
        if (!a.attr(y.name)) return cat("/@", y.name, ": (missing) vs ", shown(y.value));
    if (!options.ignoreAttributeOrder) {
        for (std::size_t i = 0; i < as.size() && i < bs.size(); ++i) {
            if (as[i].name != bs[i].name)
                return cat(": attribute ", std::to_string(i + 1), " is @", as[i].name, " vs @", bs[i].name);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> compareTrees(const Node& a, const Node& b, const CompareOptions& options) {
    if (a.is_text() || b.is_text()) {
        if (a.is_text() && b.is_text()) {
            if (a.value() == b.value()) return std::nullopt;
            return cat("/text(): ", shown(a.value()), " vs ", shown(b.value()));
        }
        return cat("/: ", a.is_text() ? std::string("text") : tag(a.name()), " vs ",
                   b.is_text() ? std::string("text") : tag(b.name()));
    }
    if (a.name() != b.name()) return cat("/: ", tag(a.name()), " vs ", tag(b.name()));

    // Depth-first in document order, with an explicit stack so that any depth is fine. Each frame
    // is a pair of elements already known to have the same name, with the children still to match;
    // a frame keeps only its own step of the path, joined when a difference is reported.
    struct Frame {
        std::string step;  // "/w:p[3]"
        std::vector<Item> xs, ys;
        std::size_t next = 0;
        std::size_t texts = 0, textCount = 0;
        std::unordered_map<std::string_view, std::size_t> seen, count;  // element name -> so far, in all
    };
    std::vector<Frame> stack;
    auto pathOf = [&stack](std::string_view last = {}) {
        std::string out;
        for (const Frame& f : stack) out += f.step;
        out += last;
        return out;
    };
    auto enter = [&](const Node& x, const Node& y, std::string step) -> std::optional<std::string> {
        Frame f;
        f.step = std::move(step);
        stack.push_back(std::move(f));
        if (auto d = compareAttrs(x, y, options)) return cat(pathOf(), *d);
        Frame& top = stack.back();
        top.xs = itemsOf(x, options);
        top.ys = itemsOf(y, options);
        for (const Item& item : top.xs) {
            if (item.element)
                ++top.count[item.element->name()];
            else
                ++top.textCount;
        }
        return std::nullopt;
    };
    if (auto d = enter(a, b, cat("/", a.name()))) return d;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const std::size_t i = f.next;
        if (i == f.xs.size() || i == f.ys.size()) {
            if (f.xs.size() != f.ys.size()) {
                const Item& extra = f.xs.size() > f.ys.size() ? f.xs[i] : f.ys[i];
                return cat(pathOf(), ": ", std::to_string(f.xs.size()), " vs ", std::to_string(f.ys.size()),
                           " children; the first unmatched is ", describe(extra));
            }
            stack.pop_back();
            continue;
        }
        ++f.next;
        const Item& x = f.xs[i];
        const Item& y = f.ys[i];
        if (!x.element != !y.element || (x.element && x.element->name() != y.element->name()))
            return cat(pathOf(), ": child ", std::to_string(i + 1), " is ", describe(x), " vs ", describe(y));
        if (!x.element) {
            ++f.texts;
            if (x.text == y.text) continue;
            std::size_t at = std::mismatch(x.text.begin(), x.text.end(), y.text.begin(), y.text.end()).first - x.text.begin();
            std::string step = f.textCount > 1 ? cat("/text()[", std::to_string(f.texts), "]") : std::string("/text()");
            return cat(pathOf(step), ": ", shown(x.text, at), " vs ", shown(y.text, at));
        }
        // Like XPath: the position among same-named siblings, shown only when there are several.
        std::size_t n = ++f.seen[x.element->name()];
        std::string step = cat("/", x.element->name());
        if (f.count[x.element->name()] > 1) step += cat("[", std::to_string(n), "]");
        // f may move when enter() grows the stack: nothing of it is used after this call.
        if (auto d = enter(*x.element, *y.element, std::move(step))) return d;
    }
    return std::nullopt;
}

std::optional<std::string> compareXml(std::string_view a, std::string_view b, const CompareOptions& options,
                                      const ParseOptions& parse) {
    Document da, db;
    try {
        da = xml::parse(a, parse);
    } catch (const Error& e) {
        return cat("first text does not parse: ", e.what());
    }
    try {
        db = xml::parse(b, parse);
    } catch (const Error& e) {
        return cat("second text does not parse: ", e.what());
    }
    return compareTrees(da.root(), db.root(), options);
}

}  // namespace oru::xml
