#include "kwp/records/KrRecordView.h"

#include <new>

#include "common/streams/KrBlockHeader.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordFile.h"
#include "common/streams/KrRecordStream.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrObjectList.h"

namespace {

template <typename T>
bool AppendOwned(KrTypedArray<T*>* table, T* entry) {
  if (entry == nullptr) return false;
  if (!table->append(entry)) {
    delete entry;
    return false;
  }
  return true;
}

// The document kinds whose pages always carry a cell grid: workbooks (10),
// HTML (1) and MHT (14).
constexpr uint8_t kWorkbook = 10;
constexpr uint8_t kHtml = 1;
constexpr uint8_t kMht = 14;

}  // namespace

KrRecordView::KrRecordView(const char* viewName) : name(viewName != nullptr ? viewName : "") {
  resetState();
}

KrRecordView::~KrRecordView() {
  // Lists the engine did not take are not left behind.
  clear();
  resizeCellFormats(0);
  deleteEntries(&m_styles);
  deleteEntries(&m_indexPairs);
}

void KrRecordView::resetState() {
  for (int32_t& word : state) word = 0;
  state[0] = state[1] = state[8] = state[9] = -1;
}

int32_t KrRecordView::findOrAddFont(const KrFontEntry& entry) {
  for (int32_t i = 0; i < fontCount(); ++i) {
    if (fontAt(i)->sameAs(entry)) return i;
  }
  if (fontCount() >= 65535 || !m_fonts.append(entry)) return -1;
  return fontCount() - 1;
}

bool KrRecordView::appendFont(const KrFontEntry& entry) { return m_fonts.append(entry); }

bool KrRecordView::resizeFonts(int32_t n) {
  if (n < 0) return false;
  const int32_t old = fontCount();
  if (!m_fonts.resize(static_cast<uint32_t>(n) * sizeof(KrFontEntry))) return false;
  for (int32_t i = old; i < n; ++i) *m_fonts.elementAt(static_cast<uint32_t>(i)) = KrFontEntry::plainText();
  return true;
}

bool KrRecordView::resizeCellFormats(int32_t n) {
  if (n < 0) return false;
  const int32_t old = cellFormatCount();
  for (int32_t i = n; i < old; ++i) {
    delete *m_cellFormats.elementAt(static_cast<uint32_t>(i));
    *m_cellFormats.elementAt(static_cast<uint32_t>(i)) = nullptr;
  }
  if (!m_cellFormats.resize(static_cast<uint32_t>(n) * sizeof(KrCellFormat*))) return false;
  for (int32_t i = old; i < n; ++i) *m_cellFormats.elementAt(static_cast<uint32_t>(i)) = nullptr;
  return true;
}

KrCellFormat* KrRecordView::ensureCellFormat(int32_t i) {
  if (i < 0 || i >= cellFormatCount()) return nullptr;
  KrCellFormat** slot = m_cellFormats.elementAt(static_cast<uint32_t>(i));
  if (*slot == nullptr) *slot = new KrCellFormat();
  return *slot;
}

bool KrRecordView::appendStyle(KrStyleEntry* entry) { return AppendOwned(&m_styles, entry); }
bool KrRecordView::appendDataItem(KrDataItem* entry) { return AppendOwned(&m_dataItems, entry); }
bool KrRecordView::appendTextItem(KrTextItem* entry) { return AppendOwned(&m_textItems, entry); }
bool KrRecordView::appendIndexPair(KrIndexPair* entry) { return AppendOwned(&m_indexPairs, entry); }
bool KrRecordView::appendCellFormat(KrCellFormat* entry) { return AppendOwned(&m_cellFormats, entry); }

