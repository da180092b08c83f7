// xlsEmbeddedView: a view placed over a drawing object of the sheet on view
// (a chart's own view, for example). The object makes the inner view for
// the sheet view (`bindCompanion`); the record owns it, keeps the object's
// rectangle in view pixels and the cells it covers, and tells the inner
// view when either changes. The record attaches itself to the object and
// detaches when destroyed; an object destroyed first leaves the record
// without an object.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "sheet/base/xlsObj.h"

class xlsSheetObj;
class xlsSheetView;

class xlsEmbeddedInnerView;

// Hears that what an inner view shows changed (a chart frame hears its
// chart views).
class xlsEmbeddedViewListener {
 public:
  virtual ~xlsEmbeddedViewListener() = default;
  virtual void innerViewChanged(xlsEmbeddedInnerView* view) = 0;
};

// The inner view an object makes for a sheet view.
class xlsEmbeddedInnerView {
 public:
  virtual ~xlsEmbeddedInnerView() = default;
  // The rectangle (view pixels) and the cells it covers, first and last
  // column and row.
  virtual void place(const KrRect& rect, int32_t firstCol, int32_t firstRow, int32_t lastCol, int32_t lastRow) = 0;
  // The object's content the view shows is about to go (a chart made
  // again): a view that holds on to it lets go; one that holds nothing of
  // the object's has nothing to do.
  virtual void contentGone() {}
  // Who hears of changes (borrowed; null: nobody).
  void setListener(xlsEmbeddedViewListener* listener) { m_pListener = listener; }
  xlsEmbeddedViewListener* listener() const { return m_pListener; }

 protected:
  void notifyChanged() {
    if (m_pListener != nullptr) m_pListener->innerViewChanged(this);
  }

 private:
  xlsEmbeddedViewListener* m_pListener = nullptr;  // borrowed
};

class xlsEmbeddedView : public xlsObj {
 public:
  xlsEmbeddedView(xlsSheetView* view, xlsSheetObj* object, const KrRect& rect);
  ~xlsEmbeddedView() override;
  xlsEmbeddedView(const xlsEmbeddedView&) = delete;
  xlsEmbeddedView& operator=(const xlsEmbeddedView&) = delete;

  // A new rectangle: the covered cells are found again along the sheet's
  // rows and columns (clamped to the grid's last row and column); the inner
  // view hears of it when rectangle or cells changed.
  void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The rectangle in view coordinates: on a right-to-left sheet mirrored
  // against `totalWidth`, the width of the laid-out columns.
  KrRect viewRect(bool rightToLeft, int32_t totalWidth) const;

  xlsSheetObj* object() const { return m_pObject; }
  xlsSheetView* sheetView() const { return m_pView; }
  xlsEmbeddedInnerView* innerView() const { return m_pInner; }
  const KrRect& rect() const { return m_rect; }
  const KrRect& previousRect() const { return m_prevRect; }
  int32_t firstCol() const { return m_nFirstCol; }
  int32_t firstRow() const { return m_nFirstRow; }
  int32_t lastCol() const { return m_nLastCol; }
  int32_t lastRow() const { return m_nLastRow; }

  // The next record attached to the same object.
  xlsEmbeddedView* link = nullptr;
  // Set by the object when it goes away first: its listener goes with it.
  void forgetObject() {
    m_pObject = nullptr;
    if (m_pInner != nullptr) m_pInner->setListener(nullptr);
  }

 private:
  xlsSheetObj* m_pObject = nullptr;          // borrowed
  xlsEmbeddedInnerView* m_pInner = nullptr;  // owned
  xlsSheetView* m_pView = nullptr;           // borrowed
  int32_t m_nCount = 0;                      // times the inner view was placed
  KrRect m_rect, m_prevRect, m_work1, m_work2;
  int32_t m_nFirstCol = -1, m_nFirstRow = -1, m_nLastCol = -1, m_nLastRow = -1;
};
