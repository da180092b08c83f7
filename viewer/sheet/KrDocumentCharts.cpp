/*
 * Connects the host's chart panel and chart editor to the charts of word-processor and slide
 * documents. Queries find a chart frame through the current selection or the document's chart
 * list, take the chart model from it and write the answer into a record at fixed byte offsets.
 * Commands go the other way: they pass a chart data table or an axes record to the chart and have
 * the view or the frame's picture renewed only after a change. Callers should tell apart the two
 * ways of choosing a chart, since one accepts only a selected chart and the other falls back to
 * charts elsewhere in the document.
 */
#include "viewer/sheet/KrDocumentCharts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "kwp/records/KrChartData.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/draw/xlsDocumentChartQueries.h"
#include "sheet/chart/draw/xlsHostChartBook.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

using namespace kr_commands;

namespace {

constexpr uint16_t kChartDataCode = 543;
constexpr uint16_t kRowColCode = 576;

// The word-processor or slide document ready for the host, or null.
KwpDoc* ReadyDocument(int32_t* currentPage) {
  // Document classes other than 1 and 3 answer null. The page is written only when the class fits,
  // so callers set it to 0 beforehand.
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* view = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(view);
  if (cls != 1 && cls != 3) return nullptr;
  if (currentPage != nullptr) *currentPage = view->m_nCurPage;
  return KwpDoc::current();
}

// A frame without a stored page answers 0, which matches no current page because
// KrCurrentDocumentChart compares only pages above 0.
int32_t PageOf(KwpChartFrame* frame) {
  const KwpPage* page = frame->storedPage();
  return page != nullptr ? page->m_nPageNumber : 0;
}

}  // namespace

// Chooses in three stages: the first chart among the selected frames, even when other frames are
// selected before it, then the first chart on the current page, then the first chart of the
// document. It is null only when the document has no chart at all.
KwpChartFrame* KrCurrentDocumentChart(KwpDoc* doc, int32_t currentPage) {
  if (doc == nullptr) return nullptr;
  // A selected chart frame first.
  for (KwpObjNode* n = doc->m_selFrames.firstNode(); n != nullptr; n = doc->m_selFrames.nextNode(n)) {
    KwpFrame* f = n->item;
    if (f != nullptr && f->m_nType == kKwpFrameChart) return static_cast<KwpChartFrame*>(f);
  }
  KwpChartFrame* first = nullptr;
  for (KwpChartFrame* chart : KwpChartFramesOf(doc)) {
    if (first == nullptr) first = chart;
    if (currentPage > 0 && PageOf(chart) == currentPage) return chart;
  }
  return first;
}

// The chart frame the panel queries answer for: the first selected frame,
// when it is a chart; null otherwise.
KwpChartFrame* KrSelectedDocumentChart(KwpDoc* doc) {
  if (doc == nullptr) return nullptr;
  KwpFrame* f = doc->m_selFrames.firstItem();
  return f != nullptr && f->m_nType == kKwpFrameChart ? static_cast<KwpChartFrame*>(f) : nullptr;
}

bool KrIsDocumentChartCommand(uint16_t code) { return code == kChartDataCode || code == kRowColCode; }

