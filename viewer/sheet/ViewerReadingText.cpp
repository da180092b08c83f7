// Reading text of the page-record views for the host's text-to-speech: the
// characters of the pages' text lines in list order, from the reading
// cursor, the word at a point or the lines of a region, as UTF-8 through
// (57, 26). A workbook shown as sheets reads its cells row by row instead.
// The cursor (the engine's reading words, kept with the viewer's
// properties) remembers where the next continued read starts. A strip of
// pages is left for the read and entered again on the page read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/context/KibTry.h"
#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/arrays/KrTypedArray.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrPageText.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrTextRun.h"
#include "kwp/base/KwpTimeSlice.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/kwp/PaintKwpSpeech.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/RecordText.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/sheet/ViewerReadingSheet.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/records/ViewerViewServices.h"

namespace {

// Cursor words: 0 page (0 none), 4-6 object, run and character where the
// next continued read starts (-1 none).
int32_t* Cursor() { return ViewerGetProperties()->nReadCursor; }

void ResetCursor() {
  int32_t* c = Cursor();
  c[0] = 0;
  for (int i = 1; i <= 8; ++i) c[i] = -1;
  c[9] = c[10] = 0;
}

void Post(KrEventProcessFn callback, const char* text, int32_t bytes, int32_t cut) {
  KrSpeechChunk record{text, bytes, cut};
  PostEngineCall(57, 26, 0, callback, &record);
}

}  // namespace

bool ViewerIsReadingSeparator(uint16_t u) {
  const uint8_t h = static_cast<uint8_t>(u >> 8), l = static_cast<uint8_t>(u & 0xFF);
  if (h == 0 && ((l >= 0x20 && l <= 0x2F) || (l >= 0x3A && l <= 0x40) || (l >= 0x5B && l <= 0x60) ||
                 (l >= 0x7B && l <= 0xBB))) {
    return true;
  }
  if (h == 0x20 && l >= 0x0C) return true;
  if (h >= 0x21 && h <= 0x25) return true;
  if (h == 0x26 && l < 0x6C) return true;
  return u == 0x5B00 || u == 0x0900 || u == 0x0D0A || u == 0x000D;
}

