// Deleting and capturing the selection.
#include <algorithm>
#include <cstdint>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/undo/KwpUndoObjects.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// The selected cells as a table of their own in a table frame on no page,
// the block's one frame; null when the cells cannot be copied.
KwpClipBlock* CaptureCells(KwpDoc* doc) {
  KwpTableSelection& cells = doc->m_tableSel;
  const KwpTable* source = cells.currentTable();
  KwpPage* page = source != nullptr && source->m_pFrame != nullptr ? source->m_pFrame->storedPage() : nullptr;
  if (page == nullptr) return nullptr;
  KrRect box;
  KwpTable* copy = cells.copySelectionAsTable(doc, &box);
  if (copy == nullptr) return nullptr;
  KwpFrame* holder = KwpTableSelection::createTableFrame(doc, page, cells.currentTableId(), box, 1, 1);
  KwpTable* made = holder != nullptr ? KwpTable::createFromTemplate(doc, holder, copy, false) : nullptr;
  delete copy;
  if (made == nullptr) {
    delete holder;
    return nullptr;
  }
  holder->setPage(nullptr, 7);
  auto* block = new KwpClipBlock();
  block->kind = KwpClipBlock::kCells;
  block->frames = new KwpFrameList();
  block->frames->insertByOrder(holder, kKwpOrderAppend);
  block->pageNumber = page->m_nPageNumber;
  return block;
}

bool undoAllowed() {
  const KwpEnvState* env = KwpEnvState::current();
  return env == nullptr || env->m_bUndoOff == 0;
}

// The frame's own anchor cell: (line, index) when the cell is there.
bool anchorCell(const KwpFrame* f, KwpLine** line, int32_t* index) {
  KwpLine* l = f->m_pAnchorLine;
  if (l == nullptr || l->cells() == nullptr) return false;
  const KwpChar* c = l->getAt(f->m_nAnchorIndex);
  if (c == nullptr || c->getKind() != kKwpCharObject || c->code != static_cast<uint16_t>(f->m_nId)) return false;
  *line = l;
  *index = f->m_nAnchorIndex;
  return true;
}

}  // namespace

void KwpView::deleteSelection(bool record) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr) return;
  KwpFrame* first = doc->m_selFrames.firstItem();
  if (first == nullptr || first->storedPage() == nullptr) return;
  if (!undoAllowed()) record = false;
  if (!record) doc->m_undo.resetUndoData();
  KwpLayout::redrawFrameRing(doc, &doc->m_selFrames);
  if (first->isInline()) {
    // An inline frame is a character of the text: it goes with it.
    KwpLine* line = nullptr;
    int32_t index = 0;
    if (!anchorCell(first, &line, &index)) return;
    KwpLine* from = line->prevInFlow() != nullptr ? line->prevInFlow() : line;
    doc->m_selFrames.clear(false);
    const int32_t done = record ? doc->m_undo.deleteRangeRecorded(doc, line, line, index, index + 1)
                                : KwpLayout::deleteRange(doc, line, line, index, index + 1, false);
    if (done == 0) return;
    if (!record) doc->m_undo.resetUndoData();
    if (caret != nullptr) caret->setLine(line, std::min(index, line->getCount()), kKwpCaretInsert, false, false);
    pointerMode = 1;
    KwpLayout::relayoutEdit(doc, from, line, 2, 2, 0);
    // The caret stands where the object was: it is brought into view.
    if (caret != nullptr && caret->mode == kKwpCaretInsert && caret->caretLine != nullptr) {
      scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
    }
  } else {
    int32_t taken = 0;
    KwpUndoDeletedObjects* rec = KwpUndoTakeFramesOut(doc, &doc->m_selFrames, record, &taken);
    if (taken == 0) return;
    if (record && (rec == nullptr || !doc->m_undo.record(kKwpUndoObjectsDeleted, rec)))
      doc->m_undo.resetUndoData();
    if (caret != nullptr) caret->mode = kKwpCaretNone;
  }
  doc->m_selFrames.clear(false);
  showSelection(nullptr);
  selectionHandles = KwpSelectionHandles();
  redrawKind = 1;
  doc->setModified(true);
}

KwpClipBlock* KwpView::captureSelection() {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || caret == nullptr) return nullptr;
  const KwpLine* at = caret->caretLine;
  const KwpLine* from = caret->anchorLine;
  const KwpPage* startPage = from != nullptr ? from->getPage() : at != nullptr ? at->getPage() : nullptr;
  if (caret->mode == kKwpCaretText && at != nullptr && from != nullptr) {
    const KwpPage* endPage = at->getPage();
    if (startPage != nullptr && endPage != nullptr && endPage->m_nPageNumber - startPage->m_nPageNumber > 10)
      return nullptr;
  }
  // A cell selection is copied before any selected object.
  if (doc->m_tableSel.hasBlock()) return CaptureCells(doc);
  KwpClipBlock* block = nullptr;
  if (doc->m_selFrames.firstNode() != nullptr) {
    block = new KwpClipBlock();
    block->kind = KwpClipBlock::kObjects;
    block->frames = new KwpFrameList();
    for (KwpObjNode* n = doc->m_selFrames.firstNode(); n != nullptr; n = doc->m_selFrames.nextNode(n)) {
      if (n->item == nullptr) continue;
      // The objects anchored in a copied box's text are copied with it and
      // kept nowhere: the block hands the host its text, and a copy joining
      // the document's list would be an object that no text anchors.
      KwpFrameList inner;
      KwpCloneContext context;
      context.placeIn = &inner;
      KwpFrame* copy = KwpLayout::cloneFrame(doc, n->item, &context);
      if (copy == nullptr) continue;
      // A copy is glued to nothing and holds no connector.
      copy->m_connectorStart = {nullptr, -1, -1, 0};
      copy->m_connectorEnd = {nullptr, -1, -1, 1};
      copy->m_connectors.clear();
      copy->setPage(nullptr, 7);
      block->frames->insertByOrder(copy, kKwpOrderAppend);
    }
    if (block->frames->first() == nullptr) {
      delete block;
      return nullptr;
    }
    if (block->frames->getCount() == 1) {
      KwpFrame* only = block->frames->first();
      only->m_nFlags1 = static_cast<uint8_t>(only->m_nFlags1 & ~0x03);
      only->m_pAnchorLine = nullptr;
      only->m_nAnchorIndex = 0;
    }
    if (KwpFrame* first = doc->m_selFrames.firstItem()) {
      const KwpPage* page = first->storedPage();
      block->pageNumber = page != nullptr ? page->m_nPageNumber : 0;
    }
    return block;
  }
  if (caret->mode != kKwpCaretText) return nullptr;
  block = KwpClipBlock::fromSelection(doc);
  if (block != nullptr && startPage != nullptr) block->pageNumber = startPage->m_nPageNumber;
  return block;
}
