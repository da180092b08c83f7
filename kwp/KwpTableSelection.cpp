// The current table and block of the table editing state: which part is
// being edited and which parts the selected block spans. Parts that leave
// the chain are forgotten here before they are destroyed, so that no
// pointer of the state outlives its part.
#include "kwp/KwpTableSelection.h"

#include <algorithm>

#include "kwp/KwpTable.h"

void KwpTableSelection::selectTable(KwpTable* table) {
  m_pCurrentTable = table;
  m_nCurrentTableId = table != nullptr ? table->m_nTableId : -1;
}

void KwpTableSelection::forgetPart(KwpTable* part) {
  if (part == nullptr) return;
  KwpTable* prev = part->m_pPrevPart;
  if (m_pCurrentTable == part) m_pCurrentTable = prev;
  if (m_pFirstPart == part) m_pFirstPart = prev;
  if (m_pLastPart == part) m_pLastPart = prev;
  if (m_pCurrentTable == nullptr) m_nCurrentTableId = -1;
  dropCells([part](const KwpCell* c) { return c != nullptr && c->getTable() == part; });
}

void KwpTableSelection::forgetCell(KwpCell* cell) {
  if (cell != nullptr) dropCells([cell](const KwpCell* c) { return c == cell; });
}

template <typename Pred>
void KwpTableSelection::dropCells(Pred gone) {
  if (gone(m_pAnchorCell) || gone(m_pFocusCell)) {
    m_nBlock = 0;
    m_pAnchorCell = nullptr;
    m_pFocusCell = nullptr;
  }
  // Listed cells that go leave the refit list; the resume point follows.
  size_t removedBefore = 0;
  for (size_t i = 0; i < m_nRefitNext && i < m_refit.size(); ++i) {
    if (gone(m_refit[i])) ++removedBefore;
  }
  m_refit.erase(std::remove_if(m_refit.begin(), m_refit.end(), gone), m_refit.end());
  m_nRefitNext = std::min(m_nRefitNext - removedBefore, m_refit.size());
}
