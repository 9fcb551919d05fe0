#include "session/reasons.h"

namespace oru::session {

namespace {
constexpr Reason kAll[] = {Reason::empty,   Reason::size,    Reason::legacy, Reason::rtf,
                           Reason::package, Reason::unknown, Reason::damaged, Reason::read,
                           Reason::write,   Reason::rename,  Reason::unsaveable};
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
    }
    return "unknown";
}

std::optional<Reason> parse_reason(std::string_view name) {
    for (Reason r : kAll)
        if (reason_name(r) == name) return r;
    return std::nullopt;
}

bool offers_retry(Reason r) { return r != Reason::write && r != Reason::rename && r != Reason::unsaveable; }

std::string message_key(Reason r) {
    return std::string(offers_retry(r) ? "open.error." : "save.error.") + std::string(reason_name(r));
}

std::string failure_message(const Failure& f, const Translate& t) {
    std::string name = f.name && !f.name->empty() ? *f.name : t("doc.untitled", {});
    return t(message_key(f.reason), {{"name", name}});
}

std::string failure_detail(const Failure& f) { return f.code ? *f.code : std::string(reason_name(f.reason)); }

}  // namespace oru::session
