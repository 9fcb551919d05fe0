/*
 * Turns the program's arguments into Options or into the UsageError that stops the run. parse_args
 * makes one pass, looking each option up in kOptions through find_long or find_short. The apply
 * lambda sets the option's field and records its long name in `given`, and every other argument is
 * kept as an operand. After the pass, help and version win over everything else, the first operand
 * picks the command, and the remaining operands become files checked against that command's rules.
 * lang_option is a separate, lighter scan that runs before parse_args, and known_language is
 * shared by both.
 */
#include "cli/args.h"

#include "i18n/language.h"
#include "session/file_names.h"

namespace oru::cli {

namespace {

using session::Format;

// One option: its long name, its one-letter form (0 when it has none) and whether it needs a
// value.
struct Spec {
    std::string_view long_name;
    char short_name;
    bool takes_value;
};

constexpr Spec kOptions[] = {
    {"output-dir", 'o', true}, {"to", 't', true},    {"strict", 0, false}, {"force", 'f', false},
    {"lang", 0, true},         {"verbose", 'v', false}, {"help", 'h', false}, {"version", 0, false},
};

// Linear search over the eight entries; nullptr means the option is unknown, which parse_args
// reports with the name as written.
const Spec* find_long(std::string_view name) {
    for (const auto& s : kOptions)
        if (s.long_name == name) return &s;
    return nullptr;
}

const Spec* find_short(char c) {
    for (const auto& s : kOptions)
        if (s.short_name == c) return &s;
    return nullptr;
}

// The key plus at most one "name" parameter; the notFor error appends its "command" parameter
// afterwards.
UsageError error(std::string key, std::optional<std::string> name = std::nullopt) {
    UsageError e{std::move(key), {}};
    if (name) e.params.emplace_back("name", std::move(*name));
    return e;
}

// The value is first cut to its primary language, so the tests expect "fr_CA" and "FR-be" to give
// "fr". Only en and fr pass; anything else is nullopt.
std::optional<std::string> known_language(std::string_view value) {
    std::string lang = i18n::primary_language(value);
    if (lang == "en" || lang == "fr") return lang;
    return std::nullopt;
}

// Options that only mean something to convert.
bool convert_only(std::string_view name) { return name == "output-dir" || name == "to" || name == "strict" || name == "force"; }

}  // namespace

// The suffix comparison ignores case, so "OUT.Markdown" gives md. A name like "notes" or "b.pdf"
// gives nullopt, which parse_args reports as noFormat.
std::optional<Format> format_from_extension(std::string_view name) {
    using session::ends_with_ignoring_case;
    if (ends_with_ignoring_case(name, ".docx")) return Format::docx;
    if (ends_with_ignoring_case(name, ".odt")) return Format::odt;
    if (ends_with_ignoring_case(name, ".md") || ends_with_ignoring_case(name, ".markdown")) return Format::md;
    if (ends_with_ignoring_case(name, ".txt")) return Format::txt;
    return std::nullopt;
}

// Returns at the first --lang it meets. A trailing "--lang" with no value does not match either
// test and the scan ends with nullopt. An unknown language also gives nullopt here, while
// parse_args still reports it as badLang.
std::optional<std::string> lang_option(const std::vector<std::string_view>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // After "--" every argument is a file name, even one spelled "--lang=fr".
        if (args[i] == "--") break;
        if (args[i] == "--lang" && i + 1 < args.size()) return known_language(args[i + 1]);
        // substr on a shorter argument just returns the whole argument, so short arguments compare
        // unequal without going out of range.
        if (args[i].substr(0, 7) == "--lang=") return known_language(args[i].substr(7));
    }
    return std::nullopt;
}