// Answers whether the chart changed. The view is updated only after a change, but the closing call
// is posted to the host for any command that is not null, also when no chart was found.
int32_t KrDocumentChartCommand(KrDocView* document, KrEngineCommand* command) {
  if (command == nullptr) return 0;
  const int32_t cls = KrGetDocumentClass(document);
  KwpDoc* doc = cls == 1 || cls == 3 ? KwpDoc::current() : nullptr;
  // The row/column switch acts on the selection alone: a chart elsewhere
  // on the page is not the one the host's panel shows.
  KwpChartFrame* chart = command->nCode == kRowColCode
                             ? KrSelectedDocumentChart(doc)
                             : KrCurrentDocumentChart(doc, document != nullptr ? document->m_nCurPage : 0);
  int32_t changed = 0;
  // The payload must hold a complete chart data record before it is copied. The copy goes to the
  // heap and gives the chart an object of its own instead of a pointer into the command.
  if (chart != nullptr && command->nCode == kChartDataCode &&
      Fits(command, kKrChartDataEventDataAt, sizeof(KrChartData))) {
    std::unique_ptr<KrChartData> data(new KrChartData());
    std::memcpy(data.get(), KrPayload(command) + kKrChartDataEventDataAt, sizeof(KrChartData));
    changed = chart->applyChartData(data.get(), Word(command, 2));
  } else if (chart != nullptr && command->nCode == kRowColCode) {
    // Series between rows and columns: the data read the other way, the
    // items becoming the series (the chart keeps no orientation of its own,
    // so the table itself is turned).
    std::unique_ptr<KrChartData> data(new KrChartData());
    if (chart->getChartData(data.get())) {
      // Starts as a full copy so that fields the turn does not touch keep their values, while the
      // untouched original stays the source of every cell.
      std::unique_ptr<KrChartData> turned(new KrChartData(*data));
      // The counts are limited to the table's size because they bound the cell loops below.
      const int32_t series = std::min<int32_t>(data->nSerialCnt, kKrChartDataMaxCount);
      const int32_t items = std::min<int32_t>(data->nItemCnt, kKrChartDataMaxCount);
      turned->nSerialCnt = static_cast<uint16_t>(items);
      turned->nItemCnt = static_cast<uint16_t>(series);
      for (int32_t i = 0; i < kKrChartDataMaxCount; ++i) {
        std::memcpy(turned->seriesNames[i], data->itemNames[i], kKrChartDataNameSize);
        std::memcpy(turned->itemNames[i], data->seriesNames[i], kKrChartDataNameSize);
      }
      // Three series of four items become four series of three items, and the cell of series 1,
      // item 2 moves to series 2, item 1.
      for (int32_t j = 0; j < series; ++j) {
        for (int32_t i = 0; i < items; ++i) {
          std::memcpy(KrChartDataCell(turned.get(), i, j), KrChartDataCell(data.get(), j, i), kKrChartDataCellSize);
        }
      }
      // The orientation flag is turned along with the table, and nSeriesIn is kept equal to it.
      turned->bSeriesInRows = data->bSeriesInRows != 0 ? 0 : 1;
      turned->nSeriesIn = turned->bSeriesInRows;
      changed = chart->applyChartData(turned.get(), 0x0200);
    }
  }
  if (changed != 0) ViewerUpdateAfterEdit(document, 1, 0);
  PostEngineCall5(command, 0, 0);
  return changed;
}

int32_t KrGetKWPChartData_Editor(void* record) {
  if (record == nullptr) return 0;
  int32_t page = 0;
  KwpChartFrame* chart = KrCurrentDocumentChart(ReadyDocument(&page), page);
  auto* out = static_cast<KrChartData*>(record);
  // Without a chart the host gets a cleared record instead of whatever its buffer held before.
  if (chart == nullptr) {
    std::memset(out, 0, sizeof *out);
    return 0;
  }
  return chart->getChartData(out) ? 1 : 0;
}

// The effect panel's answer: the chart style's group (a style's group of
// eight: 2 gives 1, 4 gives 2, 6 gives 6, any other 0); -1 before a
// document is ready, 0 for a document without charts of its own.
int32_t KrChartStyleGroupAnswer(int32_t style) {
  // Rounds up to groups of eight: styles 9 to 16 are group 2 and answer 1, 25 to 32 are group 4
  // and answer 2, 41 to 48 are group 6 and answer 6. A style of -1 lands in group 0 and answers 0.
  switch ((style + 7) / 8) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 6:
      return 6;
    default:
      return 0;
  }
}

