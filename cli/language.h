#pragma once
// The language of the command line's messages: --lang when given, else the locale of the
// environment as POSIX orders it (LC_ALL, then LC_MESSAGES, then LANG), with GNU's LANGUAGE list
// first when the locale is not the plain C one. Any language without a catalogue gives English.
#include <functional>
#include <optional>
#include <string>

#include "i18n/messages.h"

namespace oru::cli {

using Getenv = std::function<const char*(const char* name)>;

std::string resolve_language(const std::optional<std::string>& flag, const Getenv& getenv);

// The message instance of the command line: the interface catalogues with the command line's own
// texts (the "cli" group) merged in, in that language.
i18n::Messages cli_messages(const std::string& language);

// The command line's own catalogue file as built in ({ "en": {...}, "fr": {...} }).
std::string_view cli_catalog_json();

}  // namespace oru::cli
