/*
 * Keeps saved positions and labels on disk as one flat list of fixed-size records. ReadInfo turns
 * the file into a vector of whole records, which the query functions scan. The label, delete and
 * save functions first drop the damaged records, then edit the vector and hand it to WriteInfo.
 * Order in the vector stands for age: the front record is evicted first, and a save puts its
 * document at the back. SetCounters carries the resulting count and index into the view, where
 * ViewerGetBookmarkCount can answer from them without reading the file.
 */
#include "viewer/screen/files/ViewerInfoFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "common/services/KrUnits.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrSavedPosition.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/files/ViewerStoreFile_p.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"

using namespace viewer_store;

namespace {

const char kTag[] = "Gintrex_info_file";
const char kLabelOpen[] = "<LABEL>";    // 7 bytes, no terminator
const char kLabelClose[] = "</LABEL>";  // 8 bytes, no terminator

constexpr size_t kPathField = 1024;
constexpr size_t kLabelField = 256;
// 19 + 1320 * 100 = 132,019 bytes. ReadInfo reads no further, so a longer file shows its first 100
// records only, and a count always fits the view's one-byte counters.
constexpr size_t kFileCap = kInfoTagSize + kInfoRecordSize * kInfoMaxRecords;

enum : size_t {
  kOffStampA = 1024,
  kOffStampB = 1028,
  kOffZoom = 1032,
  kOffX = 1034,
  kOffY = 1038,
  kOffPage = 1042,
  kOffRotation = 1044,
  kOffLayout = 1045,
  kOffViewMode = 1046,
  kOffMarkFF = 1047,
  kOffMarkZero = 1048,
  kOffLabelOpen = 1049,
  kOffLabel = 1056,
  kOffLabelClose = 1312,
};
// The offsets are written by hand, so this ties the last one to the record size: 1312 + 8 = 1320.
// A field that is resized must move all the offsets after it.
static_assert(kOffLabelClose + 8 == kInfoRecordSize, "record layout");

// The info file's path in slash form: false when the host gives none.
bool InfoPath(char* out) {
  const char* setting = KrGetBookmarkDir();
  if (setting == nullptr || *setting == 0) return false;
  const size_t n = std::strlen(setting);
  // The terminator needs a place in the caller's buffer of kPathField bytes: a setting of 1,023
  // bytes still fits, one of 1,024 is refused rather than cut.
  if (n >= kPathField) return false;
  std::memcpy(out, setting, n + 1);
  KrNormalizePath(out);
  return true;
}

// The current document's path (the open request's), cut to 1,023 bytes.
const char* DocumentPath() {
  const char* path = KrGetDocumentPath();
  // An empty text stands for a missing path, so callers can search and compare the result without
  // a null test.
  return path != nullptr ? path : "";
}

// The records of the file, whole records only (a partial last record is
// dropped): the tag test and the count as the readers make them.
struct InfoContent {
  bool exists = false;
  bool tagOk = false;
  // Set when the file could not be held in memory. The functions that rewrite the file must test
  // it first: the records are then empty, and writing them back would erase the list.
  bool outOfMemory = false;
  std::vector<uint8_t> records;  // n * 1320 bytes
  int32_t count() const { return static_cast<int32_t>(records.size() / kInfoRecordSize); }
  // The pointer goes into the vector's storage, so it is valid only until the records are next
  // resized, erased or swapped.
  uint8_t* at(int32_t i) { return records.data() + static_cast<size_t>(i) * kInfoRecordSize; }
};

// A file that cannot be opened, is shorter than the tag or has another tag comes back with tagOk
// false and no records. The writers take that as an empty list, which is how the first save
// creates the file.
InfoContent ReadInfo(const char* path) {
  InfoContent c;
  std::vector<uint8_t> bytes;
  c.exists = ReadFile(path, kFileCap, &bytes, &c.outOfMemory);
  if (!c.exists || bytes.size() < static_cast<size_t>(kInfoTagSize)) return c;
  // The extra zero byte ends the text even when all 19 bytes are in use. The comparison needs a
  // zero right after the 17 letters of the tag.
  char tag[kInfoTagSize + 1] = {};
  std::memcpy(tag, bytes.data(), kInfoTagSize);
  c.tagOk = std::strcmp(tag, kTag) == 0;
  if (!c.tagOk) return c;
  // The integer division cuts a partial tail. A file of 3,159 bytes has 3,140 after the tag, which
  // gives 2 whole records, or 2,640 bytes; the last 500 are ignored.
  const size_t whole = (bytes.size() - kInfoTagSize) / kInfoRecordSize * kInfoRecordSize;
  try {
    c.records.assign(bytes.begin() + kInfoTagSize, bytes.begin() + kInfoTagSize + whole);
  } catch (const std::bad_alloc&) {
    c.outOfMemory = true;
  }
  return c;
}

// A record is damaged when its path is empty or its label is not closed:
// it is never applied, and a rewrite drops it.
bool Damaged(const uint8_t* r) {
  return r[0] == 0 || std::memcmp(r + kOffLabelClose, kLabelClose, 8) != 0;
}

// The stored field may fill all 1,024 bytes without a terminator, so it is compared through a copy
// that adds one. The comparison is exact: the same document under two spellings of its path has
// two records.
bool PathIs(const uint8_t* r, const char* path) {
  char stored[kPathField + 1];
  std::memcpy(stored, r, kPathField);
  stored[kPathField] = 0;
  return SameText(stored, path, kPathField);
}

bool WriteInfo(const char* path, const std::vector<uint8_t>& records) {
  std::vector<uint8_t> bytes;
  try {
    // The zero fill also supplies the two bytes of the tag field that follow the 17 letters copied
    // below.
    bytes.resize(kInfoTagSize + records.size(), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::memcpy(bytes.data(), kTag, sizeof kTag - 1);
  // An empty vector may give a null data pointer, which must not reach memcpy. The file is then
  // the tag alone.
  if (!records.empty()) std::memcpy(bytes.data() + kInfoTagSize, records.data(), records.size());
  return ReplaceFile(path, bytes.data(), bytes.size());
}

// Records that survive a rewrite.
void DropDamaged(InfoContent* c) {
  std::vector<uint8_t> kept;
  kept.reserve(c->records.size());
  // Kept records close up but stay in order, so age is preserved. Indexes taken before this call
  // no longer hold, which is why the callers search for their match after it.
  for (int32_t i = 0; i < c->count(); ++i) {
    if (!Damaged(c->at(i))) kept.insert(kept.end(), c->at(i), c->at(i) + kInfoRecordSize);
  }
  c->records.swap(kept);
}

bool DisabledForDocument(const KrDocView* view) {
  KrEngineContext* ctx = KrGetContext();
  return view != nullptr && ctx != nullptr && view->m_wDocKind == 16 &&
         (ctx->m_nBookmarkType & 32) != 0;
}

// Only the low four bits refuse: 0x10 passes, 0x11 does not. ViewerPaintView reads the high four
// bits of the same value for its text colour.
bool OpenModeRefuses() { return (ViewerGetPaintSettings()->nOpenMode & 0x0F) != 0; }

// The label of a new record: the file name after the last slash (at most
// 256 bytes), or, for a path without one, `fallback`.
void NewLabel(uint8_t* field, const char* path, const char* fallback) {
  // Only a forward slash counts: "/docs/a.txt" gives "a.txt", and a path that ends in a slash
  // gives an empty label.
  const char* slash = std::strrchr(path, '/');
  if (slash != nullptr) {
    PutText(field, kLabelField, slash + 1);
  } else {
    PutText(field, kLabelField, fallback);
  }
}

bool IsSheetView(const KrDocView* view) {
  const int32_t f = KrGetFileFormat();
  return (f == 10 || f == 19) && (view->m_wFlags & 2) == 0;
}

bool IsPdfDocument() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

// The view record (bytes 1024 to 1048) of the current view. `closeSave`
// chooses the close-time sources; the label setter takes the plain scroll
// origin for PDF, word-processor and other page views.
void FillViewRecord(KrDocView* v, uint8_t* r, bool closeSave) {
  uint32_t size = 0, modified = 0;
  KrGetFileInfo(DocumentPath(), &size, &modified);
  int32_t x = 0, y = 0, page = v->m_nCurPage;
  const bool continuous = v->m_pLayout != nullptr && v->m_pLayout->mode == 1;
  KwpDoc* kwp = KwpDoc::current();
  // With these view kinds the word-processor document keeps its own current page, which replaces
  // the view's number.
  if ((v->m_nViewKind == 1 || v->m_nViewKind == 3) && kwp != nullptr) {
    page = kwp->m_view.currentPage;
  }
  const int32_t host = KrGetHostFormatCode();
  // For these host formats a label call writes a neutral record: stamps 0, page 1, position and
  // rotation 0. Zoom, layout and view mode still come from the view.
  if (!closeSave && host >= 7 && host <= 10) {
    size = modified = 0;
    page = 1;
  } else if (continuous) {
    // The stored position is how far the page's corner lies left of and above the screen's origin:
    // a page whose left edge is at -120 gives x = 120.
    const KrRect rect = v->m_pLayout->pageRect(v->m_nCurPage);
    x = -rect.left;
    y = -rect.top;
  } else if (!closeSave || (IsPdfDocument() && v->m_nViewKind == 0)) {
    x = v->m_nScrollX;
    y = v->m_nScrollY;
  } else if (v->m_nViewKind != 0) {
    KwpPage* shown = kwp != nullptr ? kwp->getPageAt(kwp->m_view.currentPage) : nullptr;
    // Without a shown page x and y stay 0. Otherwise the page's own origin is mapped to the screen
    // and negated, the same sign as in the continuous branch.
    if (shown != nullptr) {
      KrPoint p(0, 0);
      kwp->m_view.docToScreenPoint(shown, &p);
      x = -p.x;
      y = -p.y;
    }
  } else {
    // Where the page stands on the screen, centred when it is smaller.
    const KrPoint extent = ViewerGetPageExtent(v, v->m_nZoom, v->m_nCurPage);
    const int32_t sw = KrGetRotatedScreenWidth(v->m_nRotation);
    const int32_t sh = KrGetRotatedScreenHeight(v->m_nRotation);
    const KrPoint o = ViewerPageCentringOffset(KrGetContext(), extent.x, extent.y, sw, sh);
    // Only a negative offset is taken off; a positive one counts as 0. With a scroll of 50, an
    // offset of -10 gives x = 60, while an offset of 30 leaves x = 50.
    const int32_t left = std::min(o.x, 0), top = std::min(o.y, 0);
    x = v->m_nScrollX - left;
    y = v->m_nScrollY - top;
  }
  const bool hostRecord = !closeSave && host >= 7 && host <= 10;
  Put32(r + kOffStampA, size);
  Put32(r + kOffStampB, modified);
  // The field has 16 bits. Without the clamp a value of 70,000 would wrap to 4,464 instead of
  // stopping at 65,535.
  Put16(r + kOffZoom, static_cast<uint16_t>(std::clamp(v->m_nZoom, 0, 65535)));
  // Negative positions are stored as their two's complement bits, and ViewerLoadBookmarkInfo casts
  // them back to signed.
  Put32(r + kOffX, static_cast<uint32_t>(hostRecord ? 0 : x));
  Put32(r + kOffY, static_cast<uint32_t>(hostRecord ? 0 : y));
  Put16(r + kOffPage, static_cast<uint16_t>(std::clamp(page, 0, 65535)));
  // Quarter turns in a signed byte: 270 is stored as 3 and -90 as 0xFF, which the load reads as -1
  // and turns back into -90.
  r[kOffRotation] = static_cast<uint8_t>(static_cast<int8_t>(hostRecord ? 0 : v->m_nRotation / 90));
  r[kOffLayout] = continuous ? 1 : 0;
  r[kOffViewMode] = v->m_bReflow == 1 ? 1 : 0;
  r[kOffMarkFF] = 0xFF;
  r[kOffMarkZero] = 0;
}

// Damaged tests the closing mark, so a record written without this call would be dropped by the
// next rewrite. The copies leave out the terminators, which would otherwise run into the field
// that follows.
void FrameLabel(uint8_t* r) {
  std::memcpy(r + kOffLabelOpen, kLabelOpen, 7);
  std::memcpy(r + kOffLabelClose, kLabelClose, 8);
}

void SetCounters(KrDocView* view, int32_t count, int32_t index) {
  if (view == nullptr) return;
  // The view's counters are single bytes, and the clamp to 0 to 100 keeps the cast from wrapping.
  view->nBookmarkCount = static_cast<uint8_t>(std::clamp(count, 0, kInfoMaxRecords));
  view->nBookmarkIndex = static_cast<uint8_t>(std::clamp(index, 0, kInfoMaxRecords));
}

}  // namespace

int32_t ViewerIsSavedBookmarkInfo(const char* path, int32_t checkStamp) {
  char file[kPathField];
  if (path == nullptr || !InfoPath(file)) return 0;
  InfoContent c = ReadInfo(file);
  if (!c.tagOk) return 0;
  for (int32_t i = 0; i < c.count(); ++i) {
    const uint8_t* r = c.at(i);
    if (Damaged(r) || !PathIs(r, path)) continue;
    if (!checkStamp) return 1;
    uint32_t size = 0, modified = 0;
    if (!KrGetFileInfo(path, &size, &modified)) return 0;
    // The first record with this path decides. A size or time that differs answers 0 at once,
    // without a look at later records.
    return Get32(r + kOffStampA) == size && Get32(r + kOffStampB) == modified ? 1 : 0;
  }
  return 0;
}

int32_t ViewerLoadBookmarkInfo(KrDocView* view, KrSavedPosition* out) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || out == nullptr || ctx == nullptr) return 0;
  if (KrGetHostFormatCode() == 11 || DisabledForDocument(view)) return 0;
  // Cleared before the file is read, so that after a failed load ViewerGetBookmarkCount turns to
  // the file instead of using an old number.
  view->nBookmarkCount = 0;
  char file[kPathField];
  if (!InfoPath(file)) return 0;
  InfoContent c = ReadInfo(file);
  if (!c.tagOk || c.outOfMemory) return 0;
  const char* path = DocumentPath();
  uint32_t size = 0, modified = 0;
  // Without the document's size and time no record can match, but the scan still runs to count the
  // valid ones.
  const bool stamped = KrGetFileInfo(path, &size, &modified) != 0;
  int32_t found = -1, valid = 0;
  for (int32_t i = 0; i < c.count(); ++i) {
    const uint8_t* r = c.at(i);
    if (Damaged(r)) continue;
    ++valid;
    if (!stamped || !PathIs(r, path) || Get32(r + kOffStampA) != size ||
        Get32(r + kOffStampB) != modified) {
      continue;
    }
    // The scan goes on after a match because the count needs every record; if two match, the later
    // and so newer one wins. Without a match `out` is not touched, so bFound keeps the value the
    // caller gave it.
    out->bFound = 1;
    out->nZoom = Get16(r + kOffZoom);
    out->nX = static_cast<int32_t>(Get32(r + kOffX));
    out->nY = static_cast<int32_t>(Get32(r + kOffY));
    const int32_t page = Get16(r + kOffPage);
    out->nPage = page == 0 ? 1 : page;
    out->nRotation = 90 * static_cast<int8_t>(r[kOffRotation]);
    out->nLayout = r[kOffLayout] != 0 ? 1 : 0;
    out->nViewMode = r[kOffViewMode];
    // The index counts valid records only, as they will stand after a rewrite. If record 0 is
    // damaged and record 2 matches, valid is 2 and the index is 1.
    found = valid - 1;
  }
  if (found >= 0) ViewerGetProperties()->wEngineFlags |= 32;  // a saved position waits
  // Without a match the index points at the last valid record, or is 0 when there is none. The
  // result is 1 either way, so callers learn of a match from bFound.
  SetCounters(view, valid, found >= 0 ? found : (valid > 0 ? valid - 1 : 0));
  return 1;
}

