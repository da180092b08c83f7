// Input handlers of the word-processor painter: keys and typed characters,
// touch actions, the input method's strings, edit commands, select all,
// the caret's visibility and marks, text editing inside a selected object,
// and the editing switch. Each works on the current word-processor document
// and answers whether the screen needs a refresh.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/context/KibTry.h"
#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/kwp/KrEditorTextQueries.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"

using namespace paintkwp;

namespace {

bool ReadOnly(const KwpDoc* doc) { return (doc->m_flags[1] & 0x08) != 0; }

bool IsMoveEvent(int32_t event) { return (event >= 276 && event <= 279) || event == 282 || event == 283; }

bool UndoSuppressed() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

int32_t PageNumberOf(KwpFrame* frame) {
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  return page != nullptr ? page->m_nPageNumber : 0;
}

int32_t CaretPage(KwpDoc* doc, KrDocView* view) {
  KwpFrame* f = doc->m_caret.currentFrame();
  const int32_t p = PageNumberOf(f);
  return p != 0 ? p : view->m_nCurPage;
}

// The painter mirrors the composing range from the caret when it paints
// (KwpTextFramePainterState::syncComposition).
void ClearComposition(KwpDoc* doc) {
  doc->m_caret.composeLength = 0;
  doc->m_caret.composeCursor = -1;
}

// Locked for editing by the file (protection, a read-only copy); the lock
// the viewer sets when it opens a document for viewing gives way to edits.
bool LockedByFile(const KwpDoc* doc) { return ReadOnly(doc) && !EditingMayStart_KWP(doc); }


// The object keys: what keys do while frames are selected.
int32_t ObjectKeys(KwpDoc* doc, int32_t event, int32_t code, int32_t flag1) {
  KwpView& kv = doc->m_view;
  KwpFrame* first = doc->m_selFrames.firstItem();
  if (code == 9 && first != nullptr &&
      (first->m_nType == kKwpFrameTextBox || first->m_nType == kKwpFrameGroup || first->m_nType == 26)) {
    KwpFrameList* ring = first->m_pOwner;
    if (ring != nullptr) {
      KwpFrame* next = flag1 != 0 ? ring->prev(first) : ring->next(first);
      if (next == nullptr) next = flag1 != 0 ? ring->last() : ring->first();
      doc->m_selFrames.clear(false);
      if (next != nullptr) doc->m_selFrames.append(next);
      return 1;
    }
  }
  if (event == 275) {
    kv.deleteSelectedObjects();
    return 1;
  }
  if (event == 280 || event == 281 || event == 343) return 0;
  return 0;
}

}  // namespace

// A key or an edit opens the document for editing: one that was opened
// for viewing (the viewer's lock), or whose view left edit mode. A lock
// the file set stays.
void EnsureEditing_KWP(KrDocView* view, KwpDoc* doc) {
  if (doc->m_selFrames.firstNode() != nullptr || !EditingMayStart_KWP(doc)) return;
  if (doc->m_view.pointerMode >= 2) {
    // A drawing tool or the pen stays in hand: only the viewer's lock goes.
    doc->m_flags[1] = static_cast<uint8_t>(doc->m_flags[1] & ~0x08);
    return;
  }
  if (ReadOnly(doc) || doc->m_view.pointerMode == 0) SetEditMode_KWP(view, 1);
}

// ---- keys ----

int32_t DeleteSelectedObjects_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || doc->m_selFrames.firstNode() == nullptr || LockedByFile(doc)) return 0;
  EnsureEditing_KWP(view, doc);
  doc->m_view.deleteSelectedObjects();
  if (doc->m_selFrames.firstNode() != nullptr) return 0;
  ViewerUpdateAfterEdit(view, 1, 1);
  return 1;
}

