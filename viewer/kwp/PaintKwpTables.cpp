/*
 * Carries out the host's table commands on the current document, follows the pen and border drags,
 * and adds or visits bookmarks. Table commands begin with Editable, which prepares editing and
 * ties the table selection to the view; those that act on an existing table then call EnterTable
 * to settle which one. The table selection does the work, and Done turns its outcome into 1 or 0
 * with a full redraw on success. The handlers share the selection's current table, pen mode and
 * drag record and the view's pointer state. The pen mode decides which touch handler responds.
 */
#include "viewer/kwp/PaintKwpTables.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

namespace {

bool ReadOnly(const KwpDoc* doc) { return (doc->m_flags[1] & 0x08) != 0; }

// The document the table commands edit: current, opened for editing, its
// table editing state pointed at its view.
KwpDoc* Editable(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return nullptr;
  // Runs before the read-only flag is tested, so the decision rests on the state this call leaves.
  EnsureEditing_KWP(view, doc);
  if (ReadOnly(doc)) return nullptr;
  doc->m_tableSel.setView(&doc->m_view);
  return doc;
}

// The table the caret, a block or the single selected frame is in.
bool EnterTable(KwpDoc* doc) {
  KwpTableSelection& sel = doc->m_tableSel;
  if (KwpFrame* f = doc->m_caret.currentFrame()) {
    // A table that is already current is kept, even if the caret is in another one. The caret's
    // cell is tried before the selected frame, and each is used only while no table is current.
    if (doc->m_caret.mode != kKwpCaretNone && f->m_nType == kKwpFrameCell && f->m_pCell != nullptr &&
        f->m_pCell->getTable() != nullptr && sel.currentTable() == nullptr) {
      sel.selectTable(f->m_pCell->getTable());
    }
  }
  if (sel.currentTable() == nullptr && doc->m_selFrames.getCount() == 1) {
    KwpFrame* f = doc->m_selFrames.firstItem();
    if (f != nullptr && f->m_nType == kKwpFrameTable && f->table() != nullptr) sel.selectTable(f->table());
  }
  return sel.currentTable() != nullptr;
}

// The outcome is worked out before this call as its argument, so the redraw is requested after the
// change has been made. A refused command requests none.
int32_t Done(KwpDoc* doc, bool ok) {
  if (!ok) return 0;
  RequestFullRedraw(doc);
  return 1;
}

int32_t I32(const uint8_t* p, size_t size, size_t at) {
  // Reads a little-endian word byte by byte, so the payload needs no alignment: 2C 01 00 00 gives
  // 300. A word that would run past the end reads as 0.
  if (p == nullptr || at + 4 > size) return 0;
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[at + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

int32_t CreateTable_KWP(KrDocView* view, int32_t rows, int32_t columns, int32_t colour,
                        int32_t style) {
  KwpDoc* doc = Editable(view);
  // Unlike the other commands, this one returns 0 for success and 2 for every refusal.
  if (doc == nullptr || rows < 1 || columns < 1 || rows > 4096 || columns > 63) return 2;
  KwpTableSelection& sel = doc->m_tableSel;
  // A caret is made if there is none, and its line is tested again afterwards because the
  // insertion needs a place in the text.
  if (doc->m_caret.mode == kKwpCaretNone) doc->m_caret.ensureCaret();
  if (doc->m_caret.mode == kKwpCaretObjects || doc->m_caret.caretLine == nullptr) return 2;
  sel.m_nNextRows = rows;
  sel.m_nNextColumns = columns;
  sel.pendingSize() = KwpTableSelection::PendingSize();
  // Styles outside 1 to 36 are passed as 0. Only then is the colour applied below, so style 5 with
  // a colour keeps the borders the style gave.
  const int32_t r = sel.insertPendingTable(doc, 0, 1, style >= 1 && style <= 36 ? style : 0);
  if (r != 0 || sel.currentTable() == nullptr) return 2;
  if ((style < 1 || style > 36) && colour != 0) {
    // The borders of the new table take the colour given.
    KwpTable* t = sel.currentTable();
    for (KwpRow* row = t->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        for (KwpBorder& b : c->m_borders.m_sides) b.colour = static_cast<uint32_t>(colour) & 0xFFFFFF;
      }
    }
  }
  RequestFullRedraw(doc);
  return 0;
}

int32_t TableCellCommand_KWP(KrDocView* view, int32_t code, int32_t a, int32_t b, int32_t c) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || !EnterTable(doc)) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  switch (code) {
    case 525: {
      // The first argument packs two values: 0x0302 means place 2 and count 3. A count of zero
      // inserts one, and a place above 3 is refused before the selection is touched.
      const int32_t where = a & 0xFF;
      const int32_t count = (a >> 8) & 0xFF;
      return Done(doc, where <= 3 && sel.insertRowsOrColumns(where, count < 1 ? 1 : count));
    }
    case 526:
      return Done(doc, (a == 0 || a == 1) && sel.deleteRowsOrColumns(a));
    case 527:
      return Done(doc, sel.mergeSelectedCells());
    case 528:
      // The only command here that uses b and c; the packed first argument plays no part.
      return Done(doc, sel.splitCells(b, c));
    case 546:
      // These three commands differ only in the mode number, and only an answer of exactly 1
      // counts as done.
      return Done(doc, sel.equalizeCells(2) == 1);
    case 547:
      return Done(doc, sel.equalizeCells(1) == 1);
    case 548:
      return Done(doc, sel.equalizeCells(3) == 1);
    default:
      return 0;
  }
}