namespace {

bool IsSeparator(uint16_t u) { return ViewerIsReadingSeparator(u); }

KrRunList* TextLine(KrObjectList* list, int32_t i) {
  KrDrawRecord* r = list->storedAt(i);
  return r != nullptr && r->typeId() == KrRunList::kType ? static_cast<KrRunList*>(r) : nullptr;
}

// The page's top-left on the screen (pixels).
KrPoint PageOrigin(KrDocView* view) {
  const KrPoint extent = ViewerGetPageExtent(view, view->m_nZoom, view->m_nCurPage);
  KrPoint origin(-view->m_nScrollX, -view->m_nScrollY);
  KrEngineContext* ctx = KrGetContext();
  const int32_t sw = ctx != nullptr ? ctx->m_nCurScreenWidth : 0;
  const int32_t sh = ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
  const KrPoint centre = ViewerPageCentringOffset(ctx, extent.x, extent.y, sw, sh);
  if (extent.x < sw) origin.x = centre.x;
  if (extent.y < sh) origin.y = centre.y;
  return origin;
}

// One read as it is gathered.
struct Read {
  KrTypedArray<uint16_t> text;
  int32_t object = -1, run = -1, character = -1;  // just after the last unit read
  int32_t cut = 0;
  // Where the first unit read stands on its page (document units); for a
  // sheet its cell (column, row). The sheet keeps its next row and column
  // in `object` and `character`.
  bool placed = false;
  KrPoint first;
};

// The page's top-left corner of a character: its own box, else its line's.
KrPoint CharPlace(KrDocView* view, const KrRunList* line, const KrTextRun* run, int32_t c) {
  if (c >= 0 && static_cast<uint32_t>(c) < run->charBoxes.count()) {
    const KrCharBox& b = *run->charBoxes.elementAt(static_cast<uint32_t>(c));
    return KrPoint(b.left, b.top);
  }
  const bool alt = (view->m_wFlags & kDocViewAltMode) != 0;
  return KrPoint(line->left(alt), line->top(alt));
}

// Scrolls so that the first character read stands at the screen's top-left
// corner, 20 pixels (at 100 %) in from it; the view keeps the origin inside
// the page.
void ScrollToRead(KrDocView* view, const Read& read) {
  if (!read.placed) return;
  const int32_t mx = KrLogToPixel(KrPixelToLog(20, view->m_nResX, 10000), view->m_nResX, view->m_nZoom);
  const int32_t my = KrLogToPixel(KrPixelToLog(20, view->m_nResY, 10000), view->m_nResY, view->m_nZoom);
  view->m_nScrollX = KrLogToPixel(read.first.x, view->m_nResX, view->m_nZoom) - mx;
  view->m_nScrollY = KrLogToPixel(read.first.y, view->m_nResY, view->m_nZoom) - my;
  ViewerScrollBy(view, 0, 0);
}

// Appends the units of line `i` from (run, character) on; false when the
// limit stopped the read (the place reached is in `read`).
bool ReadLine(KrDocView* view, KrRunList* line, int32_t i, int32_t fromRun, int32_t fromChar, int32_t toChar,
              int32_t limit, bool mark, Read* read, int32_t* minX, int32_t* maxY) {
  int32_t index = 0;
  for (int32_t r = 0; r < line->runCount(); ++r) {
    const KrTextRun* run = line->runAt(r);
    const int32_t n = run != nullptr ? run->unitCount() : 0;
    for (int32_t c = 0; c < n; ++c, ++index) {
      if (r < fromRun || (r == fromRun && c < fromChar)) continue;
      if (toChar >= 0 && index >= toChar) return true;
      if (static_cast<int32_t>(read->text.count()) >= limit) return false;
      if (!read->placed) {
        read->first = CharPlace(view, line, run, c);
        read->placed = true;
      }
      ViewerAppendRecordChar(view, &read->text, i, 0, run->unitAt(c), line, index, minX, maxY, mark ? 1 : 0);
      read->object = i;
      read->run = r;
      read->character = c + 1;
    }
  }
  if (static_cast<int32_t>(read->text.count()) >= limit) return false;
  read->text.append(uint16_t{' '});
  read->object = i + 1;
  read->run = 0;
  read->character = 0;
  return true;
}

bool OnlySeparators(const KrTypedArray<uint16_t>& text, uint32_t from) {
  for (uint32_t i = from; i < text.count(); ++i) {
    if (!IsSeparator(*text.elementAt(i))) return false;
  }
  return true;
}

// The word at the document point (x, y) of the page: its line and the
// character range, from after the previous space to the next separator.
bool WordAt(KrDocView* view, KrObjectList* list, int32_t x, int32_t y, int32_t* object, int32_t* first,
            int32_t* end) {
  const int32_t i = ViewerRecordLineAt(view, list, x, y);
  KrRunList* line = i >= 0 ? TextLine(list, i) : nullptr;
  if (line == nullptr) return false;
  std::vector<uint16_t> units;
  int32_t hit = -1;
  for (int32_t r = 0; r < line->runCount(); ++r) {
    const KrTextRun* run = line->runAt(r);
    for (int32_t c = 0; run != nullptr && c < run->unitCount(); ++c) {
      if (hit < 0 && static_cast<uint32_t>(c) < run->charBoxes.count()) {
        const KrCharBox& b = *run->charBoxes.elementAt(static_cast<uint32_t>(c));
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) hit = static_cast<int32_t>(units.size());
      }
      units.push_back(run->unitAt(c));
    }
  }
  if (hit < 0) return false;
  int32_t a = hit, b = hit;
  while (a > 0 && units[static_cast<size_t>(a - 1)] != ' ') --a;
  while (b < static_cast<int32_t>(units.size()) && !IsSeparator(units[static_cast<size_t>(b)])) ++b;
  *object = i;
  *first = a;
  *end = b;
  return b > a;
}

// The run and character of the line's character index.
void RunOf(KrRunList* line, int32_t index, int32_t* run, int32_t* character) {
  *run = 0;
  *character = index;
  for (int32_t r = 0; r < line->runCount(); ++r) {
    const int32_t n = line->runAt(r) != nullptr ? line->runAt(r)->unitCount() : 0;
    if (*character < n) {
      *run = r;
      return;
    }
    *character -= n;
  }
  *run = line->runCount();
  *character = 0;
}

}  // namespace

