// The bookclip store: named places in documents (page, zoom, scroll origin,
// rotation, layout), all of them in one flat file of fixed-size records at
// the path the host gives with every call ("kmvbookclip.dat" beside the
// engine info file when it gives none). At most 100 records; adding to a full file drops the oldest.
// Every operation reads what it needs and writes the whole file again
// (beside it first, then one rename).
//
// Record (1,319 bytes, numbers big-endian; no file header):
//   0     24    tag "Gintrex_BookClip_V3.50", zero-filled
//   24    1024  document path, zero-terminated
//   1048  256   bookclip name, zero-terminated
//   1304  2     page (1-based; 0 is read as 1)
//   1306  2     zoom (1/100 percent)
//   1308  4     x        1312  4  y
//   1316  1     rotation in quarter turns (signed)
//   1317  1     layout mode (1 continuous)
//   1318  1     0xFF
// A file whose size is not a multiple of 1,319 is read up to its last whole
// record; a rewrite drops the partial one.
#pragma once

#include <cstdint>

struct KrDocView;
struct KrSavedPosition;

constexpr int32_t kBookClipRecordSize = 1319;
constexpr int32_t kBookClipMaxRecords = 100;

// The host's bookclip record: the name, then the bookclip file's path.
struct KrBookClipRecord {
  char szClipName[256];
  char szFilePath[1024];
};
static_assert(sizeof(KrBookClipRecord) == 1280, "bookclip record layout");

// 0 added (also when the file cannot be opened), 1 refused, 2 the name is
// taken for this document, 3 this place is clipped already.
int32_t ViewerSetBookClip(KrDocView* view, const KrBookClipRecord* record);
// The name of the current document's bookclip number `index` (from 0) into
// the record's name field: 0 (found or not), 1 without view or record, 5
// when the file was damaged (it is emptied).
int32_t ViewerGetBookClipName(KrDocView* view, int32_t index, KrBookClipRecord* record);
// The number of the current document's bookclips (capped at the maximum);
// 0 also for a missing or damaged file.
int32_t ViewerGetBookClipCount(KrDocView* view, const KrBookClipRecord* record);
// 0, or 5 for a damaged file (emptied).
int32_t ViewerDeleteBookClip(KrDocView* view, const KrBookClipRecord* record);
int32_t ViewerDeleteBookclipforFile(KrDocView* view, const KrBookClipRecord* record,
                                    const char* document);
int32_t ViewerMoveBookclipforFile(KrDocView* view, const KrBookClipRecord* record, const char* from,
                                  const char* to);
int32_t ViewerCopyBookclipforFile(KrDocView* view, const KrBookClipRecord* record, const char* from,
                                  const char* to);
// Fills `out` (found flag set) from the current document's bookclip named
// in the record: 1 done (found or not; a missing file finds nothing), 0 for
// bad arguments or a damaged file.
int32_t ViewerLoadBookClip(KrDocView* view, const KrBookClipRecord* record, KrSavedPosition* out);
