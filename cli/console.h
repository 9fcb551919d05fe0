#pragma once
// Standard output for results, standard error for messages; on a terminal, a batch shows one
// progress line on standard error that is rewritten in place and cleared before any message.
#include <cstdio>
#include <string>

namespace oru::cli {

class Console {
public:
    Console(std::FILE* out, std::FILE* err, bool progress_line) : out_(out), err_(err), progress_(progress_line) {}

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
    bool shown_ = false;
};

}  // namespace oru::cli
