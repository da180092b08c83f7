// A viewer file's page list read anew (from the page table's stored record,
// else from the file's page block), and stored blocks parsed.
#include <cstdint>

#include "common/streams/KrMemStream.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/engine/KrStoredPages.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/state/KrDocView.h"

namespace {

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A page list from serialised bytes, through the model's page slot.
KrObjectList* ParseList(KrRecordView* model, const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return nullptr;
  KrMemStream stream(const_cast<uint8_t*>(bytes), length);
  model->appendList(&stream, static_cast<uint32_t>(length));
  return model->takeFirstItem();
}

}  // namespace

KrRecordView* ViewerRecordModel(KrDocView* document) {
  if (document == nullptr || (document->m_wDocKind & 0x0FFF) != 0) return nullptr;
  return static_cast<KrRecordView*>(document->m_pDocModel);
}

int32_t ViewerRecordPageCount(KrDocView* document, const KrRecordView* model) {
  return model->pageCount > 0 ? model->pageCount : document->m_nPageCount;
}

// The list of a stored block ({offset, length} first), or null when the
// block's words do not describe its data.
KrObjectList* ViewerParseStoredRecord(KrRecordView* model, const uint8_t* block) {
  if (model == nullptr || block == nullptr || block == PageCacheNotCached()) return nullptr;
  const uint32_t offset = Word(block), length = Word(block + 4);
  if (offset < static_cast<uint32_t>(kPageCacheHeader) || length == 0 || length > 0x7FFFFFFF) {
    return nullptr;
  }
  return ParseList(model, block + offset, static_cast<int32_t>(length));
}

KrObjectList* ViewerReadPageList(KrDocView* document, int32_t page) {
  if (ViewerRecordModel(document) == nullptr) return nullptr;
  return ViewerReadRecordPage(document, page, nullptr);
}

