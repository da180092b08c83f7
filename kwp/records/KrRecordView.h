// KrRecordView: the viewer document: the document-wide tables that page
// records refer to by index (fonts, line and fill styles, cell formats, data
// items, text items and index pairs), the document information, the path of
// the .kmv file it came from, and the page lists loaded at the moment (the
// current page and the shared lists). For documents of other types the viewer
// keeps one too, to hold the tables of the pages a renderer built.
//
// The document owns its table entries and its shared lists; a list left in
// the current-page array is the viewer's once it takes it, and is deleted by
// clear() otherwise.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrCellFormat.h"
#include "kwp/records/KrDocRecords.h"
#include "kwp/records/KrFontEntry.h"
#include "kwp/records/KrPageText.h"
#include "kwp/records/KrViewerHeapNew.h"

class KrIODevice;
class KrObjectList;

class KrRecordView {
 public:
  KR_VIEWER_HEAP_NEW

  // The most shared lists one load takes.
  static constexpr int32_t kMaxSharedLists = 256;
  static constexpr int32_t kStateWords = 18;

  explicit KrRecordView(const char* viewName = "");
  ~KrRecordView();
  KrRecordView(const KrRecordView&) = delete;
  KrRecordView& operator=(const KrRecordView&) = delete;

  // ---- fonts (held in place)
  int32_t fontCount() const { return static_cast<int32_t>(m_fonts.count()); }
  const KrFontEntry* fontAt(int32_t i) const {
    return i >= 0 && i < fontCount() ? m_fonts.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  KrFontEntry* fontEntryAt(int32_t i) {
    return i >= 0 && i < fontCount() ? m_fonts.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Index of an equal entry, else of a new one; -1 when the table cannot grow.
  int32_t findOrAddFont(const KrFontEntry& entry);
  bool appendFont(const KrFontEntry& entry);
  void clearFonts() { m_fonts.resize(0); }
  // Sets the font count; new entries are plain text entries. False when
  // the table cannot grow (it keeps its size then).
  bool resizeFonts(int32_t n);

  // ---- cell formats: entries owned; a slot may be empty (null)
  int32_t cellFormatCount() const { return static_cast<int32_t>(m_cellFormats.count()); }
  KrCellFormat* cellFormatAt(int32_t i) const {
    return i >= 0 && i < cellFormatCount() ? *m_cellFormats.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Sets the count: entries at and beyond n are deleted, new slots are
  // empty. False when the table cannot grow (it keeps its size then).
  bool resizeCellFormats(int32_t n);
  // The entry of slot i, made (default) when the slot is empty; null for a
  // slot outside the table or when memory runs out.
  KrCellFormat* ensureCellFormat(int32_t i);

  // ---- styles, data items, text items, index pairs: entries owned
  int32_t styleCount() const { return static_cast<int32_t>(m_styles.count()); }
  const KrStyleEntry* styleAt(int32_t i) const {
    return i >= 0 && i < styleCount() ? *m_styles.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  int32_t dataItemCount() const { return static_cast<int32_t>(m_dataItems.count()); }
  const KrDataItem* dataItemAt(int32_t i) const {
    return i >= 0 && i < dataItemCount() ? *m_dataItems.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  int32_t textItemCount() const { return static_cast<int32_t>(m_textItems.count()); }
  const KrTextItem* textItemAt(int32_t i) const {
    return i >= 0 && i < textItemCount() ? *m_textItems.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  int32_t indexPairCount() const { return static_cast<int32_t>(m_indexPairs.count()); }
  const KrIndexPair* indexPairAt(int32_t i) const {
    return i >= 0 && i < indexPairCount() ? *m_indexPairs.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Each takes the entry; false (the entry deleted) when the table cannot grow.
  bool appendStyle(KrStyleEntry* entry);
  bool appendDataItem(KrDataItem* entry);
  bool appendTextItem(KrTextItem* entry);
  bool appendIndexPair(KrIndexPair* entry);
  bool appendCellFormat(KrCellFormat* entry);

  // ---- the stream
  // The document records of a region of `length` bytes (a kind-1 block):
  // the fonts, styles, cell formats and data items are emptied first, then
  // every known record appends its entry. Answers the bytes of the region.
  int32_t readDocument(KrIODevice* device, uint32_t length);
  // Writes the document records (a test writer's kind-1 payload).
  int32_t writeDocument(KrIODevice* device) const;
  // Reads one page list into the current page (its one slot; a list that
  // was there is not deleted). A workbook, HTML or MHT document's page
  // without a cell grid gets an empty one. Answers what the list's read did.
  int32_t appendList(KrIODevice* device, uint32_t length);
  // Reads the shared lists (blocks of kind 2 with id 0) of the source file:
  // one per list id (a later list with an id already there is dropped), at
  // most kMaxSharedLists. Answers their count.
  int32_t loadSharedLists();
  // Deletes every page list (current and shared), every text item and
  // every data item.
  void clear();

  // The current page list (borrowed; null when none) and its release to the
  // caller (the current-page array is emptied without deleting it).
  KrObjectList* firstItem() const;
  KrObjectList* takeFirstItem();
  int32_t sharedListCount() const { return static_cast<int32_t>(m_shared.count()); }
  KrObjectList* sharedListAt(int32_t i) const {
    return i >= 0 && i < sharedListCount() ? *m_shared.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }

  // ---- the document information (type 50)
  uint8_t docType = 0;  // the kind: the file format the document was made from
  uint16_t infoValues[3] = {0, 0, 0};
  KrString title;

  KrString name;
  KrString sourcePath;    // the .kmv file
  int32_t openParam = 0;  // handed to the file device's open
  int32_t flag = 1;
  int32_t pageCount = 0;
  // Header tags written by the page sources: the resolution and the
  // character-set name.
  int32_t tagValue = 0;
  char charset[12] = {};
  int32_t searchIndex = -1;
  int32_t selectIndex = -1;
  // The font of text without a font of its own.
  int32_t defaultFontIndex = 0;
  // The search and selection state of the page text (words 1 to 18 at
  // indices 0 to 17; words 1, 2, 9 and 10 start at -1).
  int32_t state[kStateWords];
  void resetState();
  // The page search's companions: pages searched, matches, the selection.
  KrPageSearch search;
  // The current hit of the last find on its page: the union of the boxes
  // of its characters (twips, page coordinates); empty without one.
  KrRect hitRect;

 private:
  template <typename T>
  static void deleteEntries(KrTypedArray<T*>* table) {
    for (uint32_t i = 0; i < table->count(); ++i) delete *table->elementAt(i);
    table->resize(0);
  }

  KrTypedArray<KrFontEntry> m_fonts;
  KrTypedArray<KrCellFormat*> m_cellFormats;  // owned
  KrTypedArray<KrStyleEntry*> m_styles;       // owned
  KrTypedArray<KrDataItem*> m_dataItems;      // owned
  KrTypedArray<KrTextItem*> m_textItems;      // owned
  KrTypedArray<KrIndexPair*> m_indexPairs;    // owned
  KrTypedArray<KrObjectList*> m_current;      // 0 or 1 list
  KrTypedArray<KrObjectList*> m_shared;       // owned
};
