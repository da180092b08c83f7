/*
 * Picks the importer for an HWP file and holds helpers for error status, outline records,
 * distances and page numbering. HwpInstallReader must run first, since it fills the hooks through
 * which the word processor reaches this code. An open then goes through the Create hook to
 * HwpImporter::Create, which sniffs the file by path and builds one of two importers. Later
 * loading calls are forwarded to that object. Failures meet in HwpSetError, which writes to
 * whichever document is current.
 */
#include "hwp/HwpImporter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrSetErrorCode.h"
#include "hwp/Hwp30Importer.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50Importer.h"
#include "kwp/model/document/KwpDoc.h"
#include "platform/BTrace.h"
#include "kwp/model/document/KwpRangeList.h"
#include "kwp/base/KwpReaderHooks.h"
#include "kwp/layout/HwpObjectRecord.h"

namespace {

void SetStatus(int32_t code) { HwpSetError(code, __FILE__, __LINE__, "file not opened"); }

}  // namespace

int32_t HwpSetError(int32_t code, const char* file, int32_t line, const char* message) {
  KwpDoc* doc = KwpDoc::current();
  // With no current document the code still reaches the engine's error word and the trace.
  if (doc != nullptr) doc->m_nLoadStatus = code;
  KrSetErrorCode(code);
  BTrace("%s[%d] %s", file != nullptr ? file : "", static_cast<int>(line),
         message != nullptr ? message : "");
  return 0;
}

bool HwpImporter::Export(const char* /*path*/) {
  BTrace("[%s][%d] Do Implement Export SubClass", __FILE__, __LINE__);
  return false;
}

bool HwpAddPathCommand(KrTypedArray<GeometrySegment>* list, int32_t count, char letter) {
  if (list == nullptr) return false;
  GeometrySegment record{0, 0, 0};
  // The shape format's own command codes.
  switch (letter) {
    case 'm': record.command = kSegMoveTo; break;
    case 'l': record.command = kSegLineTo; break;
    case 'c': record.command = kSegCurveTo; break;
    case 'x': record.command = kSegClose; break;
    default: break;
  }
  // An unknown letter leaves the command 0, so its record stays all zero whatever the count. The
  // cast keeps only the low 16 bits of the count.
  if (record.command != 0) record.count = static_cast<uint16_t>(count);
  return list->append(record);
}

bool HwpAddPathPoint(KrTypedArray<GeometryVertex>* list, int32_t x, int32_t y) {
  if (list == nullptr) return false;
  GeometryVertex v{};
  v.x.kind = 0;
  // The cast keeps the bit pattern of a negative coordinate: -1 is stored as 0xFFFFFFFF.
  v.x.value = static_cast<uint32_t>(x);
  v.y.kind = 0;
  v.y.value = static_cast<uint32_t>(y);
  return list->append(v);
}

int32_t HwpDetectVersion(const char* path) {
  static const uint8_t kSignature[30] = {'H', 'W', 'P', ' ', 'D',  'o', 'c', 'u', 'm', 'e',
                                         'n', 't', ' ', 'F', 'i',  'l', 'e', ' ', 'V', '3',
                                         '.', '0', '0', ' ', 0x1A, 1,   2,   3,   4,   5};
  KrFile* file = path != nullptr ? KrFileOpen(path, "rb", 0, 0, 0) : nullptr;
  if (file == nullptr) return 0;
  uint8_t head[30];
  const int32_t got = KrFileRead(file, head, 30);
  // Closed before the result is judged, so a short read leaves no open file.
  KrFileClose(file);
  if (got != 30) return 0;
  return std::memcmp(head, kSignature, 30) == 0 ? 1 : 2;
}

int32_t HwpDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Widened before subtracting, because the difference of two 32-bit values can reach 2^32 - 1.
  const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{x1} - x2));
  const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{y1} - y2));
  // A side of 2^31 or more is a distance past the result's range; below
  // that both squares and their sum fit in 64 bits.
  if (dx > 0x7FFFFFFFu || dy > 0x7FFFFFFFu) return 0x7FFFFFFF;
  const uint64_t sum = dx * dx + dy * dy;
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(sum)));
  // The floating root may be one off either way: the integer root exactly.
  while (root > 0 && root * root > sum) --root;
  while ((root + 1) * (root + 1) <= sum) ++root;
  // Two sides of 0x7FFFFFFF pass the check above, yet their root is about 3.04 billion, hence this
  // clamp.
  return root > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(root);
}

bool HwpAddSection(KwpDoc* doc, int32_t page, int32_t startNumber) {
  if (doc == nullptr) return true;
  const int32_t count = doc->getPageCount();
  // Nothing to number counts as success; false is kept for a list that cannot grow.
  if (count < 1 || page < 1) return true;
  KwpRangeList& ranges = doc->m_sections;
  if (ranges.count() == 0 && !ranges.reset()) return false;
  // The range holding the last page.
  int32_t index = 0;
  for (int32_t i = 0; i < ranges.count(); ++i) {
    const KwpRangeRecord* r = ranges.getAt(i);
    // A pageCount of 0 means open-ended. Otherwise the end is exclusive: firstPage 3 with
    // pageCount 2 holds pages 3 and 4, not 5.
    if (r->firstPage <= count && (r->pageCount == 0 || count < r->firstPage + r->pageCount)) {
      index = i;
      break;
    }
  }
  KwpRangeRecord* range = ranges.getAt(index);
  // Splitting a range that starts on the last page would give it a pageCount of 0, which reads as
  // open-ended, so it is renumbered in place.
  if (range->firstPage == page || range->firstPage >= count) {
    range->firstNumber = startNumber;
    return true;
  }
  // Copied before the range is shortened, to inherit its other fields. With 5 pages and an open
  // range from 1, the old range keeps 4 pages and the new one starts at 5.
  KwpRangeRecord next = *range;
  range->pageCount = count - range->firstPage;
  next.firstPage = count;
  next.pageCount = 0;
  next.firstNumber = startNumber;
  return ranges.append(next);
}

HwpImporter* HwpImporter::Create(const char* path, int32_t flag) {
  // A zero flag is refused before the file is touched, with the same status as an unreadable file.
  if (flag == 0) {
    SetStatus(kHwpCorrupt);
    return nullptr;
  }
  switch (HwpDetectVersion(path)) {
    case 1:
      return new Hwp30Importer(path);
    case 2:
      return new Hwp50Importer(path);
    default:
      // Files that cannot be read as far as the signature.
      SetStatus(kHwpCorrupt);
      return nullptr;
  }
}

namespace {

KwpObject* Create(const char* path, int32_t flag) { return HwpImporter::Create(path, flag); }
bool LoadUpToPage(KwpObject* importer, int32_t pageLimit) {
  // The cast is unchecked, so the hooks must only be given objects that Create returned.
  return static_cast<HwpImporter*>(importer)->loadUpToPage(pageLimit);
}
bool IsLoading(const KwpObject* importer) {
  return static_cast<const HwpImporter*>(importer)->isLoading();
}

}  // namespace

void HwpInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.hwpCreate = Create;
  hooks.hwpLoadUpToPage = LoadUpToPage;
  hooks.hwpIsLoading = IsLoading;
  HwpObjectRecord::setExtractors(Hwp50Importer::ExtractObject, Hwp50Importer::ExtractObject);
}

void HwpLayoutSections(KwpDoc* doc) {
  if (doc == nullptr || doc->getPageCount() <= 0) return;
  // The view keeps the page positions and the extent.
  doc->m_view.growPageTable(doc->getPageSet(), 1);
  doc->m_view.updateDocExtent();
}
