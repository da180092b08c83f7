/*
 * Shows the texts of the current page one at a time, drawn large into a band image that a tick
 * scrolls sideways along the bottom of the screen. FocusEnter comes first: it saves the view's
 * place and makes the state the other calls find through StateOf. FocusCollect turns the page
 * record into items with their positions, PrepareItem draws the current one, and FocusTick moves
 * the offset and goes on to the next item. FocusGetBand hands the image and offset out, and
 * FocusDrawMarker marks the item's place on the page. FocusLeave frees the state and restores the
 * view. Font size and delay level live in the viewer properties instead, so they outlast the
 * state.
 */
#include "viewer/screen/records/ViewerFocusSpeech.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrDrawRecord.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrTextRun.h"
#include "kwp/records/KrViewerHeapNew.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/zoom/ViewerZoom.h"

// The mode's state, made on entering and freed on leaving.
struct FocusTtsState {
  KR_VIEWER_HEAP_NEW

  int16_t state = kFocusIdle;
  // Index into items and positions alike. It fits 16 bits because FocusCollect stops at kMaxItems.
  int16_t current = 0;
  int16_t bandHeight = 40;
  std::vector<std::vector<uint16_t>> items;
  // Where each item came from: the object (borrowed from the page record)
  // and, for a cell of a grid, the cell's column and row offsets (twips).
  struct Position {
    // Valid only as long as the page record that was walked; after another page is built the
    // positions must be emptied or collected anew before FocusDrawMarker reads them.
    const KrDrawRecord* object = nullptr;
    bool cell = false;
    int32_t x = 0;
    int32_t y = 0;
  };
  // Runs parallel to items: FocusCollect pushes to both or to neither, so one index serves both.
  std::vector<Position> positions;
  // The band.
  KrRect band;
  KrDib* image = nullptr;  // owned
  std::vector<uint16_t> text;
  int32_t averageWidth = 0;
  // A segment is one average unit width of scrolling. An item has one segment more than it has
  // units, and is done when none are left.
  int32_t segmentsLeft = 0;
  int32_t segmentCount = 0;
  int32_t segmentOffset = 0;
  KrRect textRect;
  // The view as it was on entry.
  struct SavedView {
    uint16_t flags = 0;
    int32_t zoom = 0;
    int32_t rotation = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
  } saved;
  uint8_t ticking = 0;
  // Where the band image goes: x is the negated scroll offset, y the top of the band. Both are -1
  // when the last tick scrolled nothing; x alone may also be -1, at an offset of one pixel.
  int32_t marker[2] = {-1, -1};
  int32_t tickerPosition = -1;  // -1: a new segment starts

  FocusTtsState() = default;
  FocusTtsState(const FocusTtsState&) = delete;
  FocusTtsState& operator=(const FocusTtsState&) = delete;
  ~FocusTtsState() { delete image; }

};

namespace {

// The widest band image; a longer item is drawn cut at its right end.
constexpr int32_t kMaxBandWidth = 16384;
// Items of one page at most, and units of one item.
constexpr size_t kMaxItems = 4096;
// Units past this limit are dropped while a text is gathered, so a very long line gives a
// shortened item, not a failure.
constexpr size_t kMaxItemUnits = 4096;

int32_t ScreenW() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenWidth : 0;
}
int32_t ScreenH() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
}

// The gate of nearly every call here: the state counts only while the view also carries the
// restricted flag. A null view, or a view outside the mode, gives null.
FocusTtsState* StateOf(const KrDocView* view) {
  return view != nullptr && (view->m_wFlags & kDocViewRestricted) != 0 ? view->m_pFocusState : nullptr;
}

// Returned by reference, so an assignment to FontSize() or DelayLevel() writes straight into the
// viewer properties and holds for the next time the mode is entered.
int16_t& FontSize() { return ViewerGetProperties()->nFocusFontSize; }
int16_t& DelayLevel() { return ViewerGetProperties()->nFocusDelayLevel; }

