// KrRecordView: the viewer document: the document-wide tables that page
// records refer to by index, and the page count. Only the font table (the
// styles of text runs) is declared so far; the other tables, the loaded page
// lists and the .kmv reading belong to the viewer-document code that is not
// built yet.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "common/KrTypedArray.h"
#include "kwp/KrFontEntry.h"
#include "kwp/KrViewerHeapNew.h"

class KrRecordView {
 public:
  KR_VIEWER_HEAP_NEW

  explicit KrRecordView(const char* viewName = "") : name(viewName != nullptr ? viewName : "") {}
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

  KrString name;
  int32_t pageCount = 0;
  // Document-type tags written by the word processor's page source.
  uint8_t docType = 0;
  int32_t tagValue = 0;
  char charset[12] = {};
  int32_t searchIndex = -1;
  int32_t selectIndex = -1;

 private:
  KrTypedArray<KrFontEntry> m_fonts;
};
