#include "viewer/sheet/SheetFindReplaceStep.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "sheet/frame/xlsFindReplace.h"
#include "sheet/frame/xlsFrame.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/state/KrViewEntryNeeds.h"

namespace {

// What the viewer keeps of the workbook's search between requests.
struct SearchState {
  const KrDocView* view = nullptr;
  int32_t startPage = 0;    // 0 while no search is open
  bool backwards = false;   // the direction of the open search
  uint8_t matchState = 0;   // 0 no match shown, 1 a match shown, 2 ran out after a match
  bool goOn = false;        // the walk goes on past pages that were not searched
  char lastText[256] = {};  // the search text of the last match
  int32_t replaceCount = 0;
};

SearchState g_state;

SearchState& StateOf(const KrDocView* view) {
  if (g_state.view != view) {
    g_state = SearchState();
    g_state.view = view;
  }
  return g_state;
}

// The first `limit` bytes of a text at most, cut where a character starts:
// a UTF-8 text before a continuation byte, any other (a double-byte code
// page) after a whole character.
size_t CutOnCharacter(const char* text, size_t n, size_t limit) {
  if (n <= limit) return n;
  const auto* b = reinterpret_cast<const uint8_t*>(text);
  if (KrIsValidUtf8(b, static_cast<int32_t>(n))) {
    size_t keep = limit;
    while (keep > 0 && (b[keep] & 0xC0) == 0x80) --keep;
    return keep;
  }
  size_t i = 0;
  while (i < n) {
    const size_t width = b[i] >= 0x81 && i + 1 < n ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  return i;
}

// The screen shows the active cell (the hit): an edge of the cell beyond
// the screen's comes to it, the cell's left (top) edge first when it is
// larger than the screen. The page stays inside its extent.
void ShowActiveCell(KrDocView* view, xlsFrame* frame) {
  int32_t resX = 0, resY = 0, zoom = 0;
  ViewerSheetPaintScale(view, frame, &resX, &resY, &zoom);
  KrRect cell;
  if (frame->getCellPageRect(frame->getActiveRow(), frame->getActiveCol(), resX, resY, zoom,
                             &cell) != 1)
    return;
  const int32_t width = KrGetScreenWidth(), height = KrGetScreenHeight();
  if (width <= 0 || height <= 0) return;
  auto delta = [](int32_t scroll, int32_t size, int32_t low, int32_t high) -> int32_t {
    if (low < scroll) return low - scroll;
    if (high >= scroll + size) return std::min(low, high - size + 1) - scroll;
    return 0;
  };
  ViewerScrollByDelta(view, delta(view->m_nScrollX, width, cell.left, cell.right),
                      delta(view->m_nScrollY, height, cell.top, cell.bottom));
}

void SetActiveValue(int32_t value) {
  if (KrCommandState* state = KrCurrentCommandState()) state->nActiveValue = value;
}

// The search is over: the pages it rendered leave the cache (their records
// and thumbnails are made again when shown), the page state starts over and
// the search text goes.
void Release(KrDocView* view, SearchState& st, KrEngineContext* ctx, int32_t pages) {
  if (view != nullptr) {
    for (int32_t page = 1; page <= pages; ++page) PageCache::freePage(view, page, 0);
    ViewerResetPageState(view, 1);
  }
  std::memset(st.lastText, 0, sizeof st.lastText);
  if (ctx != nullptr) ctx->m_status.nSearchState = 8197;
  ViewerEmptyHook(view, 1);
  if (ctx != nullptr) ctx->m_status.nSearchState = 8196;
}

}  // namespace

int32_t SheetFindReplaceStep(KrDocView* view, const KrEngineCommand* command, bool restart) {
  KrEngineContext* ctx = KrGetContext();
  xlsFrame* frame = GetSheetFrame();
  if (ctx == nullptr || view == nullptr || command == nullptr || frame == nullptr || frame->getBook() == nullptr ||
      !kr_commands::Fits(command, 0, kSheetFindOptions + 4))
    return kSheetFindNothing;
  SearchState& st = StateOf(view);
  const uint8_t* payload = KrPayload(command);
  const uint32_t options = static_cast<uint32_t>(KrGetI32(payload, kSheetFindOptions));
  const int32_t mode = (options & 16) != 0 ? 2 : (options & 32) != 0 ? 1 : 0;
  const bool backwards = (options & 8) != 0;
  // The sheet frame's flags: each sheet's walk stops at its end, the step
  // moves on to the next page; the format blocks go with every request
  // (the frame keeps the format flags while a block asks for a format).
  uint32_t flags =
      xlsFindReplace::kStopAtEnd | xlsFindReplace::kMatchFormat | xlsFindReplace::kReplaceFormat;
  if (options & 1) flags |= xlsFindReplace::kKeep;
  if (options & 2) flags |= xlsFindReplace::kMatchCase;
  if (options & 4) flags |= xlsFindReplace::kWholeCell;
  if (backwards) flags |= xlsFindReplace::kBackward;
  if (mode == 2) flags |= xlsFindReplace::kReplaceAll;
  if (mode == 1) flags |= xlsFindReplace::kReplaceOne;
  if (options & 64) flags |= xlsFindReplace::kFromFirstCell;
  // A new search starts from the active cell: a replace-all, and any
  // request while no match is shown.
  if (mode == 2 || st.matchState != 1) restart = true;

  const auto* findBytes = reinterpret_cast<const char*>(payload);
  const size_t findLength = strnlen(findBytes, kSheetFindReplaceText);
  const KrString findText = xlsFrame::hostText(findBytes, static_cast<int32_t>(findLength));
  KrString replaceText;
  if (mode != 0) {
    const auto* bytes = reinterpret_cast<const char*>(payload + kSheetFindReplaceText);
    replaceText = xlsFrame::hostText(bytes, static_cast<int32_t>(strnlen(bytes, kSheetFindReplaceText)));
  }

  const int32_t count = frame->getVisibleSheetCount();
  const int32_t current = view->m_nCurPage >= 1 && view->m_nCurPage <= count ? view->m_nCurPage : 1;
  const int32_t start = (options & 64) != 0 ? 1 : current;
  int32_t lastRendered = view->m_nCurPage;
  if (st.startPage != 0) {
    if (st.backwards == backwards) st.startPage = start;
  } else {
    if (st.matchState == 2) st.matchState = 0;
    st.startPage = start;
    st.backwards = backwards;
  }
  ctx->m_status.nSearchState = 8194;

  // The search's page (read while the search runs).
  KrSetViewerWordA(start);
  KrSetSearchPage(start);
  // A replace-all batch tells the host of each sheet its walk enters.
  struct ProgressScope {
    xlsFrame* frame;
    ~ProgressScope() { frame->setFindProgress(nullptr); }
  } progressScope{frame};
  if (mode == 2) {
    frame->setFindProgress([command](int32_t sheet) {
      KrSetViewerWordA(sheet + 1);
      KrSetSearchPage(sheet + 1);
      SetActiveValue(32);
      PostSheetEngineEvent(command, 32);
    });
  }

  int32_t page = start;
  bool wrapped = false;
  int32_t last = 0;
  bool found = false;
  bool endedWithoutMatch = false;
  bool stopped = true;
  // A document without pages is not searched. Every page is searched at
  // most twice: a full round brings the walk back to its start cell.
  for (int32_t steps = count > 0 ? 2 * count + 2 : 0; steps > 0; --steps) {
    if (page < 1 || page > count) {
      page = backwards ? count : 1;
      if (last == -1 && !st.goOn) break;
      wrapped = true;
    }
    if (page != lastRendered) {
      if (frame->getSheetOfPage(page) < 0 || ViewerSelectSheet(view, page) != 1) break;
      lastRendered = page;
    }
    if (frame->getSheetOfPage(page) == frame->getCurrentSheetIndex()) {
      // The engine's time slice first: a spent one lets the host in, which
      // may ask to cancel.
      KrCheckTimeSlice();
      if (ctx->m_status.nSearchState == 8195) break;  // cancelled
      KrSetViewerWordA(page);
      KrSetSearchPage(page);
      if (mode == 0) {
        SetActiveValue(32);
        PostSheetEngineEvent(command, 32);
      }
      last = frame->findReplace(findText, replaceText, payload + kSheetFindFormat,
                                payload + kSheetReplaceFormat, flags, restart, wrapped);
      if (last > 0) {
        found = true;
        stopped = false;
        break;
      }
      if (mode != 0) {
        frame->endFind();
        st.replaceCount = last == -1 || last == -2 ? -1 : 0;
        endedWithoutMatch = true;
        stopped = false;
        break;
      }
      restart = false;
    } else {
      last = -1;
    }
    page += backwards ? -1 : 1;
    ViewerResetPageState(view, 0);
    if (last == -1 && !st.goOn) break;
  }
  // A walk that stopped (cancelled, out of pages, a sheet not loaded) ends
  // the frame's search as well: the next request starts from the active cell.
  if (stopped) frame->endFind();

  int32_t result = kSheetFindNothing;
  if (found) {
    view->m_nCurPage = page;
    ShowActiveCell(view, frame);
    st.matchState = 1;
    std::memset(st.lastText, 0, sizeof st.lastText);
    std::memcpy(st.lastText, findBytes, CutOnCharacter(findBytes, findLength, sizeof st.lastText - 1));
    ViewerEmptyHook(view, 1);
    if (mode == 0) {
      ctx->m_status.nSearchState = 8196;
      return kSheetFindFound;
    }
    ViewerResetPageState(view, 1);
    ctx->m_status.nSearchState = 8196;
    if (mode == 2) frame->endFind();
    st.replaceCount = static_cast<int32_t>(static_cast<uint32_t>(last) & 0x0FFFFFFFu);
    view->m_nReplaceCount = st.replaceCount;
    return mode == 2 ? kSheetReplacedAll : kSheetReplaced;
  }
  if (endedWithoutMatch || st.matchState == 0) {
    st.matchState = 0;
    st.startPage = 0;
    result = last == -2 ? kSheetFindRefused : kSheetFindNothing;
  } else if (st.matchState == 1) {
    st.matchState = 2;
    st.startPage = 0;
    result = kSheetFindOver;
  }
  // A replace that ended without a match keeps its count (-1 when the
  // operation failed); a stopped one replaced nothing.
  if (mode != 0) view->m_nReplaceCount = endedWithoutMatch ? st.replaceCount : 0;
  Release(view, st, ctx, count);
  return result;
}

void SheetFindReplaceAbort(KrDocView* view, const KrEngineCommand* command) {
  SearchState& st = StateOf(view);
  if (st.matchState == 0) st.startPage = 0;
  if (st.matchState == 1) {
    st.matchState = 2;
    st.startPage = 0;
  }
  xlsFrame* frame = GetSheetFrame();
  Release(view, st, KrGetContext(), frame != nullptr ? frame->getVisibleSheetCount() : 0);
  SetActiveValue(17);
  // The host hears that the search failed.
  if (command != nullptr) PostSheetEngineEvent(command, 17);
}

void SheetFindReplaceStop(KrDocView* view) {
  SearchState& st = StateOf(view);
  st.matchState = 0;
  st.startPage = 0;
  std::memset(st.lastText, 0, sizeof st.lastText);
  if (xlsFrame* frame = GetSheetFrame()) frame->endFindMode();
}

const char* SheetLastSearchText() { return g_state.lastText; }

int32_t SheetLastReplaceCount() { return g_state.replaceCount; }