int32_t HandleKey_KWP(KrDocView* view, int32_t event, int32_t code, int32_t count, int32_t flag1,
                      int32_t flag2) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpView& kv = doc->m_view;
  KwpCaret& caret = doc->m_caret;
  EnsureEditing_KWP(view, doc);
  const bool readOnly = ReadOnly(doc);
  // Deleting selected objects: the viewer's lock gives way as it does for
  // the other object edits; a lock the file set stays.
  if (event == 275 && doc->m_selFrames.firstNode() != nullptr && !LockedByFile(doc)) {
    kv.deleteSelectedObjects();
    if (doc->m_selFrames.firstNode() != nullptr) return 0;
    ViewerUpdateAfterEdit(view, 1, 1);
    return 1;
  }
  if (readOnly && !IsMoveEvent(event)) return 0;
  view->m_bRefreshPending = 0;
  kv.redrawKind = 0;
  kv.selectionChanged = 0;
  if (!readOnly && kv.pointerMode == 0 && !IsMoveEvent(event)) return ObjectKeys(doc, event, code, flag1);
  const int32_t pageBefore = CaretPage(doc, view);
  const int32_t pagesBefore = doc->getPageCount();
  const bool undo = !UndoSuppressed();
  bool pageChanged = false;
  // A caret move past the screen reads pages an edit may have left
  // pending: they are laid out first. Arrows, Home and End stay within a
  // line of the caret's place, ctrl+Home goes to the start.
  if (KwpLayout::pendingPage(doc) != 0 && event >= 276 && event <= 283) {
    const bool near = event <= 279 || (event == 280) || (event == 281 && flag2 == 0);
    LayPendingPages_KWP(view, near ? std::max(kv.lastVisiblePage, pageBefore) + 1 : 0);
  }
  // A key's edit lays out the screen and the caret's page (a caret that
  // moves on to the next page finds its line laid out: the lines a pass
  // moves onto the page where it stops are); a relayout that goes on
  // further (a paragraph mark moves every later page break) leaves the
  // rest to the layout job of idle time.
  KwpLayout::DeferScope defer(doc, std::max(kv.lastVisiblePage, pageBefore));
  switch (event) {
    case 272:
      return 0;
    case 273: {
      uint16_t c = static_cast<uint16_t>(code);
      // Tab in a table goes to the next cell (shift: the previous one).
      if (c == 9 && doc->m_tableSel.tabToCell(flag1 != 0)) break;
      if (c == 13) c = 10;
      if (c == 10 && flag1 != 0) c = 11;
      if (KwpCaret::overwriteFlag() != 0) {
        // The character typed over and the one typed are one step.
        const int32_t steps = doc->m_undo.undoCount();
        caret.overtypeOrCompose(c, true, undo);
        caret.insertChar(c, 0, 0, undo, true);
        if (undo) doc->m_undo.foldOverwrite(steps);
      } else {
        caret.insertChar(c, 0, 0, undo, true);
      }
      ClearComposition(doc);
      break;
    }
    case 274:
      caret.overtypeOrCompose(static_cast<uint16_t>(code), false, undo);
      break;
    case 275: {
      const bool back = code == 8;
      int32_t n = count < 1 ? 1 : count;
      // Outside the view's own page layout a delete needs the caret in a
      // frame.
      const bool byView = (kv.layoutFlags & kKwpLayoutByView) != 0;
      if (!byView && caret.currentFrame() == nullptr) return 0;
      if (back) {
        for (int32_t i = 0; i < n && i < 0x10000; ++i) {
          if (caret.deleteChar(false, undo) == 0) break;
        }
      } else {
        caret.deleteChar(true, undo);
      }
      if (doc->getPageCount() != pagesBefore || CaretPage(doc, view) < pageBefore) {
        view->m_nCurPage = CaretPage(doc, view);
        pageChanged = true;
      }
      break;
    }
    case 276:
    case 277:
    case 278:
    case 279: {
      // Table border input moves the block's borders by the arrow keys.
      const bool borderKeys = caret.editTarget == 4 && doc->m_tableSel.hasBlock();
      const bool canMove = !readOnly && (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText ||
                                         doc->m_selFrames.firstNode() != nullptr || borderKeys);
      if (canMove) {
        static const int32_t kKeys[] = {38, 40, 37, 39};
        kv.onKey(kKeys[event - 276], flag1 != 0, flag2 != 0);
        const int32_t now = CaretPage(doc, view);
        const bool forward = event == 277 || event == 279;
        if ((forward && now > pageBefore) || (!forward && now < pageBefore && now > 0)) {
          view->m_nCurPage = now;
          pageChanged = true;
        }
      } else {
        const KrRect client = kv.getClientRect();
        const int32_t w = client.right - client.left, h = client.bottom - client.top;
        const int32_t dx = event == 278 ? -w / 10 : event == 279 ? w / 10 : 0;
        const int32_t dy = event == 276 ? -h / 10 : event == 277 ? h / 10 : 0;
        kv.setScrollPixels(std::max(0, KwpView::toPixels(kv.scrollX, kv.scaleX()) + dx),
                           std::max(0, KwpView::toPixels(kv.scrollY, kv.scaleY()) + dy));
        if (dy != 0) kv.updateVisiblePages();
        SetRedrawAll(doc, false);
        pageChanged = true;
      }
      break;
    }
    case 280:
    case 281:
      kv.onKey(event == 280 ? 36 : 35, flag1 != 0, flag2 != 0);
      break;
    case 282:
    case 283:
      if ((caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) && !readOnly && !Continuous(doc)) {
        const int32_t p = CaretPage(doc, view);
        if (event == 282 && p > 1) view->m_nCurPage = p - 1;
        if (event == 283 && p + 1 <= doc->getPageCount()) view->m_nCurPage = p + 1;
        kv.onKey(event == 282 ? 33 : 34, flag1 != 0, flag2 != 0);
        pageChanged = CaretPage(doc, view) != pageBefore;
      } else {
        const KrRect client = kv.getClientRect();
        const int32_t h = client.bottom - client.top;
        kv.setScrollPixels(KwpView::toPixels(kv.scrollX, kv.scaleX()),
                           std::max(0, KwpView::toPixels(kv.scrollY, kv.scaleY()) + (event == 282 ? -h : h)));
        kv.updateVisiblePages();
        pageChanged = true;
      }
      break;
    case 343:
      break;
    default:
      return 0;
  }
  SyncPageInfo_KWP(view);
  if (kv.redrawKind == 18 && flag1 != 0 && event >= 276 && event <= 283 && caret.mode == kKwpCaretText) {
    // The view drew the change itself.
  }
  if (kv.redrawKind == 0 && event >= 276 && event <= 283 && caret.mode != kKwpCaretText && !pageChanged &&
      kv.selectionChanged == 0) {
    KwpLine* line = caret.caretLine;
    if (line != nullptr && line->m_nTop == kKwpLineUnplaced) return 1;
    view->m_bRefreshPending = 1;
    UpdateObjectInfo_KWP();
    return 0;
  }
  return 1;
}

