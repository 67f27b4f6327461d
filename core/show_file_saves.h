// Who needs to know when a show file was written whole: the recovery copies, which are
// cleared or set aside by what a save wrote, whichever window saved it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace spirelo {

enum class ShowFileKind { Track, Seq };

// Called on the saving thread after each save that put a whole show file at path, with the
// work digest the show in memory had then (the file's own, as NoteTrackSaved/NoteSeqSaved take it).
using ShowFileSavedHook = std::function<void(ShowFileKind kind, const std::string& path, uint64_t workDigest)>;
void SetShowFileSavedHook(ShowFileSavedHook hook);   // an empty one removes it
void ShowFileSaved(ShowFileKind kind, const std::string& path, uint64_t workDigest);

}  // namespace spirelo
