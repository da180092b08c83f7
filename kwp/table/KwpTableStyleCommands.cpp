// The table style commands: a style chosen by id, or the table's style
// applied again with other options, each one undo step.
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/tables/KwpTableStyle.h"
#include "kwp/model/undo/KwpTableUndo.h"

namespace {

bool restyle(KwpTableSelection* sel, KwpTable* table, int32_t id, int32_t options,
             bool recordUndo) {
  KwpTableStyleList* list = sel->styles();
  if (list == nullptr || table == nullptr || table->m_pFirstRow == nullptr || id < 1 ||
      id > list->count() || list->findById(id) == nullptr) {
    return false;
  }
  table = table->firstPart();
  KwpDoc* doc = table->m_pFrame != nullptr ? table->m_pFrame->getDoc() : nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  if (doc == nullptr) return false;
  if (recordUndo && KwpTableUndo::enabled()) {
    KwpUndoTableBand* band = KwpUndoTableBand::captureAll(doc, table);
    if (band == nullptr) return false;
    KwpTableUndo::record(doc, kKwpUndoTableStyle, band);
  }
  if (sel->applyTableStyle(table, id, options) == 0) return false;
  for (KwpTable* t = table; t != nullptr; t = t->m_pNextPart) {
    if (t->m_pFrame != nullptr) t->m_pFrame->setViewBit5(true);
  }
  sel->refitCells(false);
  // A table nested in a cell and standing in one piece: the cells holding
  // it follow its new height (else it would reach out of them). The walk
  // finds the anchor and stops at once for a table in the body text.
  KwpFrame* tf = table->m_pFrame;
  if (tf != nullptr && tf->isInline() && table->m_pNextPart == nullptr) {
    sel->refitEnclosingCells(doc, tf);
  }
  KwpTable::redrawOrRepaginate(doc, table);
  doc->setModified(true);
  return true;
}

}  // namespace

bool KwpTableSelection::applyTableStyleWithUndo(KwpTable* table, int32_t styleId, bool recordUndo) {
  return restyle(this, table, styleId, -1, recordUndo);
}

bool KwpTableSelection::restyleWithOptions(KwpTable* table, int32_t options, bool recordUndo) {
  if (table == nullptr) return false;
  return restyle(this, table, table->firstPart()->m_nStyleId, options & 0x1F, recordUndo);
}

int32_t KwpTableSelection::styleOptionsOf(KwpTable* table, int32_t styleId) {
  KwpTableStyleList* list = styles();
  if (list == nullptr || table == nullptr || table->m_pFirstRow == nullptr || styleId < 1 ||
      styleId > list->count()) {
    return 0;
  }
  const KwpTableStyle* style = list->findById(styleId);
  return style != nullptr ? static_cast<int32_t>(style->getOptions() & 0x1F) : 0;
}