int32_t ViewerGetBookmarkCount() {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* view = ctx != nullptr ? ctx->m_pDocument : nullptr;
  // A stored count of 0 is taken as not known and leads to a read of the file, so an empty list is
  // read again on each call.
  if (view != nullptr && ctx->m_nUseBookmark && view->nBookmarkCount != 0) {
    return view->nBookmarkCount;
  }
  char file[kPathField];
  int32_t count = 0;
  if (InfoPath(file)) {
    InfoContent c = ReadInfo(file);
    if (c.tagOk) count = c.count();
  }
  if (view != nullptr) view->nBookmarkCount = static_cast<uint8_t>(count);
  return count;
}

int32_t ViewerGetBookmarkLabel(int32_t index, KrBookmarkLabel* out) {
  const int32_t count = ViewerGetBookmarkCount();
  if (out == nullptr || index < 0 || index >= count) return -259;
  char file[kPathField];
  if (!InfoPath(file)) return -4;
  InfoContent c = ReadInfo(file);
  if (c.outOfMemory) return -1;
  // The count tested above may come from the view, while the file can hold fewer records by now,
  // so the index is checked again against what was read.
  if (!c.tagOk || index >= c.count()) return -4;
  const uint8_t* r = c.at(index);
  std::memset(out->szFilePath, 0, sizeof out->szFilePath);
  // One byte less than the field is copied over zeros, so the text is terminated even when the
  // stored path fills its field.
  std::memcpy(out->szFilePath, r, sizeof out->szFilePath - 1);
  // The path is already in `out` when this test fails, so a result of -4 can leave the record
  // partly filled.
  if (std::memcmp(r + kOffLabelOpen, kLabelOpen, 7) != 0) return -4;
  std::memset(out->szLabel, 0, sizeof out->szLabel);
  std::memcpy(out->szLabel, r + kOffLabel, sizeof out->szLabel - 1);
  return 1;
}