// Drops the items and the borrowed object pointers together. The band image, its height and the
// saved view stay as they are.
void ResetState(FocusTtsState* st) {
  st->state = kFocusIdle;
  st->current = 0;
  st->items.clear();
  st->positions.clear();
  st->marker[0] = st->marker[1] = -1;
}

void InitBand(FocusTtsState* st) {
  const int32_t w = ScreenW(), h = ScreenH();
  st->band = KrRect(0, h + 1 - st->bandHeight, w + 1, h + 1);
  st->textRect = KrRect(0, 0, w, h);
  st->segmentsLeft = st->segmentCount = st->segmentOffset = 0;
  st->averageWidth = 0;
}

// Besides the ASCII blanks, the no-break space and the ideographic space count, the latter being
// common in East Asian text.
bool IsBlank(uint16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0xA0 || u == 0x3000; }

// A text of blanks alone comes out empty, which FocusCollect uses to skip it. Blanks inside the
// text are kept.
std::vector<uint16_t> Trimmed(const std::vector<uint16_t>& t) {
  size_t a = 0, b = t.size();
  while (a < b && IsBlank(t[a])) ++a;
  while (b > a && IsBlank(t[b - 1])) --b;
  return std::vector<uint16_t>(t.begin() + static_cast<long>(a), t.begin() + static_cast<long>(b));
}

// Runs are joined without a separator, so a word split over two runs stays whole.
std::vector<uint16_t> LineText(const KrRunList* line) {
  std::vector<uint16_t> text;
  for (int32_t r = 0; r < line->runCount() && text.size() < kMaxItemUnits; ++r) {
    const KrTextRun* run = line->runAt(r);
    for (int32_t c = 0; run != nullptr && c < run->unitCount() && text.size() < kMaxItemUnits; ++c) {
      text.push_back(run->unitAt(c));
    }
  }
  return text;
}

// The object's band on the screen (pixels): from its top to its baseline.
KrRect ObjectBand(const KrDocView* view, const KrDrawRecord* object) {
  const int32_t y = KrLogToPixel(object->y, view->m_nResY, view->m_nZoom);
  const int32_t s = KrLogToPixel(object->h, view->m_nResY, view->m_nZoom);
  // At least one pixel wide, because Meets finds no overlap with an empty rectangle.
  return KrRect(0, y - s, std::max(ScreenW(), 1), y);
}

// Edges that only touch do not meet: a band from 0 to 20 and one from 20 to 40 give false.
bool Meets(const KrRect& a, const KrRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Draws the current item into a new band image and sets the scrolling back to its start. Answers 0
// when there is no current item or the image can't be made. FontSize() and bandHeight must be set
// before the call, since both shape the image.
int32_t PrepareItem(KrDocView* view, FocusTtsState* st) {
  if (st->items.empty() || st->current < 0 || static_cast<size_t>(st->current) >= st->items.size()) return 0;
  st->text = st->items[static_cast<size_t>(st->current)];
  KrString text;
  text.setUnicodeCodes(st->text.data(), static_cast<int32_t>(st->text.size()));
  KrFontContext font;
  font.setSize(FontSize(), 1000);
  font.setColorRGB(255, 255, 0);
  const int32_t width = std::max(font.textWidth(&text), 0);
  const int32_t length = static_cast<int32_t>(st->text.size());
  // Mean width of a unit in pixels, the length of one scroll segment: 10 units drawn 200 wide give
  // 20.
  st->averageWidth = length > 0 ? width / length : 0;
  const int32_t w = ScreenW(), h = ScreenH();
  // Text width plus a screen width, so that black background follows the text as it scrolls out. A
  // text of 200 on a screen 480 wide makes a band of 711.
  const int32_t bandW = std::min<int32_t>(width + w + 31, kMaxBandWidth);
  st->band = KrRect(0, h + 1 - st->bandHeight, bandW, h + 1);
  st->textRect = KrRect(0, 0, width, st->bandHeight);
  delete st->image;
  // Cleared at once because the steps below can return early; a stale pointer would be handed out
  // by FocusGetBand and deleted a second time later.
  st->image = nullptr;
  KrDib* image = KrDibNew();
  if (image == nullptr) return 0;
  if (image->create(bandW, st->bandHeight, 16) != 1) {
    delete image;
    return 0;
  }
  st->image = image;
  image->fill(0x000000, 255);
  KrPainter painter;
  if (painter.begin(image)) {
    KrFontContext* previous = painter.selectFont(&font);
    // The text starts one band height in from the left and is centred by the font size: with size
    // 24 and a band of 48 its y is 48 / 2 - 24 / 2 = 12.
    painter.drawText(&text, st->bandHeight + st->textRect.left, st->bandHeight / 2 - FontSize() / 2, 0);
    painter.selectFont(previous);
    KrPen white(1, 1, 0xFFFFFF);
    KrPen* oldPen = painter.selectPen(&white);
    painter.drawLine(0, 1, bandW, 1);
    painter.drawLine(0, st->bandHeight - 1, bandW, st->bandHeight - 1);
    // The pen is a local that goes before the painter does, so the old one is selected back first.
    painter.selectPen(oldPen);
  }
  // One segment beyond the text's length, so the scroll runs on past the last unit. For 10 units
  // of 20 pixels that is 11 segments, or 220 pixels.
  st->segmentCount = length + 1;
  st->segmentsLeft = length + 1;
  st->segmentOffset = 0;
  st->tickerPosition = -1;
  return 1;
}

// Pages count from 1, so a view with no current page or no document model is left alone.
void RebuildPageView(KrDocView* view) {
  if (view->m_nCurPage >= 1 && view->m_pDocModel != nullptr) ViewerGotoPage(view, view->m_nCurPage, 0, 0);
}

}  // namespace

