#pragma once
// The command line's arguments: the command, its files and its options, or the usage error that
// stops it (exit status 2). Options may come before or after the files, in the usual forms
// ("-o DIR", "-oDIR", "--output-dir DIR", "--output-dir=DIR"); "--" ends the options.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "i18n/messages.h"
#include "session/format.h"

namespace oru::cli {

enum class Command { help, version, convert, info, text };

struct Options {
    Command command = Command::help;
    std::vector<std::string> files;        // convert: IN OUT, or the inputs with output_dir
    std::optional<std::string> output_dir;
    std::optional<session::Format> to;     // convert: --to, or OUT's extension
    bool strict = false;
    bool force = false;
    bool verbose = false;
    std::optional<std::string> lang;       // "en" or "fr" as given by --lang
};

// A usage error: the message key (in the command line's catalogue) and its values.
struct UsageError {
    std::string key;
    i18n::Params params;
    friend bool operator==(const UsageError&, const UsageError&) = default;
};

std::variant<Options, UsageError> parse_args(const std::vector<std::string_view>& args);

// The format a file name's extension says (.docx, .odt, .md, .markdown, .txt, any case).
std::optional<session::Format> format_from_extension(std::string_view name);

// The value of --lang, looked for before the rest is parsed so that the usage errors themselves
// are in the user's language; nothing when absent or not a language of the catalogue.
std::optional<std::string> lang_option(const std::vector<std::string_view>& args);

}  // namespace oru::cli
