// oru: the command-line front of the core.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/language.h"
#include "base/version.h"

// The language is resolved from a prescan before parsing, so usage errors already come out
// translated. Progress follows whether stderr is a terminal, and escaping follows whether stdout
// is.
int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string language = oru::cli::resolve_language(oru::cli::lang_option(args), [](const char* n) { return std::getenv(n); });
    oru::i18n::Messages messages = oru::cli::cli_messages(language);
    bool terminal = ::isatty(STDERR_FILENO) == 1;
    oru::cli::Console console(stdout, stderr, terminal, ::isatty(STDOUT_FILENO) == 1);

    auto parsed = oru::cli::parse_args(args);
    if (auto* usage = std::get_if<oru::cli::UsageError>(&parsed)) {
        console.message(messages.t(usage->key, usage->params));
        // The hint goes straight to stderr, without the "oru:" prefix that message adds. Usage
        // errors exit with 2.
        std::fprintf(stderr, "%s\n", messages.t("cli.usage.hint").c_str());
        return 2;
    }
    const auto& options = std::get<oru::cli::Options>(parsed);
    if (options.command == oru::cli::Command::help) {
        console.print(messages.t("cli.help"));
        return 0;
    }
    if (options.command == oru::cli::Command::version) {
        console.print(std::string("oru ") + oru::kVersion);
        return 0;
    }
    try {
        int status = oru::cli::run_command(options, messages, console);
        // A failed flush, such as a full disk or a closed pipe, turns a successful run into status
        // 1.
        if (std::fflush(stdout) != 0) return 1;
        return status;
    } catch (const std::exception& e) {
        // Every expected failure is reported by the commands; this is a fault of the program.
        console.message(std::string("internal error: ") + e.what());
        return 1;
    }
}
