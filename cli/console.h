#pragma once
// Standard output for results, standard error for messages; on a terminal, a batch shows one
// progress line on standard error that is rewritten in place and cleared before any message.
// Results written to a terminal have their control characters escaped, so a document cannot move
// the cursor or send the terminal commands; to a file or a pipe they go byte for byte.
#include <cstdio>
#include <string>

namespace oru::cli {

class Console {
public:
    Console(std::FILE* out, std::FILE* err, bool progress_line, bool out_terminal = false)
        : out_(out), err_(err), progress_(progress_line), out_terminal_(out_terminal) {}

    // A result line on standard output.
    void print(const std::string& line);
    // A message on standard error, prefixed with the program's name.
    void message(const std::string& text);
    // The progress line (only on a terminal).
    void status(const std::string& text);
    void clear_status();

private:
    std::FILE* out_;
    std::FILE* err_;
    bool progress_;
    bool out_terminal_;
    bool shown_ = false;
};

}  // namespace oru::cli