int32_t ViewerKeyCommand(KrDocView* view, int32_t code, int32_t value, int32_t a, int32_t b, int32_t c) {
  return HandleKey_KWP(view, code, value, a, b, c);
}

int32_t ReapplyObjectTransform_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  // The refresh painted the screen without the dragged objects' preview.
  if (doc != nullptr && view != nullptr) doc->m_view.reapplyPendingTransform(view->m_pPainter);
  return 1;
}

// ---- edit commands ----

int32_t EditCommand_KWP(KrDocView* view, KrEngineCommand* command) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || command == nullptr) return 0;
  const uint8_t* payload = KrPayload(command);
  const int32_t code = KrGetI32(payload, 0);
  const uint16_t value1 = KrGetU16(payload, 4);
  const uint16_t value2 = KrGetU16(payload, 6);
  const char* hostText = nullptr;
  if (command->nLength >= kKrCommandPayloadOffset + 8 + sizeof(void*)) {
    std::memcpy(&hostText, payload + 8, sizeof hostText);
  }
  KwpView& kv = doc->m_view;
  int32_t result = 0;
  switch (code) {
    case 285:
      result = kv.copySelection();
      break;
    case 286:
      if (!ReadOnly(doc) || EditingMayStart_KWP(doc)) {
        EnsureEditing_KWP(view, doc);
        view->m_kwpSelection.nKind = 0;
        result = kv.cutSelection();
      }
      break;
    case 287:
      EnsureEditing_KWP(view, doc);
      if (!ReadOnly(doc)) result = kv.pasteClipboard(hostText);
      break;
    default:
      // Duplicate and the other object commands come with object editing.
      result = 0;
      break;
  }
  const int32_t sub = code == 285 ? 278 : code == 286 ? 279 : code == 287 ? 280 : code == 345 ? 315 : 0;
  struct Result {
    uint16_t result;
    uint16_t value1;
    uint16_t value2;
    uint16_t textKind;
    const char* first;
    const char* second;
  } record = {static_cast<uint16_t>(result), 0, 0, 0, nullptr, nullptr};
  if (result != 1) {
    PostEngineCall(code, sub, 0, command->pfnCallback, &record);
    return result;
  }
  std::vector<char> plain;
  if (code == 285 || code == 286) {
    // The copied text for the host's clipboard, as UTF-8.
    record.value1 = static_cast<uint16_t>(doc->m_nViewKind);
    const KwpClipBlock* block = KwpClipBlock::current();
    KrString text;
    if (block != nullptr) block->toPlainText(&text);
    if (text.length() > 0) {
      std::vector<uint16_t> units(static_cast<size_t>(text.length()));
      for (int32_t i = 0; i < text.length(); ++i) units[static_cast<size_t>(i)] = text.at(i).ucs;
      plain.assign(static_cast<size_t>(text.length()) * 3 + 1, 0);
      const int32_t n = KrWideCharToMultiByte(65001, units.data(), text.length(), plain.data(),
                                              static_cast<int32_t>(plain.size()) - 1);
      plain[static_cast<size_t>(std::max(0, n))] = 0;
      record.second = plain.data();
      record.first = plain.data();
      record.textKind = 1;
    }
  } else {
    record.value1 = value1;
    record.value2 = value2;
    record.first = hostText;
  }
  PostEngineCall(code, sub, 0, command->pfnCallback, &record);
  return result;
}