// Changes a record where it stands, unlike ViewerSaveBookmarkInfo, which moves it to the end. A
// new record is made only when the position of the current document is to be written.
int32_t ViewerSetBookmarkLabel(KrDocView* view, const KrBookmarkLabel* record,
                               int32_t updatePosition) {
  if (view == nullptr || OpenModeRefuses()) return 0;
  if (KrGetHostFormatCode() == 11 || DisabledForDocument(view)) return -3;
  const char* current = DocumentPath();
  char recordPath[kPathField] = {};
  char recordLabel[kLabelField] = {};
  if (record != nullptr) {
    // The host's texts are copied into zeroed buffers one byte short, so the comparisons below
    // work even if the host left out a terminator.
    std::memcpy(recordPath, record->szFilePath, sizeof recordPath - 1);
    std::memcpy(recordLabel, record->szLabel, sizeof recordLabel - 1);
  }
  const char* target = recordPath[0] != 0 ? recordPath : current;
  // The view describes only the current document, so its position may go only into that document's
  // record. That holds for no record, a label without a path, or a path equal to the current one.
  const bool concernsCurrent = record == nullptr || (recordLabel[0] != 0 && recordPath[0] == 0) ||
                               SameText(recordPath, current, kPathField);
  char file[kPathField];
  if (!InfoPath(file)) return -4;
  InfoContent c = ReadInfo(file);
  if (c.outOfMemory) return -1;
  if (!c.tagOk) c.records.clear();
  DropDamaged(&c);
  int32_t match = -1;
  for (int32_t i = 0; i < c.count() && i < kInfoMaxRecords; ++i) {
    if (PathIs(c.at(i), target)) {
      match = i;
      break;
    }
  }
  const bool writePosition = updatePosition != 0 && concernsCurrent;
  uint8_t* r;
  if (match >= 0) {
    r = c.at(match);
  } else {
    // A label alone cannot create a record, since there would be no position to go with it.
    if (!writePosition) return -259;
    // A new record; the oldest goes when the file is full.
    if (c.count() >= kInfoMaxRecords)
      c.records.erase(c.records.begin(), c.records.begin() + kInfoRecordSize);
    try {
      c.records.resize(c.records.size() + kInfoRecordSize, 0);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    // Taken only after the erase and the resize, because both can move the bytes it points to.
    r = c.at(c.count() - 1);
    PutText(r, kPathField, current);
  }
  if (writePosition) FillViewRecord(view, r, false);
  FrameLabel(r);
  if (record != nullptr && recordLabel[0] != 0) {
    PutText(r + kOffLabel, kLabelField, recordLabel);
  } else {
    // The current path is also the fallback, so a path without a slash becomes the label as a
    // whole.
    NewLabel(r + kOffLabel, current, current);
  }
  if (!WriteInfo(file, c.records)) return -4;
  const int32_t count = c.count();
  SetCounters(view, count, count < 2 ? 0 : count - 1);
  return 1;
}

int32_t ViewerDeleteBookmarkInfo(int32_t all, const char* path) {
  char file[kPathField];
  if (!InfoPath(file)) return 0;
  KrEngineContext* ctx = KrGetContext();
  KrDocView* view = ctx != nullptr ? ctx->m_pDocument : nullptr;
  if (all) {
    // Deleting everything writes a file that holds only the 19-byte tag; the file itself stays.
    if (!WriteInfo(file, {})) return 0;
    SetCounters(view, 0, 0);
    return 1;
  }
  if (path == nullptr) return 0;
  InfoContent c = ReadInfo(file);
  if (c.outOfMemory) return 0;
  if (!c.tagOk) c.records.clear();
  DropDamaged(&c);
  for (int32_t i = 0; i < c.count(); ++i) {
    if (PathIs(c.at(i), path)) {
      c.records.erase(c.records.begin() + static_cast<size_t>(i) * kInfoRecordSize,
                      c.records.begin() + static_cast<size_t>(i + 1) * kInfoRecordSize);
      break;
    }
  }
  // The file is written even when no record matched, which also clears out damaged ones, and the
  // result is then 1 as well.
  if (!WriteInfo(file, c.records)) return 0;
  const int32_t count = c.count();
  SetCounters(view, count, count > 0 ? count - 1 : 0);
  return 1;
}

int32_t ViewerSaveBookmarkInfo(KrDocView* view, int32_t save) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr) return 0;
  KwpDoc* kwp = KwpDoc::current();
  const int32_t host = KrGetHostFormatCode();
  if ((host == 1 || host == 18 || host == 19) && kwp == nullptr) return 0;
  // This stands before the refusals below, so it runs even when `save` is 0 and nothing is
  // written. FillViewRecord later sees the view as this call leaves it.
  if (!IsPdfDocument() && !IsSheetView(view) && kwp != nullptr && (kwp->m_flags[3] & 0x40) != 0) {
    GoToTopAndPrintView_KWP(view);
  }
  const char* path = DocumentPath();
  if (OpenModeRefuses() || host == 11 || DisabledForDocument(view) || !KrFileExists(path) ||
      save == 0 || *path == 0) {
    return 0;
  }
  char file[kPathField];
  if (!InfoPath(file)) return 0;
  InfoContent c = ReadInfo(file);
  if (c.outOfMemory) return 0;
  const bool fresh = !c.tagOk || c.count() == 0;
  if (!c.tagOk) c.records.clear();
  DropDamaged(&c);
  int32_t match = -1;
  for (int32_t i = 0; i < c.count(); ++i) {
    if (PathIs(c.at(i), path)) {
      match = i;
      break;
    }
  }
  uint8_t keptLabel[kLabelField] = {};
  if (match >= 0) {
    // The label must be copied out before the erase destroys it. The record is then built again at
    // the end of the list, which makes it the newest while the label set for it survives.
    std::memcpy(keptLabel, c.at(match) + kOffLabel, kLabelField);
    c.records.erase(c.records.begin() + static_cast<size_t>(match) * kInfoRecordSize,
                    c.records.begin() + static_cast<size_t>(match + 1) * kInfoRecordSize);
  } else if (c.count() >= kInfoMaxRecords) {
    // The oldest record makes room; the file keeps 100 records.
    c.records.erase(c.records.begin(), c.records.begin() + kInfoRecordSize);
  }
  try {
    c.records.resize(c.records.size() + kInfoRecordSize, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // With a full list of 100 and a new document, the erase leaves 99 records, the resize makes 100
  // again, and the index is 99.
  const int32_t index = c.count() - 1;
  uint8_t* r = c.at(index);
  PutText(r, kPathField, path);
  FillViewRecord(view, r, true);
  FrameLabel(r);
  if (match >= 0 && !fresh) {
    std::memcpy(r + kOffLabel, keptLabel, kLabelField);
    // The kept label comes from the file and may fill its field, so the last byte is forced to
    // zero.
    r[kOffLabel + kLabelField - 1] = 0;
  } else {
    char fallback[16];
    // Used only for a path without a slash. The index is at most 99, so "LABEL 99" fits the 16
    // bytes easily.
    std::snprintf(fallback, sizeof fallback, "LABEL %d", index);
    uint8_t field[kLabelField];
    NewLabel(field, path, fallback);
    std::memcpy(r + kOffLabel, field, kLabelField);
  }
  if (!WriteInfo(file, c.records)) return 0;
  SetCounters(view, c.count(), index);
  return 1;
}