void FocusResetState(KrDocView* view) {
  if (FocusTtsState* st = StateOf(view)) ResetState(st);
}

// Does not ask for the restricted flag, unlike StateOf, so the state can be freed whatever the
// view's flags are. The band image goes with it, and a second call does nothing.
void FocusFree(KrDocView* view) {
  if (view == nullptr || view->m_pFocusState == nullptr) return;
  delete view->m_pFocusState;
  view->m_pFocusState = nullptr;
}

// Answers 0 and changes nothing when the view already has the restricted flag, so a repeated call
// can't overwrite the saved place with the mode's own. A failed allocation also leaves the view as
// it was.
int32_t FocusEnter(KrDocView* view) {
  if (view == nullptr || view->m_wDocKind == 16 || (view->m_wFlags & kDocViewRestricted) != 0) return 0;
  FocusTtsState* st = view->m_pFocusState;
  if (st == nullptr) {
    try {
      st = new FocusTtsState();
    } catch (const std::bad_alloc&) {
      return 0;
    }
    view->m_pFocusState = st;
  }
  st->bandHeight = static_cast<int16_t>(2 * FontSize());
  // Taken before any of these fields is changed below; FocusLeave has no other source for them.
  st->saved = {view->m_wFlags,      view->m_nZoom,    view->m_nRotation, view->nSheetOriginX,
               view->nSheetOriginY, view->m_nScrollX, view->m_nScrollY};
  const int32_t fit = ViewerGetFitZoom(view, 0);
  if (fit > 0) view->m_nZoom = fit;
  view->m_nScrollX = view->m_nScrollY = 0;
  // Replaces the whole flag word instead of adding bits; the former flags survive only in saved.
  view->m_wFlags = 33;
  view->m_nRotation = 0;
  InitBand(st);
  RebuildPageView(view);
  // Comes after the rebuild so that no position from an earlier page record is kept. The mode
  // starts idle, and the first FocusTogglePlay collects the items.
  ResetState(st);
  return 1;
}

int32_t FocusLeave(KrDocView* view) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr) return 0;
  // A copy, since the next line frees the state that holds it.
  const FocusTtsState::SavedView saved = st->saved;
  FocusFree(view);
  auto restore = [&] {
    view->m_wFlags = saved.flags;
    view->m_nZoom = saved.zoom;
    view->m_nRotation = saved.rotation;
    view->nSheetOriginX = saved.originX;
    view->nSheetOriginY = saved.originY;
    view->m_nScrollX = saved.scrollX;
    view->m_nScrollY = saved.scrollY;
  };
  // Needed before the rebuild, so that the page is built with the host's zoom, rotation and flags
  // and not with those of the mode.
  restore();
  view->m_nTouchX = view->m_nTouchY = -1;
  RebuildPageView(view);
  // The page view puts the scroll origin at the page's top; the place the
  // host left comes back exactly.
  restore();
  return 1;
}