namespace {

// What a request asks for, once its flags are read.
struct Request {
  int32_t flags = 0;
  int32_t limit = 0;
  bool cont = false, point = false, region = false, mark = false, cutAtWord = false, backward = false;
  KrRect area;  // the point or region: document units (pages) or page pixels (sheets)
};

// Shortens the text back to its last separator after `before`, so that no
// word is split by the limit; the units removed.
uint32_t CutAtSeparator(Read* read, uint32_t before) {
  uint32_t n = read->text.count();
  while (n > before && !IsSeparator(*read->text.elementAt(n - 1))) --n;
  if (n == 0 || n <= before) return 0;
  const uint32_t removed = read->text.count() - n;
  read->text.resize(n * sizeof(uint16_t));
  return removed;
}

// The record pages: the text lines of each page from the cursor, the point
// or the region. False when a page could not be rendered (no answer then).
bool ReadRecordPages(KrDocView* view, const Request& q, Read* read) {
  int32_t* cursor = Cursor();
  const int32_t pages = std::max(view->m_nPageCount, 1);
  int32_t page = q.cont && cursor[0] != 0 ? cursor[0] : view->m_nCurPage;
  if (q.backward) page = cursor[0];
  int32_t minX = -1, maxY = -1;
  for (int32_t guard = 0; guard <= pages; ++guard) {
    if (page != view->m_nCurPage) {
      int32_t rendered = page;
      if (ViewerRenderPage(view, &rendered, 0, 0) == nullptr) return false;
    }
    auto* list = static_cast<KrObjectList*>(view->m_pPageRecord);
    if (list == nullptr) return false;
    KrPageTextClearMarks(ViewerRecordTextDocument(view), list);
    const bool sameSpot = q.cont && cursor[0] == page && cursor[4] >= 0;
    if (q.point) {
      int32_t object = -1, first = 0, end = 0;
      if (WordAt(view, list, q.area.left, q.area.top, &object, &first, &end)) {
        int32_t run = 0, character = 0;
        KrRunList* line = TextLine(list, object);
        RunOf(line, first, &run, &character);
        ReadLine(view, line, object, run, character, end, q.limit, q.mark, read, &minX, &maxY);
      }
    } else {
      int32_t firstObject = sameSpot ? cursor[4] : 0;
      int32_t lastObject = list->count() - 1;
      if (q.region) {
        firstObject = ViewerRecordLineAt(view, list, q.area.left, q.area.top);
        lastObject = ViewerRecordLineAt(view, list, q.area.right, q.area.bottom);
        if (firstObject < 0 || lastObject < firstObject) firstObject = list->count();
      }
      for (int32_t i = std::max(firstObject, 0); i <= lastObject && i < list->count(); ++i) {
        KrRunList* line = TextLine(list, i);
        if (line == nullptr) continue;
        const uint32_t before = read->text.count();
        const bool fromCursor = sameSpot && i == cursor[4];
        const bool more = ReadLine(view, line, i, fromCursor ? cursor[5] : 0, fromCursor ? cursor[6] : 0, -1,
                                   q.limit, q.mark, read, &minX, &maxY);
        if (!more) {
          read->cut = 1;
          if (q.cutAtWord) {
            const uint32_t removed = CutAtSeparator(read, before);
            read->character = std::max(0, read->character - static_cast<int32_t>(removed));
          }
          break;
        }
        if (q.cont) {
          if (OnlySeparators(read->text, before)) {
            read->text.resize(before * sizeof(uint16_t));
            continue;
          }
          break;
        }
      }
    }
    if (read->text.count() != 0 || q.point || q.region) break;
    // Nothing on this page: the next (or the previous) one.
    cursor[4] = cursor[5] = cursor[6] = -1;
    if (q.backward ? page <= 1 : page >= pages) break;
    page += q.backward ? -1 : 1;
  }
  return true;
}

// A workbook shown as sheets (not as exported pages).
bool ShowsSheet(KrDocView* view) {
  if (!ViewerHasSheetDocument(view) || (view->m_wFlags & kDocViewAltMode) != 0) return false;
  const int32_t format = KrGetFileFormat();
  return format == 10 || format == 19;
}

// Appends one cell's text and a space; false when the limit stopped it
// (the units that fit are kept).
bool ReadCell(const std::vector<uint16_t>& units, int32_t limit, Read* read) {
  for (const uint16_t u : units) {
    if (static_cast<int32_t>(read->text.count()) >= limit) return false;
    read->text.append(u);
  }
  if (static_cast<int32_t>(read->text.count()) >= limit) return false;
  read->text.append(uint16_t{' '});
  return true;
}

// The sheets: the cells row by row, each cell's shown text followed by a
// space, from the cursor's row and column (words 7 and 8), the cell at the
// point or the cells meeting the region. A continued read stops after the
// first row that gave text.
bool ReadSheetPages(KrDocView* view, const Request& q, Read* read) {
  int32_t* cursor = Cursor();
  const int32_t pages = std::max(view->m_nPageCount, 1);
  int32_t page = q.cont && cursor[0] != 0 ? cursor[0] : view->m_nCurPage;
  const bool backward = q.backward;
  if (backward) page = cursor[0];
  int32_t resX = 0, resY = 0, zoom = 0;
  std::vector<uint16_t> units;
  for (int32_t guard = 0; guard <= pages; ++guard) {
    if (page != view->m_nCurPage) {
      int32_t rendered = page;
      if (ViewerRenderPage(view, &rendered, 0, 0) == nullptr) return false;
    }
    SheetReadingCells cells(GetSheetFrame());
    ViewerSheetPaintScale(view, GetSheetFrame(), &resX, &resY, &zoom);
    const bool sameSpot = q.cont && cursor[0] == page && cursor[7] >= 0;
    const int32_t startRow = sameSpot ? std::max(cursor[7], cells.firstRow()) : cells.firstRow();
    const int32_t startCol = sameSpot && cursor[7] >= cells.firstRow() ? std::max(cursor[8], 0) : 0;
    bool stopped = false;
    for (int32_t row = startRow; cells.valid() && row >= 0 && row <= cells.lastRow() && !stopped; ++row) {
      const uint32_t rowStart = read->text.count();
      for (int32_t col = cells.nextCell(row, row == startRow ? startCol : 0); col >= 0;
           col = cells.nextCell(row, col + 1)) {
        if (q.point || q.region) {
          KrRect r;
          if (!cells.cellRect(row, col, resX, resY, zoom, &r)) continue;
          if (r.top > q.area.bottom) {
            stopped = true;  // the rows below lie beyond the region
            break;
          }
          if (r.right < q.area.left || r.left > q.area.right || r.bottom < q.area.top) continue;
        }
        cells.shownText(row, col, &units);
        if (units.empty()) continue;
        const uint32_t before = read->text.count();
        if (!read->placed) {
          read->placed = true;
          read->first = KrPoint(col, row);
        }
        if (!ReadCell(units, q.limit, read)) {
          read->cut = 1;
          if (q.cutAtWord) CutAtSeparator(read, before);
          // The cell cut is read again from its start.
          read->object = row;
          read->character = col;
          stopped = true;
          break;
        }
        read->object = row;
        read->character = col + 1;
        if (q.point) {
          stopped = true;
          break;
        }
      }
      if (stopped || !q.cont || read->text.count() == rowStart) continue;
      if (OnlySeparators(read->text, rowStart)) {
        read->text.resize(rowStart * sizeof(uint16_t));
        continue;
      }
      // The next continued read starts on the next row.
      read->object = row + 1;
      read->character = 0;
      stopped = true;
    }
    if (read->text.count() != 0 || q.point || q.region) break;
    cursor[7] = cursor[8] = -1;
    if (backward ? page <= 1 : page >= pages) break;
    page += backward ? -1 : 1;
  }
  return true;
}

// Bit 8 of a sheet: the view's window starts at the first cell read.
void ScrollSheetToRead(KrDocView* view, const Read& read) {
  if (!read.placed) return;
  int32_t resX = 0, resY = 0, zoom = 0;
  ViewerSheetPaintScale(view, GetSheetFrame(), &resX, &resY, &zoom);
  KrRect r;
  if (!SheetReadingCells(GetSheetFrame()).cellRect(read.first.y, read.first.x, resX, resY, zoom, &r)) return;
  view->m_nScrollX = r.left;
  view->m_nScrollY = r.top;
  ViewerScrollBy(view, 0, 0);
}

// The reading proper, with continuous layout left for it.
int32_t ExtractReading(KrDocView* view, Request q, KrEventProcessFn callback) {
  const bool sheet = ShowsSheet(view);
  int32_t* cursor = Cursor();
  q.backward = q.backward && cursor[0] != 0 && (sheet ? cursor[7] >= 0 : cursor[4] >= 0);
  if (q.point || q.region) {
    const KrPoint origin = PageOrigin(view);
    KrRect area;
    if (sheet) {
      // Page pixels at the sheet painter's scale.
      area = KrRect(q.area.left - origin.x, q.area.top - origin.y, q.area.right - origin.x,
                    q.area.bottom - origin.y);
    } else {
      area = KrRect(KrPixelToLog(q.area.left - origin.x, view->m_nResX, view->m_nZoom),
                    KrPixelToLog(q.area.top - origin.y, view->m_nResY, view->m_nZoom),
                    KrPixelToLog(q.area.right - origin.x, view->m_nResX, view->m_nZoom),
                    KrPixelToLog(q.area.bottom - origin.y, view->m_nResY, view->m_nZoom));
    }
    q.area = KrRect(std::min(area.left, area.right), std::min(area.top, area.bottom),
                    std::max(area.left, area.right), std::max(area.top, area.bottom));
  }
  Read read;
  if (!(sheet ? ReadSheetPages(view, q, &read) : ReadRecordPages(view, q, &read))) return 1;
  if (read.text.count() == 0) {
    ResetCursor();
    Post(callback, nullptr, 0, 0);
    return 1;
  }
  if ((q.flags & 0x100) != 0) {
    if (sheet) {
      ScrollSheetToRead(view, read);
    } else {
      ScrollToRead(view, read);
    }
  }
  read.text.append(uint16_t{0});
  const int32_t units = static_cast<int32_t>(read.text.count());
  const int32_t capacity = 3 * units + 32;
  char* text = static_cast<char*>(KrMallocOrNull(capacity));
  if (text == nullptr) return 1;
  std::memset(text, 0, static_cast<size_t>(capacity));
  const int32_t bytes = KrWideCharToMultiByte(kKrCodePageUtf8, read.text.elementAt(0), units - 1, text, capacity - 1);
  Post(callback, text, bytes > 0 ? bytes : 0, read.cut);
  KrFree(text);
  cursor[0] = view->m_nCurPage;
  if (sheet) {
    cursor[7] = read.object;
    cursor[8] = std::max(read.character, 0);
  } else {
    cursor[4] = read.object;
    cursor[5] = read.run;
    cursor[6] = std::max(read.character, 0);
    if (q.cont) cursor[1] = read.object;
  }
  // The marks (and a page read anew) are drawn again.
  ViewerInvalidateTiles(view);
  return 1;
}

// Continuous layout again after a read: the page read at the scroll origin.
void EnterContinuous(KrDocView* view, ContinuousLayout* layout) {
  const int32_t w = ViewerGetPageWidth(view, view->m_nZoom, 0);
  const int32_t h = ViewerGetPageHeight(view, view->m_nZoom, 0);
  const int32_t x = view->m_nScrollX, y = view->m_nScrollY;
  layout->enterFromSinglePage(KrRect(-x, -y, w - x, h - y), view->m_nZoom);
}

}  // namespace

