// KwpTableSelection: table editing and cell-selection state of the document:
// the table styles and their application, and the cells waiting to be
// refitted. The document clears it and hands it the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KwpCell;
class KwpDoc;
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
  }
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

  // The cells the last style application changed (continuation pieces
  // left out), in table order.
  const std::vector<KwpCell*>& cellsToRefit() const { return m_refit; }

 private:
  KwpView* m_pView = nullptr;              // borrowed
  KwpTableStyleList* m_pStyles = nullptr;  // owned
  std::vector<KwpCell*> m_refit;           // borrowed
  size_t m_nRefitNext = 0;                 // where an interrupted refit resumes
};