// Walks the page record in stored order. With fromPoint 0 it rebuilds items and positions;
// otherwise the lists stay and only current may move, by the first object that meets the strip
// from top to bottom. Answers 1 when a text was taken or an object was hit, else 0.
int32_t FocusCollect(KrDocView* view, int32_t top, int32_t bottom, int32_t fromPoint) {
  FocusTtsState* st = StateOf(view);
  auto* list = view != nullptr ? static_cast<KrObjectList*>(view->m_pPageRecord) : nullptr;
  if (st == nullptr || list == nullptr) return 0;
  KrRect area(0, top, ScreenW(), bottom);
  // A strip without height would meet nothing. A point given as top = bottom = 120 becomes 120 to
  // 121.
  if (area.right < area.left + 1) area.right = area.left + 1;
  if (area.bottom < area.top + 1) area.bottom = area.top + 1;
  // A strip that is exactly the whole screen picks no starting item: the search counts as done
  // from the outset, and hit is never called.
  bool found = top == 0 && bottom == ScreenH();
  int32_t running = -1;
  int32_t answer = 0;
  auto hit = [&] {
    found = true;
    answer = 1;
    if (running != -1 && running < static_cast<int32_t>(st->items.size())) st->current = static_cast<int16_t>(running);
  };
  // One text met: counted from a point, else (trimmed, when not blank) an
  // item; the first text of a rebuild empties the lists.
  auto take = [&](const std::vector<uint16_t>& text, const FocusTtsState::Position& at) {
    if (fromPoint != 0) {
      if (!text.empty()) ++running;
      return;
    }
    // The lists are emptied at the first text, not before the walk, so a page without any text
    // leaves the former items in place and the answer 0.
    if (answer == 0) {
      st->items.clear();
      st->positions.clear();
      st->current = 0;
      answer = 1;
    }
    std::vector<uint16_t> item = Trimmed(text);
    if (!item.empty() && st->items.size() < kMaxItems) {
      st->items.push_back(std::move(item));
      st->positions.push_back(at);
    }
  };
  for (int32_t i = 0; i < list->count(); ++i) {
    const KrDrawRecord* object = list->storedAt(i);
    if (object == nullptr) continue;
    const int32_t kind = object->typeId();
    if (kind == KrRunList::kType) {
      const auto* line = static_cast<const KrRunList*>(object);
      if (!found && line->runCount() > 0 && Meets(ObjectBand(view, object), area)) hit();
      take(LineText(line), FocusTtsState::Position{object, false, 0, 0});
    } else if (kind == KrGlyphText::kType) {
      // A table of glyph lines: from its top down by its height.
      const auto* table = static_cast<const KrGlyphText*>(object);
      const int32_t y = KrLogToPixel(object->y, view->m_nResY, view->m_nZoom);
      const int32_t h = KrLogToPixel(object->h, view->m_nResY, view->m_nZoom);
      if (!found && Meets(KrRect(0, y, std::max(ScreenW(), 1), y + h), area)) hit();
      std::vector<uint16_t> text;
      // The glyph lines of one table are joined into a single item, while each line of runs and
      // each filled cell makes an item of its own.
      for (int32_t l = 0; l < table->count() && text.size() < kMaxItemUnits; ++l) {
        const KrGlyphLine* g = table->lineAt(l);
        for (uint32_t u = 0; g != nullptr && u < g->units.count() && text.size() < kMaxItemUnits; ++u) {
          text.push_back(*g->units.elementAt(u));
        }
      }
      take(text, FocusTtsState::Position{object, false, 0, 0});
    } else if (kind == KrCellGrid::kType) {
      // The cells of a sheet's page, row by row.
      const auto* grid = static_cast<const KrCellGrid*>(object);
      const int32_t areaTop = KrPixelToLog(area.top, view->m_nResX, view->m_nZoom);
      // Offsets are summed in 64 bits, so many tall rows can't overflow the sum; they are narrowed
      // only when a position is stored.
      int64_t rowOffset = 0;
      for (int32_t r = 0; r < grid->rowSlots(); ++r) {
        const KrGridSpan* rowSpan = grid->spanAt(r, KrGridSpan::kRows);
        // A row without a span of its own has the grid's default height; columns below work the
        // same way.
        const int32_t rowHeight = rowSpan != nullptr ? rowSpan->extent : grid->rowExtent;
        const KrGridRow* row = grid->rowAt(r);
        if (row != nullptr) {
          // The first stored row that ends below the strip's top is the hit. With rows of 300 and
          // a top at 700 it is the third, as 600 + 300 is the first end past 700.
          if (!found && rowOffset + rowHeight > areaTop) hit();
          int64_t columnOffset = 0;
          for (int32_t c = 0; c < row->count(); ++c) {
            const KrGridSpan* columnSpan = grid->spanAt(c, KrGridSpan::kColumns);
            const int32_t width = columnSpan != nullptr ? columnSpan->extent : grid->columnExtent;
            const KrGridCell* cell = row->cellAt(c);
            if (cell != nullptr && cell->text.length() > 0) {
              std::vector<uint16_t> text;
              for (int32_t u = 0; u < cell->text.length() && text.size() < kMaxItemUnits; ++u) {
                text.push_back(cell->text.at(u).ucs);
              }
              take(text, FocusTtsState::Position{object, true, static_cast<int32_t>(columnOffset),
                                                 static_cast<int32_t>(rowOffset)});
            }
            // Added for empty and absent cells too, or the cells after them would be placed too
            // far left.
            columnOffset += width;
          }
        }
        // Likewise counted for rows that are not stored, since they still take up height on the
        // sheet.
        rowOffset += rowHeight;
      }
    }
  }
  return answer;
}