int32_t TableCellMode_KWP(KrDocView* view, int32_t code) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || !EnterTable(doc)) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  bool ok = false;
  if (code == 523) {
    ok = sel.toggleCellSelection() != 0;
  } else if (code == 524) {
    ok = sel.selectWholeTable();
    if (ok) sel.normalize();
  }
  // The marks are published after the selection has its final shape and before Done requests the
  // redraw.
  if (ok) sel.publishMarks();
  return Done(doc, ok);
}

int32_t TableBorders_KWP(KrDocView* view, int32_t code, const uint8_t* payload, size_t size) {
  KwpDoc* doc = Editable(view);
  // The last word read starts at 48, so 52 bytes cover every read below. The size is tested before
  // EnterTable, so a short payload does not change the current table.
  if (doc == nullptr || payload == nullptr || size < 52 || !EnterTable(doc)) return 0;
  int32_t flags = I32(payload, size, 0);
  // The plain variant gives every edge, style and colour.
  if (code == 299 || flags == 1) flags = 0xF00 | 0x3F;
  const uint32_t packed = static_cast<uint32_t>(I32(payload, size, 8));
  int32_t colours[8];
  // The eight colours lie at 16 to 47 and lose their top byte; the fill at 48 is passed on with
  // all its bits.
  for (int i = 0; i < 8; ++i) colours[i] = I32(payload, size, 16 + 4 * static_cast<size_t>(i)) & 0xFFFFFF;
  const int32_t fill = I32(payload, size, 48);
  return Done(doc, doc->m_tableSel.applyBorderStatus(flags, packed, 0, colours, fill));
}

int32_t TableCellProperty_KWP(KrDocView* view, const uint8_t* payload, size_t size) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || payload == nullptr || size < 28 || !EnterTable(doc)) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  const int32_t attribute = I32(payload, size, 4);
  // A non-zero word at 4 makes this an attribute change, with its value at 12. Otherwise the same
  // payload is a border command, in which the word at 12 has another use.
  if (attribute != 0) {
    // Without a block a cell is selected first, so that the attribute has a selection to work on.
    // The border command below takes the selection as it is.
    if (!sel.hasBlock()) sel.selectCell(nullptr);
    return Done(doc, sel.setCellAttribute(attribute, I32(payload, size, 12)));
  }
  // The words are not passed in payload order: the one at 24 comes before the colour at 16 and the
  // word at 20.
  return Done(doc, sel.applyBorderCommand(I32(payload, size, 0), I32(payload, size, 8),
                                          I32(payload, size, 12), I32(payload, size, 24),
                                          I32(payload, size, 16) & 0xFFFFFF, I32(payload, size, 20)));
}

