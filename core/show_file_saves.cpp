#include "core/show_file_saves.h"

#include <utility>

namespace spirelo {

namespace {
ShowFileSavedHook& Hook() {
    static ShowFileSavedHook hook;
    return hook;
}
}  // namespace

// Saves run on the window thread only, as does setting the hook.
void SetShowFileSavedHook(ShowFileSavedHook hook) { Hook() = std::move(hook); }

void ShowFileSaved(ShowFileKind kind, const std::string& path, uint64_t workDigest) {
    if (Hook()) Hook()(kind, path, workDigest);
}

}  // namespace spirelo