// Answers 1 when the mode now plays and 2 when it now pauses. Only the idle state collects the
// page; a resumed item goes on from its scroll offset, and a finished page starts again at its
// first item without a new walk.
int32_t FocusTogglePlay(KrDocView* view) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr) return 0;
  switch (st->state) {
    case kFocusIdle:
      FocusCollect(view, 0, ScreenH(), 0);
      PrepareItem(view, st);
      st->state = kFocusPlaying;
      return 1;
    case kFocusPaused:
      st->state = kFocusPlaying;
      return 1;
    case kFocusPlaying:
      st->state = kFocusPaused;
      return 2;
    case kFocusFinished:
      st->current = 0;
      PrepareItem(view, st);
      st->state = kFocusPlaying;
      return 1;
    default:
      return 0;
  }
}

// Steps by delta items, held within the list: from item 8 of 10, a delta of 5 goes to 9, the last
// index. Answers 0 when idle or already at that end, 2 when the index stays the same, and 1 after
// a move. A move always plays, even from pause.
int32_t FocusMove(KrDocView* view, int32_t delta) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr || st->state == kFocusIdle) return 0;
  const int32_t count = static_cast<int32_t>(st->items.size());
  if ((delta < 0 && st->current == 0) || (delta > 0 && st->current >= count - 1)) return 0;
  const int32_t next = std::max(0, std::min(count - 1, st->current + delta));
  if (next == st->current) return 2;
  st->state = kFocusPaused;
  st->current = static_cast<int16_t>(next);
  PrepareItem(view, st);
  st->state = kFocusPlaying;
  return 1;
}

namespace {

// The band height follows the font size, so it is set before PrepareItem draws with it. The
// current item's scroll starts over. Answers 2 when the size has reached its limit, else 1.
int32_t SetFont(KrDocView* view, int32_t size, int32_t limit) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr) return 0;
  FontSize() = static_cast<int16_t>(size);
  st->bandHeight = static_cast<int16_t>(2 * size);
  PrepareItem(view, st);
  return size == limit ? 2 : 1;
}

}  // namespace