int32_t TableStyle_KWP(KrDocView* view, int32_t id, int32_t options, int32_t flags) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || !EnterTable(doc)) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  KwpTable* t = sel.currentTable()->firstPart();
  KwpUndoManager& history = doc->m_undo;
  const bool undo = KwpTableUndo::enabled();
  // Grouping stays on over both steps, so the style and its options are recorded under the same
  // setting. The former setting is kept and put back below even when a step fails.
  const bool previous = undo ? history.setGrouping(true) : history.grouping();
  bool ok = true;
  if (id != 0) ok = sel.applyTableStyleWithUndo(t, id, true);
  // The options are skipped when the style was refused. With id 0 only the options change, and
  // with bit 0 of flags clear as well nothing changes and the result is still 1.
  if (ok && (flags & 1) != 0) ok = sel.restyleWithOptions(t, options, true);
  if (undo) history.setGrouping(previous);
  return Done(doc, ok);
}

int32_t TableTemplate_KWP(KrDocView* view, const char* text) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || text == nullptr || !EnterTable(doc)) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  // The sample filling is tried only when the calendar filling has not accepted the text.
  const bool ok = sel.fillCalendarTable(text) || sel.fillSampleTable(text);
  return Done(doc, ok);
}

int32_t TableDrawMode_KWP(KrDocView* view, int32_t code) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  // Any code other than 578 and 579 puts the pen away.
  sel.setPenMode(code == 578 ? 1 : code == 579 ? 2 : 0);
  // With the pen put away the view's table drawing ends too: the next drag
  // is an ordinary one again.
  KwpView& kv = doc->m_view;
  if (sel.penMode() == 0 && (kv.pointerState == 3 || kv.pointerState == 4)) {
    kv.prevPointerState = kv.pointerState;
    kv.pointerState = 0;
  }
  return 1;
}

int32_t TableDrawTouch_KWP(KrDocView* view, int32_t action, int32_t x, int32_t y) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || doc->m_tableSel.penMode() == 0) return 0;
  const int32_t r = doc->m_tableSel.penPointer(action, x, y);
  // The pen's own answer is returned unchanged, and a redraw is requested only when it is not
  // zero.
  if (r != 0) RequestFullRedraw(doc);
  return r;
}

