#pragma once
// The host's diagnostics: one line on standard error per failure, "oru-native-shell: " first.
// Tests point the sink elsewhere to read the lines.
#include <functional>
#include <string>

namespace oru::shell {

void diag(const std::string& what, const std::string& error);

// Replaces where the lines go (nullptr: standard error again). Returns the previous sink.
using DiagSink = std::function<void(const std::string& line)>;
DiagSink set_diag_sink(DiagSink sink);

}  // namespace oru::shell