// Steps of 2 between 20 and 30: 28 becomes 30 and answers 2, and a further call stays at 30.
int32_t FocusFontLarger(KrDocView* view) { return SetFont(view, std::min(FontSize() + 2, 30), 30); }
int32_t FocusFontSmaller(KrDocView* view) { return SetFont(view, std::max(FontSize() - 2, 20), 20); }

// A lower level is faster, because FocusTick moves 6 minus the level: level 1 gives 5 pixels a
// tick, level 5 gives 1. The step in progress keeps its place, as nothing is redrawn.
int32_t FocusFaster(KrDocView* view) {
  if (StateOf(view) == nullptr) return 0;
  DelayLevel() = static_cast<int16_t>(std::max(DelayLevel() - 1, 1));
  return DelayLevel() == 1 ? 2 : 1;
}

int32_t FocusSlower(KrDocView* view) {
  if (StateOf(view) == nullptr) return 0;
  DelayLevel() = static_cast<int16_t>(std::min(DelayLevel() + 1, 5));
  return DelayLevel() == 5 ? 2 : 1;
}

// Chooses the item from a strip of the screen and leaves it prepared but paused, so
// FocusTogglePlay has to start it. When nothing is hit it answers 0, and an item that was playing
// stays paused.
int32_t FocusStartAt(KrDocView* view, int32_t top, int32_t bottom) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr) return 0;
  if (st->state == kFocusPlaying) st->state = kFocusPaused;
  const int32_t imageH = ViewerGetPageHeight(view, view->m_nZoom, 0);
  // Takes off the margin above a page centred on the screen: with a screen of 800 and a page of
  // 600 the shift is 100, so a top of 350 becomes 250 on the page.
  const int32_t shift = (ScreenH() + 1 - imageH) / 2;
  const int16_t a = static_cast<int16_t>(top - shift), b = static_cast<int16_t>(bottom - shift);
  if (FocusCollect(view, a, b, 1) == 0) return 0;
  PrepareItem(view, st);
  st->state = kFocusPaused;
  return 1;
}

// One step of the scroll. Answers 1 when the band moved, 2 when the next item was prepared, and -1
// when nothing plays or the last item has just ended. On 2 the markers are still -1; the new
// item's first offset comes with the next tick.
int32_t FocusTick(KrDocView* view) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr) return -1;
  st->ticking = 0;
  const int32_t count = static_cast<int32_t>(st->items.size());
  if (st->state != kFocusPlaying || st->current < 0 || st->current >= count) return -1;
  st->marker[0] = st->marker[1] = -1;
  if (st->segmentsLeft > 0) {
    st->ticking = 1;
    if (st->tickerPosition == -1) st->tickerPosition = st->segmentOffset;
    st->marker[0] = -st->tickerPosition;
    st->marker[1] = st->band.top;
    st->tickerPosition += 6 - DelayLevel();
    // What the step overshoots is dropped, since the next segment starts at its exact offset. With
    // a width of 20 and level 3 the offsets are 0, 3, up to 18; then 21 ends the segment and the
    // next tick shows 20.
    if (st->tickerPosition >= st->segmentOffset + st->averageWidth) {
      st->segmentOffset += st->averageWidth;
      --st->segmentsLeft;
      st->tickerPosition = -1;
    }
    return 1;
  }
  if (st->current + 1 < count) {
    ++st->current;
    PrepareItem(view, st);
    return 2;
  }
  // The items are kept, and current goes back to 0 for a replay through FocusTogglePlay.
  st->state = kFocusFinished;
  st->current = 0;
  return -1;
}

