#pragma once
// What the session needs from the user interface, and nothing more: a translation function, a
// modal question whose answer arrives later, an error report, a transient note and a change
// signal. The page and the command line each supply these, so both drive the same session.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/messages.h"

namespace oru::session {

struct Failure;

using Translate = std::function<std::string(std::string_view key, const i18n::Params& params)>;

struct Button {
    std::string label;
    std::string value;
    bool primary = false;
};

struct Question {
    std::string title;
    std::string message;
    std::vector<Button> buttons;
};

struct Ui {
    Translate t;
    // Shows the question; `answer` is called once with the chosen button's value ("cancel" when
    // the question is closed).
    std::function<void(const Question&, std::function<void(const std::string& value)> answer)> ask;
    std::function<void(const Failure&)> report;
    std::function<void(const std::string& text)> note;
    std::function<void()> changed;
    // Counts shown in texts in the interface language's form; plain digits when absent.
    std::function<std::string(double)> number;
};

// A translation function over a message instance (which must outlive it).
Translate translate_with(const i18n::Messages& messages);

}  // namespace oru::session