// Options may come anywhere among the operands because operands are only sorted into command and
// files after the whole pass.
std::variant<Options, UsageError> parse_args(const std::vector<std::string_view>& args) {
    Options o;
    std::vector<std::string> operands;
    std::vector<std::string> given;  // long names of the options seen, for the checks below
    bool help = false, version = false;

    // Every option goes through here, from either the long or the short form, so `given` always
    // holds long names; the convert-only check later relies on that.
    auto apply = [&](const Spec& s, std::string_view value) -> std::optional<UsageError> {
        given.emplace_back(s.long_name);
        std::string_view n = s.long_name;
        if (n == "output-dir") {
            // "--output-dir=" or "-o ''" would otherwise name the current directory without saying
            // so.
            if (value.empty()) return error("cli.usage.emptyName");
            o.output_dir = std::string(value);
        }
        else if (n == "to") {
            // The tests expect "pdf" and "DOCX" to be rejected, so the accepted names are exact.
            auto f = session::parse_format(value);
            if (!f) return error("cli.usage.badFormat", std::string(value));
            o.to = f;
        } else if (n == "lang") {
            auto l = known_language(value);
            if (!l) return error("cli.usage.badLang", std::string(value));
            o.lang = l;
        } else if (n == "strict") o.strict = true;
        else if (n == "force") o.force = true;
        else if (n == "verbose") o.verbose = true;
        else if (n == "help") help = true;
        else if (n == "version") version = true;
        return std::nullopt;
    };

    // The index moves past an option's separate value inside the loop, so that value is never also
    // read as an operand.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        if (a == "--") {
            for (++i; i < args.size(); ++i) operands.emplace_back(args[i]);
            break;
        }
        // A bare "--" was handled just above, and "-" alone has size 1, so neither reaches the
        // long-option branch.
        if (a.size() > 2 && a.substr(0, 2) == "--") {
            std::string_view body = a.substr(2);
            auto eq = body.find('=');
            // With no '=', eq is npos and the whole body is the name.
            std::string_view name = body.substr(0, eq);
            const Spec* s = find_long(name);
            if (!s) return error("cli.usage.unknownOption", "--" + std::string(name));
            std::string_view value;
            if (eq != std::string_view::npos) {
                // For example, "--strict=yes" fails here, because a flag cannot carry a value.
                if (!s->takes_value) return error("cli.usage.noValue", "--" + std::string(name));
                value = body.substr(eq + 1);
            } else if (s->takes_value) {
                // The next argument is taken as the value even if it starts with a dash, so "--to
                // -x" sets the format to "-x" (which then fails as badFormat).
                if (i + 1 >= args.size()) return error("cli.usage.missingValue", "--" + std::string(name));
                value = args[++i];
            }
            if (auto e = apply(*s, value)) return *e;
            continue;
        }
        // "-" alone falls through to the operands.
        if (a.size() > 1 && a[0] == '-') {
            // A cluster of short options; one that takes a value takes the rest or the next argument.
            for (std::size_t j = 1; j < a.size(); ++j) {
                const Spec* s = find_short(a[j]);
                if (!s) return error("cli.usage.unknownOption", "-" + std::string(1, a[j]));
                std::string_view value;
                if (s->takes_value) {
                    // "-oout" gives "out" and "-tmd" gives "md". Otherwise the whole next argument
                    // is the value.
                    if (j + 1 < a.size()) value = a.substr(j + 1);
                    else if (i + 1 < args.size()) value = args[++i];
                    else return error("cli.usage.missingValue", "-" + std::string(1, a[j]));
                    // Ends the cluster, so the letters used as a value are not read as further
                    // options.
                    j = a.size();
                }
                // "-fv" applies force, then verbose. In "-vx", verbose is applied before the
                // unknown x stops the parse.
                if (auto e = apply(*s, value)) return *e;
            }
            continue;
        }
        operands.emplace_back(a);
    }

    // Command stays at its default, help, even when the command or files are wrong, because their
    // checks come after this.
    if (help) return o;  // command help, whatever else was given
    if (version) {
        o.command = Command::version;
        return o;
    }
    // For example, "-v" alone leaves no operand.
    if (operands.empty()) return error("cli.usage.noCommand");
    std::string command = operands.front();
    operands.erase(operands.begin());
    if (command == "convert") o.command = Command::convert;
    else if (command == "info") o.command = Command::info;
    else if (command == "text") o.command = Command::text;
    else if (command == "help") return o;
    else return error("cli.usage.unknownCommand", command);
    o.files = std::move(operands);
    // An empty name is no file: said here, before it reaches a message as an empty quote.
    for (const auto& f : o.files)
        if (f.empty()) return error("cli.usage.emptyName");

    // info and text take one or more files and none of output-dir, to, strict or force. The first
    // such option seen is the one reported.
    if (o.command != Command::convert) {
        for (const auto& n : given)
            if (convert_only(n)) {
                UsageError e = error("cli.usage.notFor", "--" + n);
                e.params.emplace_back("command", command);
                return e;
            }
        if (o.files.empty()) return error("cli.usage.noFiles", command);
        return o;
    }
    // Batch mode. Each input gets its own output name in the folder, so there is no OUT extension
    // to take the format from, and --to is required.
    if (o.output_dir) {
        if (o.files.empty()) return error("cli.usage.convertFiles");
        if (!o.to) return error("cli.usage.batchFormat");
        return o;
    }
    // Without a folder, convert is exactly IN OUT. One, three or zero files all give convertFiles.
    if (o.files.size() != 2) return error("cli.usage.convertFiles");
    if (!o.to) {
        // The format comes from OUT only when --to was not given. For example, "b.md" gives md.
        o.to = format_from_extension(o.files[1]);
        if (!o.to) return error("cli.usage.noFormat", o.files[1]);
    }
    return o;
}

}  // namespace oru::cli
