// A scope that sets the view's touch centre while a zoom about a point runs.
#pragma once

#include <cstdint>

#include "viewer/state/KrDocView.h"

namespace kr_view_entries {

// Sets the touch centre for the duration of a zoom about a point; the
// viewer's zoom rules read it. (-1, -1) keeps the screen's centre.
class TouchCentreScope {
 public:
  TouchCentreScope(KrDocView* view, int32_t x, int32_t y)
      : m_pView(view), m_nX(view->m_nTouchX), m_nY(view->m_nTouchY) {
    if (x >= 0 && y >= 0) {
      view->m_nTouchX = x;
      view->m_nTouchY = y;
    }
  }
  ~TouchCentreScope() {
    m_pView->m_nTouchX = m_nX;
    m_pView->m_nTouchY = m_nY;
  }
  TouchCentreScope(const TouchCentreScope&) = delete;
  TouchCentreScope& operator=(const TouchCentreScope&) = delete;

 private:
  KrDocView* m_pView;
  int32_t m_nX;
  int32_t m_nY;
};

}  // namespace kr_view_entries
