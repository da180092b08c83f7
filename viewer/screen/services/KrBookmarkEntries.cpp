#include "viewer/screen/services/KrBookmarkEntries.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "platform/KrExport.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/files/ViewerBookClip.h"
#include "viewer/screen/files/ViewerInfoFile.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/screen/services/ViewerServices.h"

namespace {

// The current document when the engine is ready, else null.
KrDocView* Ready() { return KrIsDocumentOpen() ? KrGetDocument() : nullptr; }

KrDocView* ReadyUnrestricted() {
  KrDocView* doc = Ready();
  return doc != nullptr && !ViewerDocIsRestricted(doc) ? doc : nullptr;
}

// A copy of a path in slash form, cut to 1,023 bytes.
struct PathCopy {
  explicit PathCopy(const char* path) {
    if (path == nullptr) return;
    std::strncpy(text, path, sizeof text - 1);
    KrNormalizePath(text);
    given = true;
  }
  const char* get() const { return given ? text : nullptr; }
  char text[1024] = {};
  bool given = false;
};

const KrBookClipRecord* Clip(const void* record) {
  return static_cast<const KrBookClipRecord*>(record);
}

}  // namespace

KR_EXPORT int32_t KrGetBookmarkCount(void) { return ViewerGetBookmarkCount(); }

KR_EXPORT int32_t KrGetBookmarkLabel(int32_t index, void* record) {
  return ViewerGetBookmarkLabel(index, static_cast<KrBookmarkLabel*>(record));
}

KR_EXPORT int32_t KrSetBookmarkLabel(const void* record, int32_t flag) {
  KrDocView* doc = Ready();
  if (doc == nullptr) return 0;
  return ViewerSetBookmarkLabel(doc, static_cast<const KrBookmarkLabel*>(record), flag ? 1 : 0);
}

KR_EXPORT int32_t KrDeleteBookmarkLable(int32_t mode, const char* path) {
  if (path == nullptr && mode != 1) return 0;
  const PathCopy copy(path);
  return ViewerDeleteBookmarkInfo(mode == 1 ? 1 : 0, copy.get()) == 1 ? 1 : 0;
}

KR_EXPORT int32_t KrIsSavedBookmarkInfo(const char* path) {
  if (path == nullptr) return 0;
  const PathCopy copy(path);
  int32_t answer = 0;
  KIB_TRY(KrGetContext()) { answer = ViewerIsSavedBookmarkInfo(copy.get(), 1); }
  KIB_CATCH(failure) {
    (void)failure;
    answer = 0;
  }
  return answer;
}

KR_EXPORT int32_t KrSetBookClip(const void* record) {
  KrDocView* doc = Ready();
  return doc != nullptr ? ViewerSetBookClip(doc, Clip(record)) : 0;
}

KR_EXPORT int32_t KrGetBookClipName(int32_t index, void* record) {
  KrDocView* doc = Ready();
  return doc != nullptr ? ViewerGetBookClipName(doc, index, static_cast<KrBookClipRecord*>(record))
                        : 0;
}

KR_EXPORT int32_t KrGetBookClipCount(const void* record) {
  KrDocView* doc = Ready();
  return doc != nullptr ? ViewerGetBookClipCount(doc, Clip(record)) : 0;
}

KR_EXPORT int32_t KrDeleteBookClip(const void* record) {
  KrDocView* doc = Ready();
  return doc != nullptr ? ViewerDeleteBookClip(doc, Clip(record)) : 0;
}

KR_EXPORT int32_t KrDeleteBookclipforFile(const void* record, const char* document) {
  KrDocView* doc = Ready();
  const PathCopy copy(document);
  return doc != nullptr ? ViewerDeleteBookclipforFile(doc, Clip(record), copy.get()) : 0;
}

KR_EXPORT int32_t KrMoveBookclipforFile(const void* record, const char* from, const char* to) {
  KrDocView* doc = Ready();
  const PathCopy a(from), b(to);
  return doc != nullptr ? ViewerMoveBookclipforFile(doc, Clip(record), a.get(), b.get()) : 0;
}

KR_EXPORT int32_t KrCopyBookclipforFile(const void* record, const char* from, const char* to) {
  KrDocView* doc = Ready();
  const PathCopy a(from), b(to);
  return doc != nullptr ? ViewerCopyBookclipforFile(doc, Clip(record), a.get(), b.get()) : 0;
}

int32_t ViewerSaveInfoFile(KrDocView* document, int32_t save, int32_t) {
  return ViewerSaveBookmarkInfo(document, save);
}

int32_t KrSaveBookmarkPosition() {
  KrDocView* doc = ReadyUnrestricted();
  return doc != nullptr && ViewerSaveInfoFile(doc, 1, 0) != 0 ? 1 : 0;
}

int32_t KrBookClipStep(KrEventProcessFn) {
  KrDocView* doc = ReadyUnrestricted();
  return doc != nullptr && ViewerRestoreInfoPosition(doc, 1, 0) != 0 ? 1 : 0;
}

int32_t KrWriteBookClip(const char* name, const char* file, KrEventProcessFn callback) {
  KrDocView* doc = ReadyUnrestricted();
  if (doc == nullptr || name == nullptr || file == nullptr) return 0;
  const int32_t before = doc->m_nCurPage;
  const int32_t answer = ViewerApplyBookClip(doc, name, file, 1);
  if (answer == 1 && doc->m_nCurPage != before && callback != nullptr) {
    // The bookclip went to another page: the host hears of the page change.
    int32_t change[3] = {1, doc->m_nCurPage, KrGetPageCount()};
    PostEngineCall(12, 60, 1, callback, change);
  }
  if (answer != 6) return answer;
  // The bookclip lies beyond the pages loaded so far: the host is told.
  alignas(KrEngineCommand) uint8_t header[kKrCommandHeaderSize];
  KrInitCommand(header, 29, kKrCommandHeaderSize, 60, callback);
  PostCallbackMessage(reinterpret_cast<const KrEngineCommand*>(header), answer, doc->m_nCurPage,
                      KrGetPageCount());
  return 0;
}
