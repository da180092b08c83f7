// KrRecordView: the viewer document: the document-wide tables that page
// records refer to by index, and the page count. The font table (the styles
// of text runs) and the cell-format table (the formats of cell grids) are
// declared so far; the other tables, the loaded page lists and the .kmv
// reading belong to the viewer-document code that is not built yet.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "common/KrTypedArray.h"
#include "kwp/KrCellFormat.h"
#include "kwp/KrFontEntry.h"
#include "kwp/KrViewerHeapNew.h"

class KrRecordView {
 public:
  KR_VIEWER_HEAP_NEW

  explicit KrRecordView(const char* viewName = "") : name(viewName != nullptr ? viewName : "") {}
  ~KrRecordView() { resizeCellFormats(0); }
  KrRecordView(const KrRecordView&) = delete;
  KrRecordView& operator=(const KrRecordView&) = delete;

  int32_t fontCount() const { return static_cast<int32_t>(m_fonts.count()); }
  const KrFontEntry* fontAt(int32_t i) const {
    return i >= 0 && i < fontCount() ? m_fonts.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Index of an equal entry, else of a new one; -1 when the table cannot grow.
  int32_t findOrAddFont(const KrFontEntry& entry) {
    for (int32_t i = 0; i < fontCount(); ++i) {
      if (fontAt(i)->sameAs(entry)) return i;
    }
    if (fontCount() >= 65535 || !m_fonts.append(entry)) return -1;
    return fontCount() - 1;
  }
  void clearFonts() { m_fonts.resize(0); }
  // Sets the font count; new entries are plain text entries. False when
  // the table cannot grow (it keeps its size then).
  bool resizeFonts(int32_t n) {
    if (n < 0) return false;
    const int32_t old = fontCount();
    if (!m_fonts.resize(static_cast<uint32_t>(n) * sizeof(KrFontEntry))) return false;
    for (int32_t i = old; i < n; ++i) *m_fonts.elementAt(static_cast<uint32_t>(i)) = KrFontEntry::plainText();
    return true;
  }
  KrFontEntry* fontEntryAt(int32_t i) {
    return i >= 0 && i < fontCount() ? m_fonts.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }

  // The cell-format table: entries are owned; a slot may be empty (null).
  int32_t cellFormatCount() const { return static_cast<int32_t>(m_cellFormats.count()); }
  KrCellFormat* cellFormatAt(int32_t i) const {
    return i >= 0 && i < cellFormatCount() ? *m_cellFormats.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Sets the count: entries at and beyond n are deleted, new slots are
  // empty. False when the table cannot grow (it keeps its size then).
  bool resizeCellFormats(int32_t n) {
    if (n < 0) return false;
    const int32_t old = cellFormatCount();
    if (n < old) {
      for (int32_t i = n; i < old; ++i) {
        delete *m_cellFormats.elementAt(static_cast<uint32_t>(i));
        *m_cellFormats.elementAt(static_cast<uint32_t>(i)) = nullptr;
      }
    }
    if (!m_cellFormats.resize(static_cast<uint32_t>(n) * sizeof(KrCellFormat*))) return false;
    for (int32_t i = old; i < n; ++i) *m_cellFormats.elementAt(static_cast<uint32_t>(i)) = nullptr;
    return true;
  }
  // The entry of slot i, made (default) when the slot is empty; null for a
  // slot outside the table or when memory runs out.
  KrCellFormat* ensureCellFormat(int32_t i) {
    if (i < 0 || i >= cellFormatCount()) return nullptr;
    KrCellFormat** slot = m_cellFormats.elementAt(static_cast<uint32_t>(i));
    if (*slot == nullptr) *slot = new KrCellFormat();
    return *slot;
  }

  KrString name;
  int32_t pageCount = 0;
  // Header tags written by the page sources: the document kind (10 for a
  // workbook's pages), the resolution and the character-set name.
  uint8_t docType = 0;
  int32_t tagValue = 0;
  char charset[12] = {};
  int32_t searchIndex = -1;
  int32_t selectIndex = -1;
  // The font of text without a font of its own.
  int32_t defaultFontIndex = 0;

 private:
  KrTypedArray<KrFontEntry> m_fonts;
  KrTypedArray<KrCellFormat*> m_cellFormats;  // owned
};
