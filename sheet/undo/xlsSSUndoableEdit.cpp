#include "sheet/undo/xlsSSUndoableEdit.h"

xlsSSUndoableEdit::xlsSSUndoableEdit(void* controller, uint32_t kind, uint32_t command, const Values& values)
    : m_pController(controller), m_nFlags(kind), m_nAction(command), m_values(values) {}

void xlsSSUndoableEdit::discard() {
  m_bAlive = false;
  alive_ = 0;
  m_values = Values();
}

bool xlsSSUndoableEdit::run(bool undoing) {
  if (!m_bAlive || m_bUndone == undoing) return false;
  m_bUndone = undoing;
  done_ = undoing ? 0 : 1;
  return false;
}
