#include "hwp/HwpImporter.h"

#include <cstring>

#include "common/KrFile.h"
#include "common/KrSetErrorCode.h"
#include "hwp/Hwp30Importer.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50Importer.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpRangeList.h"
#include "kwp/KwpReaderHooks.h"
#include "kwp/layout/HwpObjectRecord.h"

namespace {

void SetStatus(int32_t code) {
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr) doc->m_nLoadStatus = code;
  KrSetErrorCode(code);
}

}  // namespace

int32_t HwpDetectVersion(const char* path) {
  static const uint8_t kSignature[30] = {'H', 'W', 'P', ' ', 'D',  'o', 'c', 'u', 'm', 'e',
                                         'n', 't', ' ', 'F', 'i',  'l', 'e', ' ', 'V', '3',
                                         '.', '0', '0', ' ', 0x1A, 1,   2,   3,   4,   5};
  KrFile* file = path != nullptr ? KrFileOpen(path, "rb", 0, 0, 0) : nullptr;
  if (file == nullptr) return 0;
  uint8_t head[30];
  const int32_t got = KrFileRead(file, head, 30);
  KrFileClose(file);
  if (got != 30) return 0;
  return std::memcmp(head, kSignature, 30) == 0 ? 1 : 2;
}

bool HwpAddSection(KwpDoc* doc, int32_t page, int32_t startNumber) {
  if (doc == nullptr) return true;
  const int32_t count = doc->getPageCount();
  if (count < 1 || page < 1) return true;
  KwpRangeList& ranges = doc->m_sections;
  if (ranges.count() == 0 && !ranges.reset()) return false;
  // The range holding the last page.
  int32_t index = 0;
  for (int32_t i = 0; i < ranges.count(); ++i) {
    const KwpRangeRecord* r = ranges.getAt(i);
    if (r->firstPage <= count && (r->pageCount == 0 || count < r->firstPage + r->pageCount)) {
      index = i;
      break;
    }
  }
  KwpRangeRecord* range = ranges.getAt(index);
  if (range->firstPage == page || range->firstPage >= count) {
    range->firstNumber = startNumber;
    return true;
  }
  KwpRangeRecord next = *range;
  range->pageCount = count - range->firstPage;
  next.firstPage = count;
  next.pageCount = 0;
  next.firstNumber = startNumber;
  return ranges.append(next);
}

HwpImporter* HwpImporter::Create(const char* path, int32_t flag) {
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