int32_t KrGetChartEffect_Editor(void) {
  if (!KrIsDocumentOpen()) return -1;
  const int32_t cls = KrGetDocumentClass(KrGetDocument());
  if (cls == 2) {
    // The workbook's chart style record: its 16-bit style first.
    uint8_t record[kSheetChartStyleRecordSize] = {};
    SheetGetChartStyleInfo(record, sizeof record);
    // The style is put together from two bytes, low byte first, and read as signed.
    return KrChartStyleGroupAnswer(static_cast<int16_t>(record[0] | record[1] << 8));
  }
  if (cls != 1 && cls != 3) return 0;
  int32_t page = 0;
  KwpChartFrame* chart = KrSelectedDocumentChart(ReadyDocument(&page));
  // Without a selected chart the style passed on is -1, which answers 0; the -1 of this query is
  // kept for the case that no document is open.
  return KrChartStyleGroupAnswer(chart != nullptr ? chart->getStyleNumber() : -1);
}

// The selected chart's style; -1 while the first selected frame is no chart.
int32_t KrGetChartStyle_Editor(void) {
  int32_t page = 0;
  KwpChartFrame* chart = KrSelectedDocumentChart(ReadyDocument(&page));
  return chart != nullptr ? chart->getStyleNumber() : -1;
}

// ---- the chart queries of the host's chart editor ----

