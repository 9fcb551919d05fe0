#include "cli/console.h"

#include "session/visible.h"

namespace oru::cli {

void Console::print(const std::string& line) {
    const std::string& shown = out_terminal_ ? session::terminal_text(line) : line;
    std::fwrite(shown.data(), 1, shown.size(), out_);
    std::fputc('\n', out_);
}

void Console::message(const std::string& text) {
    clear_status();
    std::fprintf(err_, "oru: %s\n", text.c_str());
    std::fflush(err_);
}

void Console::status(const std::string& text) {
    if (!progress_) return;
    // Back to the start of the line, erase it, write the new state.
    std::fprintf(err_, "\r\033[K%s", text.c_str());
    std::fflush(err_);
    shown_ = true;
}

void Console::clear_status() {
    if (!shown_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    shown_ = false;
}

}  // namespace oru::cli
