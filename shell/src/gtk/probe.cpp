/*
 * probe_from_environment reads the two probe variables, removes them from the environment and
 * loads the script file, at most 1 MiB. probe_after_load puts the request into a shared optional,
 * so the callback it returns runs the script only on the first finished load of one window. The
 * script runs in the page as the body of an async function, its value is made into JSON text, and
 * that text, or a {"probeError": ...} object, is written atomically to the result path.
 */
#include "gtk/probe.h"

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "platform/diag.h"

namespace oru::shell {

namespace {

// 1u << 20 is 1048576 bytes.
constexpr std::uintmax_t kMaxScriptBytes = 1u << 20;

// Failures are logged, not thrown, because this runs inside a WebKit callback.
void write_result(const std::filesystem::path& path, const std::string& text) {
    try {
        oru::write_file_atomically(path, as_bytes(text));
    } catch (const std::exception& e) {
        diag("the probe result was not written: ", e.what());
    }
}

}  // namespace

std::optional<ProbeRequest> probe_from_environment() {
    const char* script_env = std::getenv("ORU_WRITER_PROBE_SCRIPT");
    const char* result_env = std::getenv("ORU_WRITER_PROBE_RESULT");
    // Copied first, because the strings getenv returned may not survive unsetenv.
    std::string script = script_env ? script_env : "", result = result_env ? result_env : "";
    // Programs the host starts (a browser for a link, the new version after an update) do not
    // inherit the probe.
    unsetenv("ORU_WRITER_PROBE_SCRIPT");
    unsetenv("ORU_WRITER_PROBE_RESULT");
    if (script.empty() || result.empty()) return std::nullopt;
    try {
        Bytes text = oru::read_file(script, kMaxScriptBytes);
        return ProbeRequest{std::string(text.begin(), text.end()), result};
    } catch (const std::exception& e) {
        diag("the probe script was not read: ", e.what());
        return std::nullopt;
    }
}

std::function<void(const std::string&, WebKitWebView*)> probe_after_load(ProbeRequest request, std::string label) {
    auto pending = std::make_shared<std::optional<ProbeRequest>>(std::move(request));
    return [pending, label](const std::string& loaded, WebKitWebView* view) {
        // Loads of other windows, a null view, and every load after the first are ignored.
        if (loaded != label || !view || !*pending) return;
        // The request moves to the heap as callback data; the completion callback takes it back
        // into a unique_ptr.
        auto* probe = new ProbeRequest(std::move(**pending));
        pending->reset();  // once: a reload runs nothing
        // The script's value is awaited and stringified, so a script returning undefined yields no
        // string and is reported below as no JSON value.
        std::string body = "return JSON.stringify(await (async () => {\n" + probe->script + "\n})());";
        webkit_web_view_call_async_javascript_function(
            view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* res, gpointer data) {
                std::unique_ptr<ProbeRequest> probe(static_cast<ProbeRequest*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
                std::string text;
                if (!value) {
                    text = nlohmann::json{{"probeError", error && error->message ? error->message : "unknown error"}}.dump();
                } else {
                    char* s = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
                    text = s ? s : nlohmann::json{{"probeError", "the script gave no JSON value"}}.dump();
                    g_free(s);
                    g_object_unref(value);
                }
                if (error) g_error_free(error);
                write_result(probe->result, text);
            },
            probe);
    };
}

}  // namespace oru::shell
