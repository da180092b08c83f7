// KrCellGrid (record type 58): the record through which a page list carries
// a table of cells, such as the page of a workbook: the grid's settings (the
// default row and column extents, the options, the page number, the
// orientation, the margins and the header and footer texts) and the spans
// that give ranges of rows or columns an extent and a format. The grid owns
// its spans. Its rectangle is not part of the record.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "common/KrTypedArray.h"
#include "kwp/KrDrawRecord.h"
#include "kwp/KrViewerHeapNew.h"

// A range of rows (kind 1) or columns (kind 0) with its extent and format.
class KrGridSpan {
 public:
  KR_VIEWER_HEAP_NEW

  static constexpr uint8_t kColumns = 0;
  static constexpr uint8_t kRows = 1;
  // The format index of a span without a format of its own.
  static constexpr uint16_t kNoFormat = 15;

  uint8_t kind = kColumns;
  int32_t first = 0;
  int32_t last = 0;
  uint16_t extent = 0;  // size of each row or column of the range
  uint16_t formatIndex = kNoFormat;
  uint8_t flag = 0;
  int32_t wideExtent = 0;  // the extent at full width
};

class KrCellGrid : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 58;
  static constexpr int32_t kPairValues = 6;

  KrCellGrid() = default;
  ~KrCellGrid() override { clearSpans(); }

  int32_t typeId() const override { return kType; }

  // Spans, in the order appended (ascending per kind by convention).
  int32_t spanCount() const { return static_cast<int32_t>(m_spans.count()); }
  KrGridSpan* spanAt(int32_t i) const {
    return i >= 0 && i < spanCount() ? *m_spans.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // A new span at the end; the extent is also its wide extent. Null when
  // memory runs out.
  KrGridSpan* appendSpan(uint8_t kind, int32_t first, int32_t last, uint16_t extent, uint8_t flag) {
    KrGridSpan* span = new KrGridSpan();
    if (span == nullptr) return nullptr;
    span->kind = kind;
    span->first = first;
    span->last = last;
    span->extent = extent;
    span->wideExtent = extent;
    span->flag = flag;
    if (!m_spans.append(span)) {
      delete span;
      return nullptr;
    }
    return span;
  }
  void clearSpans() {
    for (uint32_t i = 0; i < m_spans.count(); ++i) delete *m_spans.elementAt(i);
    m_spans.resize(0);
  }

  // The settings of the newer format.
  void setSetting(uint8_t value) { setting = value; }
  void setPairs(const int32_t values[kPairValues]) {
    for (int32_t i = 0; i < kPairValues; ++i) pairs[i] = values[i];
  }
  void setFirstText(const KrString& text) { firstText = text; }
  void setSecondText(const KrString& text) { secondText = text; }

  // Grid settings, in record order.
  uint16_t rowExtent = 255;     // default extent of a row
  uint16_t columnExtent = 255;  // default extent of a column
  uint8_t option = 0;
  uint16_t gridOption = 0;
  uint16_t printOption = 0;
  uint16_t pageNumber = 0;
  uint16_t setting4 = 0;  // stored and kept
  uint32_t rowCount = 0;
  uint8_t emptyFlag = 0;  // the page has no used extent of its own
  uint8_t flag2 = 0;      // stored and kept
  uint8_t setting = 0;    // orientation: 1 landscape
  // Margins: left, right, top, bottom, header, footer.
  int32_t pairs[kPairValues] = {0, 0, 0, 0, 0, 0};
  KrString firstText;   // the header text
  KrString secondText;  // the footer text

 private:
  KrTypedArray<KrGridSpan*> m_spans;  // owned
};
