/*
 * Stores, finds, copies and removes named document positions in a flat file, keeping nothing in
 * memory between calls. Each operation first resolves the file's path through Arguments, then
 * loads the whole records with ReadClips and checks the tag before using them. Records are matched
 * by document path, and where needed by name, in file order, which runs from oldest to newest
 * because new ones are appended. Changes are made on the loaded bytes and handed back in one
 * ReplaceFile call. Operations that change records stop when memory runs out while loading, so a
 * short read never replaces the stored list.
 */
#include "viewer/screen/files/ViewerBookClip.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrSavedPosition.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/files/ViewerStoreFile_p.h"

using namespace viewer_store;

namespace {

const char kTag[] = "Gintrex_BookClip_V3.50";
const char kDefaultFile[] = "kmvbookclip.dat";

constexpr size_t kTagField = 24;
constexpr size_t kPathField = 1024;
constexpr size_t kNameField = 256;
constexpr size_t kOffPath = 24;
constexpr size_t kOffName = 1048;
constexpr size_t kOffBlock = 1304;
constexpr size_t kBlockSize = 15;
constexpr size_t kFullSize = static_cast<size_t>(kBookClipRecordSize) * kBookClipMaxRecords;
// The offsets follow from the field sizes: 24 + 1024 = 1048, + 256 = 1304, + 15 = 1319. Changing
// one field means moving all later ones.
static_assert(kOffBlock + kBlockSize == static_cast<size_t>(kBookClipRecordSize), "layout");

constexpr int32_t kDamaged = 5;

// The bookclip file of the record, in slash form: the path the host gives,
// else "kmvbookclip.dat" beside the engine info file (never in whatever
// folder the process happens to run in). False when it cannot be named.
bool FilePath(const KrBookClipRecord* record, char* out) {
  const char* given = record->szFilePath;
  // A path without a terminator inside its field is refused, since strcpy would run past it. A
  // terminated one fits `out`, which must hold kPathField bytes.
  if (std::memchr(given, 0, sizeof record->szFilePath) == nullptr) return false;
  if (given[0] != 0) {
    std::strcpy(out, given);
  } else {
    const char* info = KrGetBookmarkDir();
    if (info == nullptr || *info == 0) return false;
    std::string folder(info);
    for (char& c : folder) c = c == '\\' ? '/' : c;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    // sizeof counts the terminator, so the 15-letter default name needs 16 bytes and the folder
    // may have at most 1008.
    if (folder.size() + sizeof kDefaultFile > kPathField) return false;
    std::strcpy(out, (folder + kDefaultFile).c_str());
  }
  KrNormalizePath(out);
  return true;
}

const char* DocumentPath() {
  const char* path = KrGetDocumentPath();
  return path != nullptr ? path : "";
}

int32_t MaxCount() { return ViewerGetProperties()->nMaxBookclipValue; }

struct ClipFile {
  bool exists = false;
  // Tells a failed load from an empty file; a writer that ignored it would replace the stored
  // clips with nothing.
  bool outOfMemory = false;
  std::vector<uint8_t> bytes;  // whole records only
  int32_t count() const { return static_cast<int32_t>(bytes.size() / kBookClipRecordSize); }
  // The index is not checked, and the pointer is valid only until `bytes` grows or shrinks.
  uint8_t* at(int32_t i) { return bytes.data() + static_cast<size_t>(i) * kBookClipRecordSize; }
};

ClipFile ReadClips(const char* path) {
  ClipFile f;
  f.exists = ReadFile(path, kFullSize, &f.bytes, &f.outOfMemory);
  // Cuts a partial record off the end: 2700 bytes become 2 * 1319 = 2638.
  f.bytes.resize(f.bytes.size() / kBookClipRecordSize * kBookClipRecordSize);
  return f;
}

bool TagOk(const uint8_t* r) {
  // The extra byte ends the text even when all 24 stored bytes are non-zero.
  char tag[kTagField + 1] = {};
  std::memcpy(tag, r, kTagField);
  return std::strcmp(tag, kTag) == 0;
}

// `size` may be at most kPathField, the room in `stored` before its terminator.
bool FieldIs(const uint8_t* field, size_t size, const char* text) {
  char stored[kPathField + 1];
  std::memcpy(stored, field, size);
  stored[size] = 0;
  return SameText(stored, text, size);
}

bool PathIs(const uint8_t* r, const char* path) { return FieldIs(r + kOffPath, kPathField, path); }

bool NameIs(const uint8_t* r, const char* name) {
  // Names are compared as texts within their 256-byte fields.
  char wanted[kNameField] = {};
  // Copies 255 bytes whatever the name's length, so `name` must point to a full 256-byte field,
  // not to a short string. The last byte stays zero.
  std::memcpy(wanted, name, kNameField - 1);
  char stored[kNameField + 1] = {};
  std::memcpy(stored, r + kOffName, kNameField);
  return SameText(stored, wanted, kNameField);
}

// A file that does not start with the tag is damaged: emptied, answer 5.
int32_t EmptyDamaged(const char* path) {
  ReplaceFile(path, nullptr, 0);
  return kDamaged;
}

// The place of the current view as a record's 15-byte block.
void PositionBlock(KrDocView* v, uint8_t* b) {
  int32_t x = v->m_nScrollX, y = v->m_nScrollY;
  const int32_t mode = v->m_pLayout != nullptr ? v->m_pLayout->mode : 0;
  // In a layout mode the place is the negated corner of the current page's rectangle: a top of
  // -350 is stored as 350, a top of 40 as -40. Negative values are therefore valid here.
  if (mode != 0) {
    const KrRect rect = v->m_pLayout->pageRect(v->m_nCurPage);
    x = -rect.left;
    y = -rect.top;
  }
  Put16(b, static_cast<uint16_t>(std::clamp(v->m_nCurPage, 0, 65535)));
  Put16(b + 2, static_cast<uint16_t>(std::clamp(v->m_nZoom, 0, 65535)));
  Put32(b + 4, static_cast<uint32_t>(x));
  Put32(b + 8, static_cast<uint32_t>(y));
  // Quarter turns keep their sign in one byte: -90 becomes -1, stored as 0xFF, and loading reads
  // it back through int8_t.
  b[12] = static_cast<uint8_t>(static_cast<int8_t>(v->m_nRotation / 90));
  b[13] = static_cast<uint8_t>(mode & 0xFF);
  b[14] = 0xFF;
}

bool Arguments(KrDocView* view, const KrBookClipRecord* record, char* file) {
  return view != nullptr && record != nullptr && FilePath(record, file);
}

// The rewrite of the filter operations: every record passes through `keep`
// (which may change it); the kept ones are written in order.
template <typename Keep>
int32_t Rewrite(const char* file, Keep keep) {
  ClipFile f = ReadClips(file);
  if (f.outOfMemory) return 0;
  if (f.count() > 0 && !TagOk(f.at(0))) return EmptyDamaged(file);
  std::vector<uint8_t> out;
  try {
    out.reserve(f.bytes.size());
    for (int32_t i = 0; i < f.count(); ++i) {
      uint8_t* r = f.at(i);
      // `keep` runs before the copy, so a change it makes to the record reaches the output. The
      // list is written even when nothing matched, and the answer 0 does not tell whether anything
      // did.
      if (keep(r)) out.insert(out.end(), r, r + kBookClipRecordSize);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ReplaceFile(file, out.data(), out.size());
  return 0;
}

}  // namespace

int32_t ViewerSetBookClip(KrDocView* view, const KrBookClipRecord* record) {
  char file[kPathField];
  if (!Arguments(view, record, file)) return 1;
  // Any of the low four bits of the open mode refuses the clip before the file is read.
  if ((ViewerGetPaintSettings()->nOpenMode & 0x0F) != 0) return 1;
  ClipFile f = ReadClips(file);
  if (f.outOfMemory) return 0;
  const char* document = DocumentPath();
  uint8_t block[kBlockSize];
  PositionBlock(view, block);
  // A wrong first tag does not end in answer 5 here: the old content is dropped and the new clip
  // starts a fresh list.
  bool discard = f.count() > 0 && !TagOk(f.at(0));
  const int32_t limit = std::min(MaxCount(), f.count());
  for (int32_t i = 0; !discard && i < limit; ++i) {
    const uint8_t* r = f.at(i);
    if (!PathIs(r, document)) continue;
    // The first record of this document that matches decides. Within one record the name is tested
    // before the place, so a clip equal in both answers 2.
    if (NameIs(r, record->szClipName)) return 2;
    // Comparing all 15 bytes means page, zoom, origin, rotation and mode must all agree; the same
    // page at another zoom is a new place.
    if (std::memcmp(r + kOffBlock, block, kBlockSize) == 0) return 3;
  }
  if (discard) f.bytes.clear();
  // A full file loses its oldest record to the new one.
  if (f.count() >= kBookClipMaxRecords) {
    f.bytes.erase(f.bytes.begin(), f.bytes.begin() + kBookClipRecordSize);
  }
  uint8_t r[kBookClipRecordSize] = {};
  PutText(r, kTagField, kTag);
  PutText(r + kOffPath, kPathField, document);
  PutText(r + kOffName, kNameField, record->szClipName);
  std::memcpy(r + kOffBlock, block, kBlockSize);
  try {
    f.bytes.insert(f.bytes.end(), r, r + kBookClipRecordSize);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ReplaceFile(file, f.bytes.data(), f.bytes.size());
  return 0;
}

int32_t ViewerGetBookClipName(KrDocView* view, int32_t index, KrBookClipRecord* record) {
  char file[kPathField];
  if (!Arguments(view, record, file)) return 1;
  ClipFile f = ReadClips(file);
  if (!f.exists) return 0;
  const char* document = DocumentPath();
  const int32_t max = MaxCount();
  int32_t seen = 0;
  for (int32_t i = 0; i < f.count() && seen < max; ++i) {
    const uint8_t* r = f.at(i);
    if (!TagOk(r)) return EmptyDamaged(file);
    if (!PathIs(r, document)) continue;
    // `seen` counts this document's clips only, so index 2 is its third clip in file order. An
    // index that is negative or too high leaves the record untouched and still answers 0.
    if (seen == index) {
      std::memcpy(record->szClipName, r + kOffName, kNameField);
      record->szClipName[kNameField - 1] = 0;
      return 0;
    }
    ++seen;
  }
  return 0;
}

int32_t ViewerGetBookClipCount(KrDocView* view, const KrBookClipRecord* record) {
  char file[kPathField];
  if (!Arguments(view, record, file)) return 0;
  ClipFile f = ReadClips(file);
  const char* document = DocumentPath();
  const int32_t max = MaxCount();
  int32_t count = 0;
  // The maximum limits matches, not records read. Once it is reached, later records are not
  // checked for their tag.
  for (int32_t i = 0; i < f.count() && count < max; ++i) {
    const uint8_t* r = f.at(i);
    if (!TagOk(r)) {
      // The damage code is dropped because the caller would take 5 for a count.
      EmptyDamaged(file);
      return 0;
    }
    if (PathIs(r, document)) ++count;
  }
  return count;
}

int32_t ViewerDeleteBookClip(KrDocView* view, const KrBookClipRecord* record) {
  char file[kPathField];
  if (!Arguments(view, record, file)) return 0;
  const char* document = DocumentPath();
  // Path and name must both match, so a clip of the same name in another document stays.
  return Rewrite(
      file, [&](uint8_t* r) { return !(PathIs(r, document) && NameIs(r, record->szClipName)); });
}

int32_t ViewerDeleteBookclipforFile(KrDocView* view, const KrBookClipRecord* record,
                                    const char* document) {
  char file[kPathField];
  if (!Arguments(view, record, file) || document == nullptr) return 0;
  return Rewrite(file, [&](uint8_t* r) { return !PathIs(r, document); });
}

int32_t ViewerMoveBookclipforFile(KrDocView* view, const KrBookClipRecord* record, const char* from,
                                  const char* to) {
  char file[kPathField];
  if (!Arguments(view, record, file) || from == nullptr || to == nullptr) return 0;
  return Rewrite(file, [&](uint8_t* r) {
    // The path is changed in place and the record is always kept, so its position in the file
    // stays the same.
    if (PathIs(r, from)) PutText(r + kOffPath, kPathField, to);
    return true;
  });
}

int32_t ViewerCopyBookclipforFile(KrDocView* view, const KrBookClipRecord* record, const char* from,
                                  const char* to) {
  char file[kPathField];
  if (!Arguments(view, record, file) || from == nullptr || to == nullptr) return 0;
  ClipFile f = ReadClips(file);
  if (f.outOfMemory) return 0;
  if (f.count() > 0 && !TagOk(f.at(0))) return EmptyDamaged(file);
  // Copies are gathered apart because growing `f.bytes` inside the loop would invalidate `r` and
  // let the loop meet its own copies, without end if `from` equals `to`.
  std::vector<uint8_t> copies;
  try {
    for (int32_t i = 0; i < f.count(); ++i) {
      const uint8_t* r = f.at(i);
      if (!PathIs(r, from)) continue;
      // The offset is taken before the insert and turned into a pointer after it, since the insert
      // may move the buffer.
      const size_t at = copies.size();
      copies.insert(copies.end(), r, r + kBookClipRecordSize);
      PutText(copies.data() + at + kOffPath, kPathField, to);
    }
    f.bytes.insert(f.bytes.end(), copies.begin(), copies.end());
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ReplaceFile(file, f.bytes.data(), f.bytes.size());
  return 0;
}

int32_t ViewerLoadBookClip(KrDocView* view, const KrBookClipRecord* record, KrSavedPosition* out) {
  char file[kPathField];
  if (!Arguments(view, record, file) || out == nullptr) return 0;
  ClipFile f = ReadClips(file);
  if (!f.exists) return 1;
  if (f.count() > 0 && !TagOk(f.at(0))) {
    EmptyDamaged(file);
    return 0;
  }
  const char* document = DocumentPath();
  // The first match wins. Without one `out` is left as it came and the answer is still 1, so the
  // caller must clear bFound beforehand and test it afterwards.
  for (int32_t i = 0; i < f.count(); ++i) {
    const uint8_t* r = f.at(i);
    if (!NameIs(r, record->szClipName) || !PathIs(r, document)) continue;
    const uint8_t* b = r + kOffBlock;
    const int32_t page = Get16(b);
    out->nPage = page == 0 ? 1 : page;
    out->nZoom = Get16(b + 2);
    out->nX = static_cast<int32_t>(Get32(b + 4));
    out->nY = static_cast<int32_t>(Get32(b + 8));
    out->nRotation = 90 * static_cast<int8_t>(b[12]);
    out->nLayout = b[13] != 0 ? 1 : 0;
    // Only the non-continuous layout lifts negative origins to zero; in the continuous one they
    // mean a page starting below or right of the view's corner.
    if (out->nLayout == 0) {
      if (out->nX < 0) out->nX = 0;
      if (out->nY < 0) out->nY = 0;
    }
    out->bFound = 1;
    return 1;
  }
  return 1;
}
