// Builds the rows of a table frame's table from cell rectangles: each cell
// gets a text frame (type 16) on `page` with its rectangle.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/tables/KwpTable.h"

inline void KwpFillTable(KwpDoc* doc, KwpFrame* tableFrame, KwpPage* page,
                         const std::vector<std::vector<KrRect>>& rows) {
  KwpTable* t = tableFrame->table();
  ASSERT_NE(t, nullptr);
  KwpRow* last = nullptr;
  for (const auto& cells : rows) {
    KwpRow* row = new KwpRow(t, static_cast<int32_t>(cells.size()));
    KwpCell* c = row->m_pFirstCell;
    for (size_t i = 0; i < cells.size() && c != nullptr; ++i, c = c->m_pNext)
      EXPECT_NE(c->createFrame(doc, page, &cells[i]), nullptr);
    if (last == nullptr) {
      t->setFirstRow(row);
    } else {
      last->insertAfter(row);
    }
    last = row;
  }
}

// The parts of a table frame's chain from it on (at most 1000).
inline std::vector<KwpTable*> KwpPartsFrom(KwpFrame* tableFrame) {
  std::vector<KwpTable*> out;
  for (KwpTable* t = tableFrame->table(); t != nullptr && out.size() < 1000; t = t->m_pNextPart)
    out.push_back(t);
  return out;
}
