#pragma once
// Why an open, a save or a rename failed. Every failure reaches the user once, through the report
// callback, as a reason, the document's or file's name (or none) and, for some, the code of the
// error behind it; the message is the text of the reason in the open or the save error group.
#include <optional>
#include <string>
#include <string_view>

#include "session/ui.h"

namespace oru::session {

enum class Reason { empty, size, legacy, rtf, package, unknown, damaged, read, write, rename, unsaveable };

struct Failure {
    Reason reason;
    std::optional<std::string> name;
    std::optional<std::string> code;
};

std::string_view reason_name(Reason r);
std::optional<Reason> parse_reason(std::string_view name);
// "open.error.<reason>", or "save.error.<reason>" for write, rename and unsaveable.
std::string message_key(Reason r);
// Only open errors offer to try another file.
bool offers_retry(Reason r);
// The message shown: the reason's text with the name, or "Untitled" when there is none.
std::string failure_message(const Failure& f, const Translate& t);
// What the notice shows under Details: the code, or the reason when there is no code.
std::string failure_detail(const Failure& f);

}  // namespace oru::session
