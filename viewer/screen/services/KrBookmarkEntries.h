// The host's bookmark labels and bookclips, and the engine state operations
// of the bookmark and bookclip commands. The exported functions run on the
// host's thread and hand the current document to the engine info file
// (ViewerInfoFile.h) and the bookclip store (ViewerBookClip.h).
//
// Records: a label record is the label text (256 bytes) then the document
// path (1,024 bytes); a bookclip record the clip name (256 bytes) then the
// bookclip file's path (1,024 bytes); texts zero-terminated.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "viewer/host/KrHostMessage.h"

KR_BEGIN_C
// The number of label records in the engine info file.
KR_EXPORT_ATTR int32_t KrGetBookmarkCount(void);
// The label record of that index: 1; -259 for a null record or an index
// outside the count; -4 when the file cannot be read or is no info file;
// -1 when memory runs out.
KR_EXPORT_ATTR int32_t KrGetBookmarkLabel(int32_t index, void* record);
// Stores the label record for the current document (a non-zero flag also
// writes the current place); the info file's answer, 0 when not ready.
KR_EXPORT_ATTR int32_t KrSetBookmarkLabel(const void* record, int32_t flag);
// Deletes every entry (mode 1) or the entry of `path`: 1 when deleted. A
// null path passes only with mode 1.
KR_EXPORT_ATTR int32_t KrDeleteBookmarkLable(int32_t mode, const char* path);
// 1 when the info file holds an up-to-date record of the file.
KR_EXPORT_ATTR int32_t KrIsSavedBookmarkInfo(const char* path);
// The bookclip store's answers (ViewerBookClip.h); 0 when not ready.
KR_EXPORT_ATTR int32_t KrSetBookClip(const void* record);
KR_EXPORT_ATTR int32_t KrGetBookClipName(int32_t index, void* record);
KR_EXPORT_ATTR int32_t KrGetBookClipCount(const void* record);
KR_EXPORT_ATTR int32_t KrDeleteBookClip(const void* record);
KR_EXPORT_ATTR int32_t KrDeleteBookclipforFile(const void* record, const char* document);
KR_EXPORT_ATTR int32_t KrMoveBookclipforFile(const void* record, const char* from, const char* to);
KR_EXPORT_ATTR int32_t KrCopyBookclipforFile(const void* record, const char* from, const char* to);
KR_END_C

// The bookmark commands of the event core (ready, not restricted):
// saves the current place into the info file (1 written);
int32_t KrSaveBookmarkPosition();
// applies the info file's place of the current document (1 applied);
int32_t KrBookClipStep(KrEventProcessFn callback);
// applies the bookclip `name` of the bookclip file `file`; a bookclip beyond
// the pages loaded so far tells the host (originating type 60) and answers 0.
int32_t KrWriteBookClip(const char* name, const char* file, KrEventProcessFn callback);