// Draws a square of 5 pixels at the current item's place, straight onto the screen image, and only
// while paused or playing.
void FocusDrawMarker(KrDocView* view) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr || (st->state != kFocusPaused && st->state != kFocusPlaying)) return;
  if (st->current < 0 || static_cast<size_t>(st->current) >= st->positions.size()) return;
  const FocusTtsState::Position& at = st->positions[static_cast<size_t>(st->current)];
  const KrDrawRecord* object = at.object;
  KrDib* screen = view->m_dibScreen.pDib;
  if (object == nullptr || screen == nullptr) return;
  // A cell uses its own offset within the grid; other items use the place of their object.
  int32_t x = KrLogToPixel(at.cell ? at.x : object->x, view->m_nResX, view->m_nZoom);
  int32_t y = KrLogToPixelEx(at.cell ? at.y : object->y, view->m_nResY, false, view->m_nZoom);
  // A page smaller than the screen is centred, so half the spare room is added; a larger one gets
  // no margin.
  x += std::max(0, (ScreenW() - ViewerGetPageWidth(view, view->m_nZoom, 0)) / 2);
  y += std::max(0, (ScreenH() - ViewerGetPageHeight(view, view->m_nZoom, 0)) / 2);
  // The y of a line of runs is its baseline, so its height is taken off to reach the top. The
  // other kinds already give their top.
  if (object->typeId() == KrRunList::kType) y -= KrLogToPixel(object->h, view->m_nResY, view->m_nZoom);
  KrPainter painter;
  if (!painter.begin(screen)) return;
  KrBrush red(0x0000FF);
  KrPen none(1, 1, 0x0000FF);
  KrBrush* oldBrush = painter.selectBrush(&red);
  KrPen* oldPen = painter.selectPen(&none);
  painter.fillRect(x, y, x + 5, y + 5);
  painter.selectBrush(oldBrush);
  painter.selectPen(oldPen);
}

// The image stays owned by the state and is replaced by each newly prepared item, so the pointer
// must not be deleted or kept over other calls. It is null before the first item is prepared. Any
// of the out pointers may be null.
bool FocusGetBand(KrDocView* view, KrDib** band, int32_t* marker0, int32_t* marker1) {
  FocusTtsState* st = StateOf(view);
  if (st == nullptr) return false;
  if (band != nullptr) *band = st->image;
  if (marker0 != nullptr) *marker0 = st->marker[0];
  if (marker1 != nullptr) *marker1 = st->marker[1];
  return true;
}

// Only mode 0 works without a state. Mode 2 answers 0 even after leaving, so the result doesn't
// tell whether the mode was on. The strip from top to bottom matters to mode 9 alone.
int32_t FocusCommand(KrDocView* view, int32_t mode, int32_t top, int32_t bottom) {
  if (view == nullptr) return 0;
  if (mode == 0) return FocusEnter(view);
  if (StateOf(view) == nullptr) return 0;
  switch (mode) {
    case 1: return FocusTogglePlay(view);
    case 2: FocusLeave(view); return 0;
    case 3: return FocusFontLarger(view);
    case 4: return FocusFontSmaller(view);
    case 5: return FocusFaster(view);
    case 6: return FocusSlower(view);
    case 7: return FocusMove(view, -1);
    case 8: return FocusMove(view, 1);
    case 9: return FocusStartAt(view, top, bottom);
    default: return 0;
  }
}

bool FocusGetSnapshot(const KrDocView* view, FocusSnapshot* out) {
  const FocusTtsState* st = StateOf(view);
  if (st == nullptr || out == nullptr) return false;
  *out = FocusSnapshot{st->state, st->current, static_cast<int32_t>(st->items.size()), FontSize(), DelayLevel(),
                       st->segmentsLeft, st->marker[0], st->marker[1]};
  return true;
}

// Writes the current item as UTF-8 and answers its length in bytes without the closing zero. With
// a usable buffer, out is an empty string even when there is no item.
int32_t FocusCurrentText(const KrDocView* view, char* out, int32_t capacity) {
  const FocusTtsState* st = StateOf(view);
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  if (st == nullptr || st->current < 0 || static_cast<size_t>(st->current) >= st->items.size()) return 0;
  const std::vector<uint16_t>& t = st->items[static_cast<size_t>(st->current)];
  // One byte is held back for the closing zero, so out[n] stays inside the buffer.
  int32_t n = KrWideCharToMultiByte(kKrCodePageUtf8, t.data(), static_cast<int32_t>(t.size()), out, capacity - 1);
  if (n < 0) n = 0;
  out[n] = 0;
  return n;
}
