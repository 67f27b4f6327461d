// Unsaved work around loads and the end: the sound window's thin side of the recovery copies.
#include "playback/ui/form_sound.h"

#include "core/seq_file.h"
#include "core/show_data.h"
#include "core/show_file_saves.h"
#include "core/track_file.h"
#include "platform/message_service.h"
#include "playback/ui/copy_notice.h"
#include "playback/ui/form_button.h"
#include "playback/unsaved_copies.h"

#include <QApplication>
#include <QPointer>

using namespace spirelo;

bool TFormSound::KeepWorkBeforeLoad(bool track, bool seq, bool byHand) {
    const KeepAnswer a =
        UnsavedCopiesInstance().KeepBeforeLoad(ShowDataInstance(), track, seq, byHand ? LoadAsk::ByHand : LoadAsk::Automatic);
    ShowCopyNotice();
    if (a.stop) Messages().warning(a.why);
    return !a.stop;
}

void TFormSound::KeepWorkAtEnd() { UnsavedCopiesInstance().KeepAtEnd(ShowDataInstance()); }

void TFormSound::ShowFilesTakenUp(bool track, bool seq) {
    ShowData& d = ShowDataInstance();
    // The controls have written their normalised values back (a name padded, a volume of 0
    // made 50): what is in memory now is the show as loaded.
    if (track) NoteTrackSaved(d);
    if (seq) NoteSeqSaved(d);
    UnsavedCopiesInstance().TakenUp(d, track, seq);
    ShowCopyNotice();
}

void TFormSound::ShowCopyNotice() {
    const std::string text = UnsavedCopiesInstance().Notice();
    if (text == copyNotice_) return;
    copyNotice_ = text;
    if (!text.empty()) StatuBarString(QString::fromStdString(text), kShowFilesNoticeMs);
    CopyNoticeLine::Show(FormButton, QString::fromStdString(text));
}

void TFormSound::connectCopies() {
    // A copy is written on its own thread: its notice is shown on this one.
    QPointer<TFormSound> self(this);
    UnsavedCopiesInstance().SetOnChange([self] {
        QMetaObject::invokeMethod(qApp, [self] { if (self) self->ShowCopyNotice(); }, Qt::QueuedConnection);
    });
    SetShowFileSavedHook([](ShowFileKind kind, const std::string& path, uint64_t digest) {
        UnsavedCopiesInstance().Saved(kind, path, digest);
    });
}

void TFormSound::disconnectCopies() {
    UnsavedCopiesInstance().SetOnChange(nullptr);
    SetShowFileSavedHook(nullptr);
    // Every copy on disk before the program's own ends begin: the worker logs and writes files.
    UnsavedCopiesInstance().WaitAll();
}