int32_t SelectAll_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpCaret& caret = doc->m_caret;
  // A block of cells grows to the whole table.
  KwpTableSelection& cells = doc->m_tableSel;
  if (cells.currentTable() != nullptr && cells.hasBlock()) {
    if (cells.selectWholeTable()) cells.normalize();
    return 1;
  }
  EnsureEditing_KWP(view, doc);
  if (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) {
    caret.selectAll();
    return 1;
  }
  KwpLine* first = doc->getFirstBodyLine();
  if (first != nullptr) {
    caret.setLine(first, 0, kKwpCaretInsert, true, true);
    caret.selectAll();
  }
  return 1;
}

int32_t EditObjectText_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpFrame* f = doc->m_selFrames.firstItem();
  if (f != nullptr && f->m_nType == kKwpFrameTable && f->table() != nullptr) {
    KwpCell* cell = f->table()->firstCell();
    f = cell != nullptr ? cell->m_pFrame : nullptr;
  }
  if (f == nullptr) return 0;
  const uint8_t t = f->m_nType;
  if (t != kKwpFrameBody && t != kKwpFrameTextBox && t != kKwpFrameCell && t != kKwpFrameNotes &&
      t != kKwpFrameHeader && t != kKwpFrameFooter) {
    return 0;
  }
  KwpView& kv = doc->m_view;
  KwpCaret& caret = doc->m_caret;
  doc->m_selFrames.clear(false);
  kv.pointerMode = 1;
  caret.setFrameStart(f, true);
  if (caret.mode != kKwpCaretInsert) {
    caret.editTarget = 0;
    caret.syncToView();
    return 1;
  }
  KwpLine* line = caret.caretLine->getParaStart();
  while (line != nullptr && line->m_nTop == kKwpLineUnplaced) line = line->prevInFlow();
  if (line != nullptr) {
    const int32_t n = line->getCount();
    caret.setLine(line, n > 0 && line->isParaEnd() ? n - 1 : n, kKwpCaretInsert, true, true);
  }
  caret.editTarget = 0;
  caret.syncToView();
  return 1;
}

