// The page tools of the document controller. The base keeps the tool's
// state and mode and the pen-width generator a drawing tool needs; the
// annotation-selection tool keeps the annotations selected on a page (each
// with a reference taken), their bounds and the outline drawn round them.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "graphics/geometry/BInterpolationGenerator.h"
#include "pdf/base/PdfMem.h"
#include "skia/SkiaPath.h"

class PdfAnnot;
class PdfDocView;

class PdfPageTool : public PdfHeapObject {
 public:
  // `view` is borrowed (may be null).
  explicit PdfPageTool(PdfDocView* view) : m_view(view) {}
  virtual ~PdfPageTool() = default;
  PdfPageTool(const PdfPageTool&) = delete;
  PdfPageTool& operator=(const PdfPageTool&) = delete;

  virtual int32_t reservedA() { return 0; }
  virtual bool isSelectionEmpty() const { return true; }
  // The tool stops (state 4); with `cancel` the view's painting under way
  // stops too.
  virtual void stop(bool cancel);

  int32_t state() const { return m_state; }
  int32_t mode() const { return m_mode; }

 protected:
  PdfDocView* m_view;  // borrowed
  int32_t m_state = 0;
  int32_t m_mode = 3;
  BInterpolationGenerator m_pen;
};

class PdfPageObj : public PdfPageTool {
 public:
  explicit PdfPageObj(PdfDocView* view) : PdfPageTool(view) {}
  ~PdfPageObj() override;

  int32_t reservedA() override { return 0; }
  bool isSelectionEmpty() const override { return m_selection.size() == 0; }
  // Empties the selection; with `clear` the bounds and the select mode too,
  // and the view is drawn again.
  void stop(bool clear) override;

  // Select modes 2 and 5 edit the selected annotation.
  bool isEditMode() const { return m_selectMode == 2 || m_selectMode == 5; }
  void setSelectMode(int32_t mode) { m_selectMode = mode; }
  // The box of a shape annotation (polygon, polyline, ink, line, square,
  // circle) truncated to whole units and grown on every side by twice a
  // border wider than 1; all zero for other kinds or none.
  static void getShapeBounds(int32_t out[4], const PdfAnnot* annot);
  // The selected shapes; empty entries met on the way are dropped.
  int32_t countShapes();
  bool contains(const PdfAnnot* annot) { return find(annot) != nullptr; }
  // The selected annotation that is `annot` (the same object of the file),
  // or null.
  PdfAnnot* find(const PdfAnnot* annot);
  // Adds `annot` (a reference taken); with `replace` an equal one selected
  // already goes first. False without memory.
  bool select(PdfAnnot* annot, bool replace);
  int32_t count() const { return int32_t(m_selection.size()); }
  const int32_t* bounds() const { return m_bounds; }
  void setBounds(const int32_t b[4]) {
    for (int k = 0; k < 4; ++k) m_bounds[k] = b[k];
  }

 private:
  static bool Same(const PdfAnnot* a, const PdfAnnot* b);
  void dropEmpty();

  agg::pod_bvector<PdfAnnot*> m_selection;  // a reference held on each
  int32_t m_bounds[4] = {0, 0, 0, 0};
  int32_t m_selectMode = 0;
  int32_t m_countWord = 8;
  krskia::SkiaPath m_outline;
};
