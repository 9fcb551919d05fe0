/*
 * Adapts a message set's lookup into the session's translation function.
 */
#include "session/ui.h"

namespace oru::session {

Translate translate_with(const i18n::Messages& messages) {
    return [&messages](std::string_view key, const i18n::Params& params) { return messages.t(key, params); };
}

}  // namespace oru::session