int32_t ShowCaret_KWP(KrDocView* view, int32_t show) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpCaret& caret = doc->m_caret;
  if (show != 0) {
    if (caret.mode == kKwpCaretNone) {
      EnsureEditing_KWP(view, doc);
      if (caret.mode == kKwpCaretNone) caret.ensureCaret();
    }
    if (caret.mode != kKwpCaretInsert) return 0;
    caret.syncToView();
    return 1;
  }
  if (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) {
    caret.invalidateSelection();
    caret.clearMark();
    caret.setMode(kKwpCaretNone);
  }
  return 1;
}

int32_t CaretMark_KWP(int32_t event, int32_t value) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  const int32_t op = event == 515 ? 2 : event == 516 ? 3 : event == 517 ? 1 : 0;
  // Caret marks stay off in this engine; the view takes note of the request.
  doc->m_view.onCaretMarkChange(op, event == 516 ? value : -1, 0);
  return 1;
}

int32_t DragSelectionHandle_KWP(KrDocView* view, int32_t handle, int32_t x, int32_t y) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->m_caret.mode != kKwpCaretText) return 0;
  // The handle's end of the range goes to the point (16 the start handle,
  // any other the end one).
  doc->m_view.selectionHandleDragStep(view != nullptr ? view->m_pPainter : nullptr, KrPoint(x, y),
                                      handle);
  return 1;
}

