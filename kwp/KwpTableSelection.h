// KwpTableSelection: table editing and cell-selection state. The table code fills
// this in; the document clears it and hands it the view.
#pragma once

#include <cstdint>

class KwpView;

class KwpTableSelection {
 public:
  KwpTableSelection() = default;
  ~KwpTableSelection() = default;
  KwpTableSelection(const KwpTableSelection&) = delete;
  KwpTableSelection& operator=(const KwpTableSelection&) = delete;

  void clear() {}
  void setView(KwpView* view) { m_pView = view; }
  KwpView* view() const { return m_pView; }

 private:
  KwpView* m_pView = nullptr;  // borrowed
};
