#pragma once
// The commands of the command line, each through the document session: convert (one file, or
// several into a folder), info and text. They return the exit status: 0 when every file went
// through, 1 when a file could not be read or written.
#include "cli/args.h"
#include "cli/console.h"
#include "i18n/messages.h"

namespace oru::cli {

int run_command(const Options& options, const i18n::Messages& messages, Console& console);

}  // namespace oru::cli
