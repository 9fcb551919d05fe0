#pragma once
// File managers hand a program the documents to open as paths or as "file://" addresses; this
// turns such an address back into the local path it names.
#include <optional>
#include <string>
#include <string_view>

namespace oru::shell {

// True when `arg` is written as an address ("scheme://..."), whatever its scheme: such an
// argument is never taken as a path relative to the working folder.
bool looks_like_uri(std::string_view arg);

// The local path a "file://" address names: its host must be empty or "localhost", and its path
// is percent-decoded. nullopt for any other address, another host, a query or fragment, a bad or
// NUL escape, or an escaped "/" (which no file name can hold).
std::optional<std::string> path_from_file_uri(std::string_view uri);

}  // namespace oru::shell