int32_t InsertString_KWP(KrDocView* view, int32_t final, const char* utf8, int32_t kept, int32_t count) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || LockedByFile(doc) || utf8 == nullptr) return 0;
  EnsureEditing_KWP(view, doc);
  KwpCaret& caret = doc->m_caret;
  if (caret.mode != kKwpCaretInsert && caret.mode != kKwpCaretText) return 0;
  const int32_t composed = std::max(caret.composeLength, 0);
  // The host keeps at most what it composed.
  kept = std::min(std::max(kept, 0), composed);
  if (final != 0 && count == 0) {
    ClearComposition(doc);
    return 0;
  }
  const size_t bytes = std::strlen(utf8);
  std::vector<uint16_t> text(bytes + 1, 0);
  const int32_t units = KrMultiByteToWideChar(65001, utf8, static_cast<int32_t>(bytes), text.data(),
                                              static_cast<int32_t>(bytes + 1));
  if (units <= 0 && count > 0) return 0;
  int32_t n = std::max(0, std::min(count, units));
  const bool undo = !UndoSuppressed();
  if (n == 1 && (text[0] == 10 || text[0] == 32) && composed == 0) {
    caret.insertChar(text[0], 0, 0, undo, true);
    SyncPageInfo_KWP(view);
    if (final != 0) ClearComposition(doc);
    return 1;
  }
  // A Tab typed in a table cell takes the caret to the next cell; where
  // there is none to go to (the last cell) it is typed.
  if (n == 1 && text[0] == 9 && composed == 0 && caret.caretLine != nullptr) {
    KwpFrame* frame = caret.caretLine->ownerFrame();
    const KwpLine* lineBefore = caret.caretLine;
    const int32_t offsetBefore = caret.caretOffset;
    if (frame != nullptr && frame->m_nType == kKwpFrameCell && doc->m_tableSel.tabToCell(false) &&
        (caret.caretLine != lineBefore || caret.caretOffset != offsetBefore)) {
      SyncPageInfo_KWP(view);
      if (final != 0) ClearComposition(doc);
      return 1;
    }
  }
  bool pendingLineFeed = false;
  if (final != 0 && n > 1 && text[static_cast<size_t>(n) - 1] == 10) {
    --n;
    pendingLineFeed = true;
  }
  KwpUndoManager& history = doc->m_undo;
  const bool previous = undo ? history.setGrouping(true) : history.grouping();
  struct Restore {
    KwpUndoManager& h;
    bool undo, previous;
    ~Restore() {
      if (undo) h.setGrouping(previous);
    }
  } restore{history, undo, previous};
  if (caret.mode == kKwpCaretText) {
    if (caret.canDeleteSelection()) {
      if (caret.deleteSelection(undo) == 0) return 0;
    } else {
      caret.setLine(caret.anchorLine, caret.anchorOffset, kKwpCaretInsert, true, true);
    }
  }
  if (composed == 0 && kept == 0) {
    // Plain text: recorded by the insertion itself.
    if (n > 0) doc->m_view.insertText(text.data(), n, undo, true, 0);
    if (final == 0 && n > 0) {
      caret.composeLength = n;
      caret.composeCursor = n;
    } else {
      ClearComposition(doc);
    }
  } else {
    // The composition grows or is replaced: one typing step for what it
    // adds, the replaced characters taken out and put in unrecorded.
    const int32_t grows = kept + n - composed;
    if (undo && grows > 0 && caret.caretLine != nullptr &&
        !history.recordTyping(doc, caret.caretLine->ownerFrame(), caret.caretLine, caret.caretOffset,
                              grows, true)) {
      history.resetUndoData();
    }
    const int32_t remove = composed - kept;
    if (remove > 0 && caret.caretLine != nullptr) {
      KwpLine* line = caret.caretLine;
      int32_t offset = caret.caretOffset;
      caret.moveBackBy(&line, &offset, remove, 0);
      if (line != nullptr) {
        KwpLayout::deleteRange(doc, line, caret.caretLine, offset, caret.caretOffset, false);
        caret.setLine(line, std::min(offset, line->getCount()), kKwpCaretInsert, true, true);
      }
    }
    if (n > 0) {
      doc->m_view.insertText(text.data(), n, false, true, 0);
    } else if (remove > 0 && caret.mode == kKwpCaretInsert && caret.caretLine != nullptr) {
      // Nothing comes in for the removed composition: its line is laid out
      // again (the insertion would have done it).
      KwpLayout::relayoutEdit(doc, caret.caretLine, caret.caretLine, 0, KwpLayout::kRedrawBelow, 0);
    }
    if (grows < 0 && undo) history.resetUndoData();
    if (final != 0) {
      ClearComposition(doc);
    } else {
      caret.composeLength = kept + n;
      caret.composeCursor = kept + n;
    }
  }
  if (pendingLineFeed) {
    caret.insertChar(10, 0, 0, undo, true);
    ClearComposition(doc);
  }
  SyncPageInfo_KWP(view);
  return 1;
}

int32_t GuardedViewCommand_KWP(int32_t) {
  KwpDoc* doc = KwpDoc::current();
  const KwpEnvState* env = KwpEnvState::current();
  if (doc == nullptr || (env != nullptr && env->m_bBusy != 0)) return 0;
  const int32_t unwound = KrWithRecoveryPoint([] {});
  if (unwound != 0) return 0;
  UpdateObjectInfo_KWP();
  return 1;
}

namespace {

void PreviewToHost(void* context, int32_t index, int32_t, const KrDib* image) {
  const auto* request = static_cast<const KrEngineCommand*>(context);
  PostChartPreview(request->nEventType, request->pfnCallback, index, image);
}

}  // namespace

