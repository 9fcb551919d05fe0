#pragma once
// The developer probe: runs one script in the main window's page once it has loaded and writes
// the script's JSON result to a file, so that a test can look into the page of the built
// executable from outside its process.
//
// It is off unless the process is started with both ORU_WRITER_PROBE_SCRIPT (a file holding the
// body of an async function) and ORU_WRITER_PROBE_RESULT (where the result goes) in its
// environment, and it exists only in builds made with the CMake option ORU_HOST_PROBE (on for
// development, off for distributed builds). Only whoever starts the process chooses its
// environment: neither the page nor a document can turn the probe on or choose its files. The
// script runs with the page's own rights, and its result comes back through the engine's
// evaluation call, not through a host command, so the page gains nothing it could call.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace oru::shell {

struct ProbeRequest {
    std::string script;             // the body of an async function; its value is written as JSON
    std::filesystem::path result;   // written once, atomically
};

// The request the environment asks for; nullopt when the probe is off. Takes both variables out
// of the environment (call it while the process has one thread). A script that cannot be read
// is reported on standard error and leaves the probe off.
std::optional<ProbeRequest> probe_from_environment();

// The after-load callback of the GTK platform: runs the script on the first finished load of the
// window labelled `label` and writes {"probeError": text} when the script fails.
std::function<void(const std::string& label, WebKitWebView* view)> probe_after_load(ProbeRequest request,
                                                                                      std::string label);

}  // namespace oru::shell
