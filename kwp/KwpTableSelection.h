// KwpTableSelection: table editing and cell-selection state of the document:
// the table styles and their application, and the cells waiting to be
// refitted. The document clears it and hands it the view.
#pragma once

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

  void clear() { m_refit.clear(); }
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
  // The cells the last style application changed (continuation pieces
  // left out), in table order.
  const std::vector<KwpCell*>& cellsToRefit() const { return m_refit; }

 private:
  KwpView* m_pView = nullptr;              // borrowed
  KwpTableStyleList* m_pStyles = nullptr;  // owned
  std::vector<KwpCell*> m_refit;           // borrowed
};