int32_t ViewerExtractReadingText(KrDocView* view, int32_t flags, int32_t limit, int32_t direction, int32_t x1,
                                 int32_t y1, int32_t x2, int32_t y2, KrEventProcessFn callback) {
  if (view == nullptr || view->m_pPageRecord == nullptr || view->m_wDocKind == 16 ||
      (view->m_pDocModel == nullptr && !ShowsSheet(view))) {
    return 0;
  }
  if (flags == 0xFFFF || limit == 0) {
    ResetCursor();
    Post(callback, nullptr, 0, 0);
    return 1;
  }
  Request q;
  q.cont = (flags & 0x2000) != 0;
  if (q.cont) {
    flags &= ~(0x2 | 0x4 | 0x1000);
    limit = 0xFFFF;
  }
  // No limit still keeps one read within the engine's reach.
  constexpr int32_t kMaxUnits = 1 << 20;
  if (limit < 0 || limit > kMaxUnits) limit = kMaxUnits;
  q.flags = flags;
  q.limit = limit;
  q.point = (flags & 0x2) != 0;
  q.region = !q.point && (flags & 0x4) != 0;
  q.mark = (flags & 0x10) != 0;
  q.cutAtWord = (flags & 0x1000) != 0;
  q.backward = direction == 2;
  q.area = KrRect(x1, y1, q.region ? x2 : x1, q.region ? y2 : y1);

  // The strip of pages is left for the read, so that the pages rendered
  // belong to the view, and entered again on the page read.
  ContinuousLayout* layout = ViewerIsContinuousMode(view) ? view->m_pLayout : nullptr;
  if (layout == nullptr) return ExtractReading(view, q, callback);
  layout->leaveToSinglePage();
  int32_t answer = 0;
  KIB_TRY(KrGetContext()) { answer = ExtractReading(view, q, callback); }
  KIB_CATCH(failure) {
    if (failure.code() != kKwpTimeSliceCode) {
      // The current page again, within the content, back in the strip.
      int32_t page = view->m_nCurPage;
      ViewerRenderPage(view, &page, 0, 0);
      ViewerApplyContentOrigin(view);
      EnterContinuous(view, layout);
    }
    failure.release();
  }
  EnterContinuous(view, layout);
  return answer;
}

uint8_t ViewerRunViewRequest(KrDocView* document, uint16_t flags, int32_t value, const int32_t five[5],
                             KrEventProcessFn callback) {
  if (document == nullptr || five == nullptr) return 0;
  return ViewerExtractReadingText(document, flags, value, five[0], five[1], five[2], five[3], five[4], callback) != 0
             ? 1
             : 0;
}
