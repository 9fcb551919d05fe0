/*
 * Builds each diagnostic as one prefixed line and hands it to the installed sink or, with none, to
 * standard error, which is flushed at once.
 */
#include "platform/diag.h"

#include <cstdio>
#include <mutex>

namespace oru::shell {
namespace {
std::mutex sink_mutex;
DiagSink sink;
}  // namespace

void diag(const std::string& what, const std::string& error) {
    std::string line = "oru-native-shell: " + what + error + "\n";
    // Held during the write as well, so lines from several threads never interleave and never
    // reach a sink that set_diag_sink is swapping.
    std::lock_guard lock(sink_mutex);
    if (sink) {
        sink(line);
    } else {
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
}

DiagSink set_diag_sink(DiagSink next) {
    std::lock_guard lock(sink_mutex);
    DiagSink old = std::move(sink);
    sink = std::move(next);
    return old;
}

}  // namespace oru::shell
