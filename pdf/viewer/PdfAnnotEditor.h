// The controller's annotation editor: it takes pointer events on
// annotations before anything else, keeps a live copy of the annotation
// being edited (the one selected, for the kinds that can be edited: ink,
// notes and shapes) and draws its handles. Moving, resizing and drawing on
// the page are not built yet: the editor takes no event and its copy stays
// as it was selected, so the controller's other input paths always run and
// the selected annotation shows its box.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

namespace krskia {
class SkiaCanvas;
}
class PdfDocView;
class PdfAnnotEntry;

class PdfAnnotEditor : public PdfHeapObject {
 public:
  // `view` is borrowed.
  explicit PdfAnnotEditor(PdfDocView* view) : m_view(view) {}
  ~PdfAnnotEditor();
  PdfAnnotEditor(const PdfAnnotEditor&) = delete;
  PdfAnnotEditor& operator=(const PdfAnnotEditor&) = delete;

  // Lets go of the current annotation; false when it cannot (an edit in
  // progress).
  bool release();
  // Forgets the current annotation whatever its state.
  void drop();
  // A pointer event (action, x, y in view pixels); true when taken.
  bool takeEvent(int32_t action, float x, float y);
  // Makes `entry` (annotation `index` of `page`) the one being edited: a
  // copy of it is kept for the kinds that can be edited; other kinds, or
  // null, leave no current annotation. False when memory ran out.
  bool setCurrent(int32_t page, int32_t index, const PdfAnnotEntry* entry);
  int32_t currentPage() const { return m_page; }
  int32_t currentIndex() const { return m_index; }
  // The copy of annotation `index` of `page` (null when it is not the one
  // being edited) and its bounds (left, top, right, bottom, page units).
  const PdfAnnotEntry* liveCopy(int32_t page, int32_t index) const;
  bool copyBounds(float out[4]) const;
  // Whether the copy is being dragged (moved or reshaped by the pointer)
  // and, of a drag, whether it moves the whole annotation. The pointer
  // handling that drags is not built yet: nothing but setDragState starts
  // a drag.
  bool isDragging() const { return m_dragging; }
  bool isMoving() const { return m_dragging && m_moving; }
  void setDragState(bool dragging, bool moving) { m_dragging = dragging, m_moving = moving; }
  bool isSelected(int32_t page, int32_t index) const { return liveCopy(page, index) != nullptr; }
  void drawHandles(krskia::SkiaCanvas* canvas) const { (void)canvas; }
  PdfDocView* view() const { return m_view; }

 private:
  PdfDocView* m_view;  // borrowed
  int32_t m_page = 0, m_index = -1;
  PdfAnnotEntry* m_copy = nullptr;  // owned
  bool m_dragging = false, m_moving = false;
};
