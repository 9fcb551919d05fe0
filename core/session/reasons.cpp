/*
 * Names each failure reason, parses names back, and turns a failure into its message key, shown
 * text and detail. A reason belongs to the save message group exactly when it offers no retry.
 */
#include "session/reasons.h"

#include "session/visible.h"

namespace oru::session {

namespace {
// Every reason, in the order parse_reason tries them.
constexpr Reason kAll[] = {Reason::empty,     Reason::size,         Reason::legacy,  Reason::rtf,
                           Reason::package,   Reason::unknown,      Reason::damaged, Reason::read,
                           Reason::write,     Reason::rename,       Reason::unsaveable, Reason::encrypted,
                           Reason::odt_template, Reason::missing,   Reason::memory,  Reason::save_memory};

// Case-sensitive suffix test; a tail longer than s never matches.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
}

std::string_view reason_name(Reason r) {
    switch (r) {
    case Reason::empty: return "empty";
    case Reason::size: return "size";
    case Reason::legacy: return "legacy";
    case Reason::rtf: return "rtf";
    case Reason::package: return "package";
    case Reason::unknown: return "unknown";
    case Reason::damaged: return "damaged";
    case Reason::read: return "read";
    case Reason::write: return "write";
    case Reason::rename: return "rename";
    case Reason::unsaveable: return "unsaveable";
    case Reason::encrypted: return "encrypted";
    // The name differs from the enumerator: odt_template prints and parses as "template".
    case Reason::odt_template: return "template";
    case Reason::missing: return "missing";
    case Reason::memory: return "memory";
    case Reason::save_memory: return "saveMemory";
    }
    return "unknown";
}

std::optional<Reason> parse_reason(std::string_view name) {
    for (Reason r : kAll)
        if (reason_name(r) == name) return r;
    return std::nullopt;
}

bool offers_retry(Reason r) {
    return r != Reason::write && r != Reason::rename && r != Reason::unsaveable && r != Reason::save_memory;
}

// The readers name a document protected by a password with a code of their own area ending in
// "/encrypted" ("odf/parse-error/encrypted").
Reason open_failure_reason(std::string_view code) {
    // The exact out-of-memory code is checked first; then any code ending in "/encrypted";
    // everything else, an empty code included, is damaged.
    if (code == kOutOfMemory) return Reason::memory;
    if (ends_with(code, "/encrypted")) return Reason::encrypted;
    return Reason::damaged;
}

Reason save_failure_reason(std::string_view code) { return code == kOutOfMemory ? Reason::save_memory : Reason::unsaveable; }

std::string message_key(Reason r) {
    // Example: missing gives "open.error.missing", write gives "save.error.write".
    return std::string(offers_retry(r) ? "open.error." : "save.error.") + std::string(reason_name(r));
}

std::string failure_message(const Failure& f, const Translate& t) {
    // An empty name counts as none and shows the untitled text.
    std::string name = f.name && !f.name->empty() ? visible_name(*f.name) : t("doc.untitled", {});
    return t(message_key(f.reason), {{"name", name}});
}

std::string failure_detail(const Failure& f) { return f.code ? *f.code : std::string(reason_name(f.reason)); }

}  // namespace oru::session
