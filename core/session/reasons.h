#pragma once
// Why an open, a save or a rename failed. Every failure reaches the user once, through the report
// callback, as a reason, the document's or file's name (or none) and, for some, the code of the
// error behind it; the message is the text of the reason in the open or the save error group.
#include <optional>
#include <string>
#include <string_view>

#include "session/ui.h"

namespace oru::session {

// Beside the reasons of every session: `encrypted` (protected by a password), `odt_template` (an
// ODT template, "template"), `missing` (the file does not exist), `memory` (not enough memory to
// open it) and `save_memory` (not enough memory to save it, "saveMemory").
enum class Reason {
    empty, size, legacy, rtf, package, unknown, damaged, read, write, rename, unsaveable,
    encrypted, odt_template, missing, memory, save_memory
};

// The code of the failure to open or save that ran out of memory.
inline constexpr std::string_view kOutOfMemory = "format/out-of-memory";

struct Failure {
    Reason reason;
    std::optional<std::string> name;
    std::optional<std::string> code;
};

std::string_view reason_name(Reason r);
std::optional<Reason> parse_reason(std::string_view name);
// "open.error.<reason>", or "save.error.<reason>" for write, rename, unsaveable and saveMemory.
std::string message_key(Reason r);
// Only open errors offer to try another file.
bool offers_retry(Reason r);
// The message shown: the reason's text with the name (its controls and direction marks shown as
// escapes), or "Untitled" when there is none.
std::string failure_message(const Failure& f, const Translate& t);
// The reason of a reader's or writer's error by its code: running out of memory and a document
// protected by a password have their own; any other error is `damaged` (open) or `unsaveable`
// (save).
Reason open_failure_reason(std::string_view code);
Reason save_failure_reason(std::string_view code);
// What the notice shows under Details: the code, or the reason when there is no code.
std::string failure_detail(const Failure& f);

}  // namespace oru::session
