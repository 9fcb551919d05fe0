// The host's readers of outside data: the two state files, the update manifest, minisign keys
// and signatures, versions, application-origin paths and launched addresses. The first byte
// picks the reader.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "lib/assets.h"
#include "lib/window_state.h"
#include "launch/file_uri.h"
#include "launch/links.h"
#include "update/minisign.h"
#include "update/semver.h"
#include "update/update_state.h"
#include "update/updater.h"

using namespace oru::shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 8) {
        case 0:
            if (auto s = parse_window_state(text)) {
                // What was read writes back the same.
                if (parse_window_state(format_window_state(*s)) != s) __builtin_trap();
                (void)fit_to_monitors(*s, {{0, 0, 1920, 1040}, {-2147483647, -5, 4294967295LL, 100}});
            }
            break;
        case 1: {
            UpdateState s = parse_update_state(text);
            if (parse_update_state(format_update_state(s)) != s) __builtin_trap();
            break;
        }
        case 2:
            try {
                (void)parse_manifest(text, "linux-x86_64-portable");
            } catch (const std::runtime_error&) {
            }
            break;
        case 3:
            try {
                (void)parse_minisign_key(text);
            } catch (const std::runtime_error&) {
            }
            break;
        case 4:
            try {
                auto sig = parse_minisign_signature(text);
                (void)signed_version(sig);
            } catch (const std::runtime_error&) {
            }
            break;
        case 5:
            if (auto v = parse_semver(text)) (void)compare_semver(*v, *v);
            break;
        case 6:
            (void)belongs_to_app(text);
            (void)classify_link(text);
            (void)looks_like_uri(text);
            // A launched address yields an absolute path that holds no NUL, or nothing.
            if (auto path = path_from_file_uri(text))
                if (!path->starts_with('/') || path->find('\0') != std::string::npos) __builtin_trap();
            break;
        case 7: {
            static const AssetTable empty{};
            (void)serve(empty, text, {});
            break;
        }
    }
    return 0;
}