int32_t TableBorderTouch_KWP(KrDocView* view, int32_t action, int32_t x, int32_t y) {
  KwpDoc* doc = Editable(view);
  // The reverse of the test in TableDrawTouch_KWP: while a pen is in use, this handler leaves the
  // touch alone.
  if (doc == nullptr || doc->m_tableSel.penMode() != 0) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  KwpTableSelection::Drag& d = sel.drag();
  KwpView& kv = doc->m_view;
  // The screen is painted again after every action; the view's overlays
  // draw the guide of a running drag on it.
  KrPainter* guide = nullptr;
  // A drag begun here (kind 2 or 3) takes the moves and the release even
  // when its page went meanwhile: the release ends it.
  const bool ours = d.kind == 2 || d.kind == 3;
  // A gesture of 2 marks a drag that has ended, so it is no longer moved although its kind may
  // still be set.
  const bool running = ours && d.page != nullptr && (d.gesture == 0 || d.gesture == 1);
  auto finish = [&] {
    d.kind = 0;
    d.page = nullptr;
    // The pointer state is restored only while it is 14, the value a border press sets, so other
    // states are left alone. A press in state 0 stores 0 and sets 14; finishing returns to 0 and
    // stores 14. If the stored value is 14 too, 0 is used, or the view would stay in the drag
    // state.
    if (kv.pointerState == 14) {
      kv.pointerState = kv.prevPointerState == 14 ? 0 : kv.prevPointerState;
      kv.prevPointerState = 14;
    }
  };
  switch (action) {
    case 0: {
      // A press that arrives while a drag is still running ends the old one first, without
      // committing it.
      if (running) {
        sel.drawDragGuide(guide, d.page);
        d.gesture = 2;
      }
      finish();
      // Only the table the caret or a block is in: a press elsewhere is the
      // view's, and leaves the table editing state as it was.
      if (sel.currentTable() == nullptr) {
        KwpFrame* f = doc->m_caret.mode != kKwpCaretNone ? doc->m_caret.currentFrame() : nullptr;
        if (f == nullptr || f->m_nType != kKwpFrameCell || f->m_pCell == nullptr || f->m_pCell->getTable() == nullptr)
          return 0;
        sel.selectTable(f->m_pCell->getTable());
      }
      KwpCell* cell = nullptr;
      KwpPage* page = nullptr;
      // The press is tried in a fixed order: edge handles of a block, then its corner handles,
      // then the borders under the point. The later steps run only while no cell has been found.
      if (sel.hasBlock()) {
        KwpHandleHit hit;
        hit.x = x;
        hit.y = y;
        if (sel.hitTestEdgeHandles(&hit) != 0 && hit.frame != nullptr && hit.frame->m_pCell != nullptr) {
          cell = hit.frame->m_pCell;
          page = hit.frame->storedPage();
        }
      }
      // A corner handle of the block is the view's: it drags the
      // selection's corner, not the border the corner lies on.
      if (cell == nullptr && sel.hasBlock()) {
        // The drag record, both pointer states and the drag state are saved around the corner test
        // and put back whether or not it hits. The view then receives the press with nothing
        // changed by this trial.
        const KwpTableSelection::Drag before = d;
        const int32_t state = kv.pointerState, previous = kv.prevPointerState, dragState = sel.dragState();
        KwpHandleHit corner;
        corner.x = x;
        corner.y = y;
        const bool grabbed = sel.hitTestCornerHandles(&corner) != 0;
        d = before;
        kv.pointerState = state;
        kv.prevPointerState = previous;
        sel.setDragState(dragState);
        if (grabbed) return 0;
      }
      if (cell == nullptr) {
        page = kv.findPageAtPoint(x, y, true, nullptr, true);
        if (page == nullptr) return 0;
        KrPoint p(x, y);
        // The point is converted in place, since the table is hit-tested in the page's document
        // coordinates and not in screen ones.
        kv.screenToDocPoint(page, &p);
        const int32_t zone = sel.hitTestTable(page, &cell, p.x, p.y);
        // Only zones 2 and 3 start a drag, and the zone becomes the drag's kind, which later tells
        // which coordinate counts.
        if ((zone != 2 && zone != 3) || cell == nullptr) return 0;
        d.kind = zone;
        d.scope = 0;
        d.mode = 0;
        kv.prevPointerState = kv.pointerState;
        kv.pointerState = 14;
      }
      if (!sel.beginBorderDrag(&kv, page, cell, guide)) {
        // A border that may not move: the press is the view's.
        finish();
        return 0;
      }
      kv.redrawKind = 18;
      return 1;
    }
    case 1:
      if (!ours) return 0;
      // Each kind moves along one axis: at (120, 80) kind 3 passes 120 and 0, kind 2 passes 0 and
      // 80. A drag of ours that no longer runs still answers 1, so the move counts as taken.
      if (running) sel.moveBorderDrag(guide, d.kind == 3 ? x : 0, d.kind == 2 ? y : 0);
      kv.redrawKind = 18;
      return 1;
    case 2: {
      if (!ours) return 0;
      // The release ends the drag whether it was applied or refused.
      sel.commitBorderDrag(guide, x, y, true);
      // Must follow the commit, because it clears the kind and page of the drag.
      finish();
      RequestFullRedraw(doc);
      kv.redrawKind = 1;
      return 1;
    }
    case 5:
      if (!ours) return 0;
      if (running) sel.drawDragGuide(guide, d.page);
      // This ending never calls commitBorderDrag: the gesture is marked as over and the state
      // cleared, so the dragged position is not applied.
      d.gesture = 2;
      finish();
      RequestFullRedraw(doc);
      kv.redrawKind = 1;
      return 1;
    default:
      return 0;
  }
}

int32_t BookmarkEdit_KWP(KrDocView* view, int32_t command, const char* name) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || name == nullptr || name[0] == 0) return 0;
  KrString text(name);
  if (command == 0) {
    // Only adding needs an editable document. Going to a bookmark skips this step and also works
    // when the document is read-only.
    EnsureEditing_KWP(view, doc);
    if (ReadOnly(doc)) return 0;
    return Done(doc, doc->m_view.addBookmark(text) == 1);
  }
  if (command == 1) {
    const int32_t r = doc->m_view.gotoBookmark(text);
    // The host's page number is copied from the view after a successful jump; without this it
    // would still name the page shown before.
    if (r == 1) view->m_nCurPage = doc->m_view.currentPage;
    return Done(doc, r == 1);
  }
  return 0;
}