int32_t GetChartThumbnail_KWP(KrDocView* view, const KrEngineCommand* request) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || request == nullptr) return 0;
  KwpObjNode* first = doc->m_selFrames.firstNode();
  KwpFrame* frame = first != nullptr ? first->item : nullptr;
  if (frame == nullptr || frame->m_nType != kKwpFrameChart) return 0;
  const int32_t dpi = view != nullptr && view->m_nResX > 0 ? view->m_nResX : 96;
  static_cast<KwpChartFrame*>(frame)->getChartStyleBitmap(kr_commands::Word(request, 2), kr_commands::Word(request, 3), dpi,
                                                          &PreviewToHost,
                                                          const_cast<KrEngineCommand*>(request));
  return 1;
}

int32_t RedrawPageBitmap_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  doc->m_dirty = KrRect(0, 0, ScreenW(), ScreenH());
  doc->m_state[1] = static_cast<uint8_t>(doc->m_state[1] & ~0x02);
  RequestFullRedraw(doc);
  return 1;
}

int32_t DocumentModified_KWP() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && doc->isModified() ? 1 : 0;
}

int32_t PageModified_KWP(int32_t page) {
  KwpDoc* doc = KwpDoc::current();
  KwpPage* p = doc != nullptr ? doc->getPageAt(page) : nullptr;
  if (p == nullptr) return -1;
  return (p->m_changeMarks[0] & 0x04) != 0 ? 1 : 0;
}

void SetEditMode_KWP(KrDocView* view, int32_t edit) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpView& kv = doc->m_view;
  KwpCaret& caret = doc->m_caret;
  KwpFrame* first = doc->m_selFrames.firstItem();
  if (first != nullptr && first->m_nType == kKwpFrameInk) doc->m_selFrames.clear(false);
  if (edit != 0) {
    doc->m_flags[1] = static_cast<uint8_t>(doc->m_flags[1] & ~0x08);
    kv.pointerMode = 1;
    if (caret.mode != kKwpCaretInsert) {
      if (caret.mode == kKwpCaretNone && caret.caretLine != nullptr && caret.caretLine->m_pOwner != nullptr) {
        caret.setLine(caret.caretLine, caret.caretOffset, kKwpCaretInsert, true, true);
      } else if (caret.mode == kKwpCaretNone) {
        caret.documentStart(true);
        if (caret.mode == kKwpCaretNone) caret.ensureCaret();
      }
    }
  } else {
    doc->m_flags[1] = static_cast<uint8_t>(doc->m_flags[1] | 0x08);
    caret.clearMark();
    caret.setMode(kKwpCaretNone);
    kv.pointerMode = 0;
  }
  SetRedrawAll(doc, false);
}

int32_t UndoRedo_KWP(KrDocView* view, bool undo) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || LockedByFile(doc)) return 0;
  ClearComposition(doc);
  const int32_t r = undo ? doc->m_view.undoCommand() : doc->m_view.redoCommand();
  if (r == 1) {
    // The text changed under the caret: it shows again where the step left it.
    doc->m_caret.syncToView();
    RequestFullRedraw(doc);
  }
  return r;
}

void UndoState_KWP(int32_t* canUndo, int32_t* canRedo, int32_t* steps) {
  KwpDoc* doc = KwpDoc::current();
  const KwpUndoManager* h = doc != nullptr ? &doc->m_undo : nullptr;
  if (canUndo != nullptr) *canUndo = h != nullptr && h->canUndo() ? 1 : 0;
  if (canRedo != nullptr) *canRedo = h != nullptr && h->canRedo() ? 1 : 0;
  if (steps != nullptr) *steps = h != nullptr ? h->undoStack().count() : 0;
}

// The selected text of a word or slide document as UTF-8, cut to size - 1
// bytes (never inside a character) and terminated: 1 when there was text.
int32_t ViewerGetMarkString(char* buffer, int32_t size) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  std::vector<uint16_t> units(static_cast<size_t>(size) + 1, 0);
  const int32_t n = doc->m_view.getSelectedText(units.data(), size + 1);
  if (n <= 0) return 0;
  KrWideCharToMultiByte(65001, units.data(), n, buffer, size);
  buffer[size - 1] = 0;
  return buffer[0] != 0 ? 1 : 0;
}