int32_t KrRecordView::readDocument(KrIODevice* device, uint32_t length) {
  if (device == nullptr) return 0;
  clearFonts();
  deleteEntries(&m_dataItems);
  deleteEntries(&m_styles);
  resizeCellFormats(0);
  KrReadRecords(device, length, [&](uint8_t type, uint32_t size) {
    switch (type) {
      case KrDocInfo::kType: {
        KrDocInfo info;
        info.read(device, size);
        docType = info.kind;
        for (int32_t i = 0; i < 3; ++i) infoValues[i] = info.values[i];
        title = info.title;
        break;
      }
      case 51: {
        KrFontEntry font = KrFontEntryDefault();
        KrReadFontEntry(device, size, &font);
        appendFont(font);
        break;
      }
      case KrStyleEntry::kType: {
        auto* entry = new KrStyleEntry();
        if (entry != nullptr) entry->read(device, size);
        appendStyle(entry);
        break;
      }
      case KrCellFormat::kType: {
        auto* entry = new KrCellFormat();
        if (entry != nullptr) KrReadCellFormat(device, size, entry);
        appendCellFormat(entry);
        break;
      }
      case KrTextItem::kType: {
        auto* entry = new KrTextItem();
        if (entry != nullptr) entry->read(device, size);
        appendTextItem(entry);
        break;
      }
      case KrIndexPair::kType: {
        auto* entry = new KrIndexPair();
        if (entry != nullptr) entry->read(device, size);
        appendIndexPair(entry);
        break;
      }
      case KrDataItem::kType: {
        auto* entry = new KrDataItem();
        if (entry != nullptr) entry->read(device, size);
        appendDataItem(entry);
        break;
      }
      default:
        break;
    }
  });
  return static_cast<int32_t>(length);
}

int32_t KrRecordView::writeDocument(KrIODevice* device) const {
  if (device == nullptr) return 0;
  const int32_t start = device->tell();
  KrDocInfo info;
  info.kind = docType;
  for (int32_t i = 0; i < 3; ++i) info.values[i] = infoValues[i];
  info.title = title;
  info.write(device);
  for (int32_t i = 0; i < fontCount(); ++i) KrWriteFontEntry(device, *fontAt(i));
  for (int32_t i = 0; i < styleCount(); ++i) styleAt(i)->write(device);
  for (int32_t i = 0; i < cellFormatCount(); ++i) {
    const KrCellFormat* format = cellFormatAt(i);
    KrWriteCellFormat(device, format != nullptr ? *format : KrCellFormat());
  }
  for (int32_t i = 0; i < textItemCount(); ++i) textItemAt(i)->write(device);
  for (int32_t i = 0; i < indexPairCount(); ++i) indexPairAt(i)->write(device);
  for (int32_t i = 0; i < dataItemCount(); ++i) dataItemAt(i)->write(device);
  return device->tell() - start;
}

int32_t KrRecordView::appendList(KrIODevice* device, uint32_t length) {
  if (device == nullptr) return 0;
  const int32_t start = device->tell();
  auto* list = new KrObjectList();
  if (list == nullptr) return 0;
  // The current-page array holds exactly this one list.
  if (!m_current.resize(sizeof(KrObjectList*))) {
    delete list;
    return 0;
  }
  *m_current.elementAt(0) = list;
  const int32_t read = list->read(device, length);
  if ((docType == kWorkbook || docType == kHtml || docType == kMht) && list->findGrid() == nullptr) {
    if (list->append(new KrCellGrid()) && docType != kWorkbook) {
      list->width = list->width / 255 + 1;
      list->height = list->height / 255 + 1;
    }
  }
  device->seek(static_cast<int32_t>(start + static_cast<int64_t>(length)));
  return read;
}

int32_t KrRecordView::loadSharedLists() {
  if (sourcePath.isEmpty()) return sharedListCount();
  KrRecordFile file(sourcePath, openParam);
  if (file.device() == nullptr) return sharedListCount();
  uint8_t* blocks[kMaxSharedLists] = {};
  int32_t lengths[kMaxSharedLists] = {};
  const int32_t n = file.sharedBlocks(nullptr, blocks, kMaxSharedLists, lengths);
  for (int32_t i = 0; i < n; ++i) {
    auto* list = new KrObjectList();
    if (list != nullptr) {
      KrMemStream stream(blocks[i], lengths[i]);
      list->read(&stream, static_cast<uint32_t>(lengths[i]));
      bool known = false;
      for (int32_t k = 0; k < sharedListCount() && !known; ++k) known = sharedListAt(k)->listId == list->listId;
      if (known || sharedListCount() >= kMaxSharedLists || !m_shared.append(list)) delete list;
    }
    KrFree(blocks[i]);
  }
  return sharedListCount();
}

void KrRecordView::clear() {
  for (uint32_t i = 0; i < m_current.count(); ++i) delete *m_current.elementAt(i);
  m_current.resize(0);
  deleteEntries(&m_shared);
  deleteEntries(&m_textItems);
  deleteEntries(&m_dataItems);
}

KrObjectList* KrRecordView::firstItem() const {
  return m_current.count() > 0 ? *m_current.elementAt(0) : nullptr;
}

KrObjectList* KrRecordView::takeFirstItem() {
  KrObjectList* list = firstItem();
  m_current.resize(0);
  return list;
}
