// The engine info file: the last place and the label of up to 100 recently
// viewed documents, kept at the host's bookmark path. The file has no image
// in memory between calls: every operation reads what it needs and writes
// the whole file again (beside it first, then one rename, so a failed write
// leaves the old file as it was).
//
// File (every number big-endian):
//   0            19    tag "Gintrex_info_file", zero-filled
//   19 + 1320 i  1320  record i (i < 100), oldest first
// Record:
//   0     1024  document path, zero-terminated (empty: a damaged record)
//   1024  4     file size when written (low 32 bits)
//   1028  4     file modification time when written (seconds)
//   1032  2     zoom (1/100 percent)
//   1034  4     position x        1038  4  position y
//   1042  2     page (1-based; 0 is read as 1)
//   1044  1     rotation in quarter turns (signed)
//   1045  1     continuous layout (1/0)  1046  1  reading view (1/0)
//   1047  1     0xFF              1048  1  0
//   1049  7     "<LABEL>"         1056  256  label, zero-terminated
//   1312  8     "</LABEL>"
//
// Result codes: 1 success; 0 refused or nothing done; -1 out of memory; -3
// bookmarks disabled for this document; -4 file missing, unreadable,
// unwritable or damaged; -259 bad argument or record not found.
#pragma once

#include <cstdint>

struct KrDocView;
struct KrSavedPosition;

constexpr int32_t kInfoTagSize = 19;
constexpr int32_t kInfoRecordSize = 1320;
constexpr int32_t kInfoMaxRecords = 100;

// The host's label record: label text (256 bytes) then document path (1,024
// bytes), both zero-terminated.
struct KrBookmarkLabel {
  char szLabel[256];
  char szFilePath[1024];
};
static_assert(sizeof(KrBookmarkLabel) == 1280, "label record layout");

// 1 when the file holds a record of `path` (with `checkStamp`, only when the
// record's size and time equal the file's current ones); else 0.
int32_t ViewerIsSavedBookmarkInfo(const char* path, int32_t checkStamp);
// Fills `out` from the current document's record (found flag set) and sets
// the view's record count and index: 1 after a complete scan, 0 when the
// file could not be read. Damaged records are passed over, never applied.
int32_t ViewerLoadBookmarkInfo(KrDocView* view, KrSavedPosition* out);
// The number of records (0 to 100).
int32_t ViewerGetBookmarkCount();
// The label record of index `index`: 1, -259, -4 or -1.
int32_t ViewerGetBookmarkLabel(int32_t index, KrBookmarkLabel* out);
// Relabels a record (the current document's when `record` names none);
// `updatePosition` also writes the current view into it. 1, 0, -1, -3, -4
// or -259.
int32_t ViewerSetBookmarkLabel(KrDocView* view, const KrBookmarkLabel* record,
                               int32_t updatePosition);
// Deletes every record (`all`) or the record of `path`: 1 written, else 0.
int32_t ViewerDeleteBookmarkInfo(int32_t all, const char* path);
// Writes the current document's place as the newest record (the close and
// the save-bookmark command): 1 written, else 0.
int32_t ViewerSaveBookmarkInfo(KrDocView* view, int32_t save);