namespace {

// The model of the current document chart, or null; `framed` tells whether
// there is a chart frame at all.
xlsChartModel* CurrentChartModel(bool* framed = nullptr) {
  int32_t page = 0;
  KwpChartFrame* frame = KrCurrentDocumentChart(ReadyDocument(&page), page);
  // Set before the chart is made, so that a frame whose chart cannot be made differs from no frame
  // at all: both return null, but only the first sets it to true.
  if (framed != nullptr) *framed = frame != nullptr;
  auto* host = frame != nullptr ? static_cast<xlsHostChart*>(frame->ensureChart()) : nullptr;
  xlsChartDrawing* drawing = host != nullptr ? host->drawing() : nullptr;
  return drawing != nullptr ? drawing->model() : nullptr;
}

// Writes the low byte first, one byte at a time, so the offset needs no alignment; -1 is stored as
// two bytes of 255.
void Put16(uint8_t* p, size_t at, int32_t v) {
  p[at] = static_cast<uint8_t>(v & 0xFF);
  p[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(uint8_t* p, size_t at, int32_t v) {
  for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
// Copied as raw bytes in the machine's own order, unlike the integers, which are always written
// low byte first.
void PutDouble(uint8_t* p, size_t at, double v) {
  std::memcpy(p + at, &v, sizeof v);
}

// The host's type code of a chart kind (0..12).
int32_t HostType(int32_t kind) {
  // Indexed by the model's chart kind: kind 2 answers 5 and kind 4 answers 1. A kind outside the
  // table answers -1 and is never used as an index.
  static const int32_t kCodes[13] = {0, 3, 5, 11, 1, 10, 2, 6, 4, 9, 7, 12, 8};
  return kind >= 0 && kind <= 12 ? kCodes[kind] : -1;
}

// The host's code of a label angle: 90, 45, 0, 135 (or -45), 180 (or -90)
// degrees; -1 for another.
int32_t RotationCode(int32_t angle) {
  switch (angle) {
    case 90: return 0;
    case 45: return 1;
    case 0: return 2;
    case 135:
    case -45: return 3;
    case 180:
    case -90: return 4;
    default: return -1;
  }
}

// A label shows when at least one flag besides kDeleted and kSeveral is set and kDeleted is not;
// kSeveral alone does not count as content.
bool LabelsShown(const xlsChartDataLabel& label) {
  return (label.flags & ~(xlsChartDataLabel::kDeleted | xlsChartDataLabel::kSeveral)) != 0 &&
         (label.flags & xlsChartDataLabel::kDeleted) == 0;
}

bool HasOwnFormat(const xlsChartDataLabel* label) {
  // A linked format is not the label's own, and neither is an empty format code.
  return label != nullptr && label->linked == 0 && !label->formatCode.empty();
}

// The label contents the host may offer for the chart's kind.
int32_t LabelContents(const xlsChartModel* chart) {
  // Three dimensions are tested before stacking, so a stacked 3D column chart answers 1025, not
  // 15. KrDocumentChartDataLabelInfo compares with 1025 as well, so the two have to change
  // together.
  const xlsChart* plot = chart->getPlot();
  const bool threeD = plot->is3D != 0;
  switch (chart->getChartType()) {
    case xlsChartModel::kPie: return 55;
    case xlsChartModel::kScatter:
    case xlsChartModel::kBubble: return 963;
    case xlsChartModel::kLine: return threeD ? 1025 : 963;
    case xlsChartModel::kArea:
    case xlsChartModel::kDoughnut:
    case xlsChartModel::kRadar: return 1025;
    default: return threeD ? 1025 : plot->stacked != 0 ? 15 : 31;
  }
}

// Byte offsets of the axes record, each group holding five axis slots: one byte each from 4, 9 and
// 36, four bytes each from 16 and 88, eight bytes each from 48. Slot 2's rotation is therefore at
// 24 and its value at 64. Byte 108 stands alone after the last unit.
constexpr size_t kAxesExist = 4, kAxesFlags = 9, kAxesRotation = 16, kAxesScale = 36, kAxesValue = 48,
                 kAxesUnit = 88, kAxesTrailing = 108;

}  // namespace

int32_t KrDocumentChartAxesInfo(uint8_t* p) {
  if (p == nullptr) return 0;
  bool framed = false;
  xlsChartModel* chart = CurrentChartModel(&framed);
  return KrChartModelAxesInfo(chart, framed, p);
}

// Fills the axes record for a given model, so it also serves callers that do not start from the
// current document chart. The first two bytes are left as the caller set them. It answers 0 only
// for a null record, or when there is neither a chart nor a frame.
int32_t KrChartModelAxesInfo(xlsChartModel* chart, bool framed, uint8_t* p) {
  if (p == nullptr) return 0;
  // Cleared: no type, no slot, rotations none.
  std::memset(p + 2, 0, kSheetChartAxesRecordSize - 2);
  // Rotation code 0 means 90 degrees, so a cleared slot has to hold -1 to say that there is none.
  for (size_t k = 0; k < 5; ++k) Put32(p, kAxesRotation + 4 * k, -1);
  // A chart frame whose chart cannot be made answers the cleared record.
  if (chart == nullptr) return framed ? 1 : 0;
  const int32_t kind = chart->getChartType();
  Put16(p, 2, kind == xlsChartModel::kNoPlot ? -1 : HostType(kind));
  // Pie and doughnut charts have no axes: the record ends with the type, and the slots stay
  // cleared.
  if (kind == xlsChartModel::kPie || kind == xlsChartModel::kDoughnut) return 1;
  const xlsChart* plot = chart->getPlot();
  const bool threeD = plot->is3D != 0;
  // A bar chart lies on its side, so slots 0 and 1 exchange the category and the value axis.
  const bool swapped = kind == xlsChartModel::kBar;
  const bool plainStack = !plot->isStacked() && !plot->isPercentStacked();
  // The series axis exists for surfaces and 3D lines, for 3D columns that are neither clustered
  // nor stacked, and for 3D areas that are not stacked.
  const bool thirdAxis = kind == xlsChartModel::kSurface || (kind == xlsChartModel::kLine && threeD) ||
                         (kind == xlsChartModel::kColumn && threeD && plot->clustered == 0 && plainStack) ||
                         (kind == xlsChartModel::kArea && threeD && plainStack);
  // Slot 1 is present for each kind that gets here, and for a radar chart it is the only one.
  // Slots 3 and 4 belong to combination charts.
  bool present[5] = {false, true, false, false, false};
  if (kind != xlsChartModel::kRadar) {
    present[0] = true;
    present[2] = thirdAxis;
    present[3] = present[4] = kind == xlsChartModel::kCombination;
  }
  for (size_t k = 0; k < 5; ++k) {
    if (!present[k]) continue;
    p[kAxesExist + k] = 1;
    const xlsChartAxis* axis = nullptr;
    switch (k) {
      case 0: axis = swapped ? plot->getValueAxis(0) : plot->getCategoryAxis(); break;
      case 1: axis = swapped ? plot->getCategoryAxis() : plot->getValueAxis(0); break;
      case 2: axis = plot->getSeriesAxis(); break;
      case 4: axis = plot->getValueAxisCount() == 2 ? plot->getValueAxis(1) : nullptr; break;
      default: break;
    }
    // A slot can be marked present without an axis behind it, as slot 3 always is and slot 4 is
    // unless there are exactly two value axes. Its flags then stay 0 and its rotation -1.
    if (axis == nullptr) continue;
    // One bit for each visible part, so an axis with only its line and major gridlines gives 1 + 8
    // = 9.
    uint8_t flags = 0;
    if (axis->line.style != kChartNoLine) flags |= 1;
    if (axis->majorTick.kind != 0) flags |= 2;
    if (axis->getTitle() != nullptr) flags |= 4;
    if (axis->majorGridlines.visible) flags |= 8;
    if (axis->tickLabelPos != 0) flags |= 16;
    p[kAxesFlags + k] = flags;
    Put32(p, kAxesRotation + 4 * k, RotationCode(axis->labelRotation));
    if (const xlsChartValueScale* value = axis->valueScale()) {
      // The lowest bit says that the axis has a value scale at all; a logarithmic axis with a
      // units label gives 1 + 2 + 4 = 7. A linear axis still reports 10 as its base.
      uint8_t scale = 1;
      if (value->isLogarithmic()) scale |= 2;
      PutDouble(p, kAxesValue + 8 * k, value->isLogarithmic() ? value->logBase : 10.0);
      if (axis->getUnitsLabel() != nullptr) scale |= 4;
      Put32(p, kAxesUnit + 4 * k, static_cast<int16_t>(value->displayUnit));
      p[kAxesScale + k] = scale;
    }
  }
  // Whether some value of the chart is at or below zero.
  uint8_t nonPositive = 0;
  for (int32_t s = 0; s < plot->getSeriesCount() && nonPositive == 0; ++s) {
    const xlsChartSeries* series = plot->getSeries(s);
    for (int32_t i = 0; i < series->getPointCount(); ++i) {
      double v = 0;
      // Points without a value are passed over, and the first value at or below zero ends both
      // loops.
      if (series->valueAt(i, &v) && v <= 0.0) {
        nonPositive = 1;
        break;
      }
    }
  }
  p[kAxesTrailing] = nonPositive;
  return 1;
}

// The return value tells whether the labels have a number format of their own, not whether the
// record was filled. A surface chart answers 0 with only its kind written, while another chart
// without such a format answers 0 with a complete record.
int32_t KrDocumentChartDataLabelInfo(uint8_t* p) {
  if (p == nullptr) return 0;
  xlsChartModel* chart = CurrentChartModel();
  if (chart == nullptr) return 0;
  const int32_t kind = chart->getChartType();
  Put16(p, 2, kind);
  if (kind == xlsChartModel::kSurface) return 0;
  const int32_t contents = LabelContents(chart);
  Put16(p, 4, contents);
  const xlsChart* plot = chart->getPlot();
  // The first series that carries a label speaks for the whole chart where the position is
  // concerned.
  const xlsChartSeries* first = nullptr;
  for (int32_t i = 0; i < plot->getSeriesCount() && first == nullptr; ++i)
    if (plot->getSeries(i)->dataLabel) first = plot->getSeries(i);
  int32_t position = 0;
  if (first != nullptr) {
    const xlsChartDataLabel& label = *first->dataLabel;
    const bool computed = LabelsShown(label);
    // A placement set by hand is taken first; a 0 is replaced by the computed placement if the
    // label shows. For charts whose contents are 1025, a label that shows reports 10 whatever was
    // found before.
    position = label.placement;
    if (position == 0 && computed) position = label.getPlacement();
    if (contents == 1025 && computed) position = 10;
  }
  Put16(p, 6, position);
  // A number format of the labels' own, on a series or any of its points.
  bool formatted = false;
  for (int32_t i = 0; i < plot->getSeriesCount() && !formatted; ++i) {
    const xlsChartSeries* s = plot->getSeries(i);
    if (!s->dataLabel) continue;
    formatted = HasOwnFormat(s->dataLabel.get());
    for (int32_t k = 0; k < s->getPointCount() && !formatted; ++k) {
      const xlsChartDataPoint* point = s->findPoint(k);
      formatted = point != nullptr && HasOwnFormat(point->dataLabel.get());
    }
  }
  // The defaults are replaced only by the format of the first labelled series itself. A format
  // found on a point or on a later series sets byte 8 but leaves 2 and 1 here.
  int32_t decimals = 2, negative = 1;
  if (formatted && first != nullptr && HasOwnFormat(first->dataLabel.get()))
    SheetChartLabelFormatStyle(first->dataLabel->formatCode, &decimals, &negative);
  p[8] = formatted ? 1 : 0;
  Put16(p, 10, decimals);
  Put16(p, 12, negative);
  return formatted ? 1 : 0;
}

int32_t KrDocumentChartFontInfo(SheetChartFontRecord* record) {
  if (record == nullptr) return 0;
  xlsChartModel* chart = CurrentChartModel();
  if (chart == nullptr) return 0;
  // Theme references ("+mn-lt") answer the theme's face.
  const xlsChartHost* host = chart->getOwner();
  const auto face = [&](const std::string& name) {
    // An empty name is looked up like a theme reference. Only names starting with +mj ask for the
    // other theme font, so +mn-lt and an empty name get the same face. Without a host the name is
    // passed on unchanged.
    if (host == nullptr || !(name.empty() || name[0] == '+')) return name;
    return host->getThemeFont(name.compare(0, 3, "+mj") == 0);
  };
  const auto put = [](char* field, const std::string& text) {
    if (field == nullptr) return;
    // Leaves room for the closing zero and then steps back over UTF-8 continuation bytes, so a cut
    // never splits a character: if the limit falls inside a three-byte character, the whole
    // character is dropped. Text that fits is not shortened.
    size_t n = std::min(text.size(), kSheetChartFontNameSize - 1);
    while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    std::memset(field, 0, kSheetChartFontNameSize);
    std::memcpy(field, text.data(), n);
  };
  // The ratio is the text height against a base of 200 twips (10 points) for the chart area, so
  // 240 twips give 1.2. The title, measured against 360 twips (18 points), counts only while the
  // area has given nothing, and the final fallback is 1.
  float scale = 0.0f;
  if (const xlsChartText* area = chart->getChartAreaText()) {
    put(record->names[0], face(area->faceName));
    if (scale == 0.0f) scale = static_cast<float>(area->heightTwips) / 200.0f;
  }
  const xlsChartTitle* title = chart->getTitle();
  if (title != nullptr && !title->getText().empty()) {
    put(record->names[1], face(title->effectiveFaceName()));
    if (scale == 0.0f) scale = static_cast<float>(title->heightTwips) / 360.0f;
  }
  record->ratio = scale == 0.0f ? 1.0f : scale;
  return 1;
}

int32_t KrDocumentChartApplyAxesInfo(KwpChartFrame* frame, const uint8_t* record) {
  auto* host = frame != nullptr ? static_cast<xlsHostChart*>(frame->ensureChart()) : nullptr;
  xlsChartDrawing* drawing = host != nullptr ? host->drawing() : nullptr;
  xlsChartModel* chart = drawing != nullptr ? drawing->model() : nullptr;
  // The checks run from left to right, so the record is applied only once both it and the model
  // exist. When nothing was applied, the frame keeps its present picture.
  if (chart == nullptr || record == nullptr || doc_chart::applyAxesInfo(*chart, record) == 0) return 0;
  // Drawn again, from a new picture.
  frame->setHighlight(true);
  frame->markCacheDirty();
  return 1;
}
