// KwpTableSelection: table editing and cell-selection state of the document:
// the table styles and their application, and the cells waiting to be
// refitted. The document clears it and hands it the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KwpCell;
class KwpDoc;
class KwpFrame;
class KwpTable;
class KwpTableStyleList;
class KwpTableStylePart;
class KwpView;

class KwpTableSelection {
 public:
  KwpTableSelection() = default;
  ~KwpTableSelection();
  KwpTableSelection(const KwpTableSelection&) = delete;
  KwpTableSelection& operator=(const KwpTableSelection&) = delete;

  void clear() {
    m_refit.clear();
    m_nRefitNext = 0;
    m_pCurrentTable = nullptr;
    m_nCurrentTableId = -1;
    m_nBlock = 0;
    m_pFirstPart = nullptr;
    m_pLastPart = nullptr;
    m_pAnchorCell = nullptr;
    m_pFocusCell = nullptr;
  }

  // ---- the current table and block ----
  KwpTable* currentTable() const { return m_pCurrentTable; }
  void selectTable(KwpTable* table);
  bool hasBlock() const { return m_nBlock != 0; }
  // A part about to be removed: the current table and the block's first
  // and last part move to the part before it; a block whose ends lie in it
  // is ended.
  void forgetPart(KwpTable* part);
  // A cell about to be destroyed leaves the block and the refit list.
  void forgetCell(KwpCell* cell);
  void setView(KwpView* view) { m_pView = view; }
  KwpView* view() const { return m_pView; }

  // ---- table styles (KwpTableStyleApply.cpp) ----
  // The 36 built-in styles, made on first use; null without memory.
  KwpTableStyleList* styles();
  // Applies style `id` to the whole chain of the table's parts; 1 when
  // applied, 0 when refused (no rows, an unknown id).
  int32_t applyTableStyle(KwpTable* table, int32_t id);
  void applyWholeTablePart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  void applyHeaderRowPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  void applyLastRowPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  // Odd (or even) row bands counted over the chain.
  void applyBandPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table, bool odd,
                     bool withHeader, bool withLastRow);
  void applyFirstColumnPart(KwpDoc* doc, const KwpTableStylePart* part, KwpTable* table);
  // ---- cell refit (KwpTableRefit.cpp) ----
  void addToRefit(KwpCell* cell);
  void clearRefit() {
    m_refit.clear();
    m_nRefitNext = 0;
  }
  // Gives every listed cell the height its text needs, its row and the
  // rows below following; empties the list. Runs under the time slice: a
  // spent slice leaves the rest listed and the next call resumes there.
  // True when a row changed height.
  bool refitCells(bool redraw);
  // Where the next refitCells starts in the list (0 unless a spent slice
  // stopped the last one).
  size_t refitResumesAt() const { return m_nRefitNext; }
  // Refits one cell alone (the list is emptied first).
  bool refitCell(KwpCell* cell, bool redraw);

  // Refits the cells holding a nested table, outwards.
  void refitEnclosingCells(KwpDoc* doc, KwpFrame* tableFrame);
  // Once after a document was opened: every table frame not prepared yet
  // is mirrored when right to left, loses rows without cells and has its
  // cells laid out and refitted (at most about 400 cells, 200 of several
  // lines, per table). The number of tables prepared.
  int32_t prepareTablesAfterLoad(KwpDoc* doc);

  // The cells the last style application changed (continuation pieces
  // left out), in table order.
  const std::vector<KwpCell*>& cellsToRefit() const { return m_refit; }

 private:
  template <typename Pred>
  void dropCells(Pred gone);

  KwpView* m_pView = nullptr;              // borrowed
  KwpTable* m_pCurrentTable = nullptr;     // borrowed
  int32_t m_nCurrentTableId = -1;
  int32_t m_nBlock = 0;
  KwpTable* m_pFirstPart = nullptr;  // borrowed: the block's first and last part
  KwpTable* m_pLastPart = nullptr;
  KwpCell* m_pAnchorCell = nullptr;  // borrowed: the block's ends
  KwpCell* m_pFocusCell = nullptr;
  KwpTableStyleList* m_pStyles = nullptr;  // owned
  std::vector<KwpCell*> m_refit;           // borrowed
  size_t m_nRefitNext = 0;                 // where an interrupted refit resumes
};
