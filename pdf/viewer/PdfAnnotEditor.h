// The controller's annotation editor: it takes pointer events on
// annotations before anything else. With a drawing tool of the host's it
// draws new annotations on the page; with annotations movable it drags the
// annotation under the finger to a new place; it keeps a live copy of the
// annotation being edited (the one selected, for the kinds that can be
// edited: ink, notes and shapes) for the overlays and draws its handles.
//
// Edit tools (the host's pen modes): 9 ink pen, 10 highlight, 11
// underline, 12 strike-out (over the text the drag covers), 13 square, 14
// circle, 15 line (the drag's box or its ends), 16 sticky note (a tap),
// 17 free text box (the drag's box).
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/base/PdfMem.h"

namespace krskia {
class SkiaCanvas;
}
class PdfDocView;
class PdfAnnotEntry;

enum : int32_t {
  kPdfToolInk = 9,
  kPdfToolHighlight = 10,
  kPdfToolUnderline = 11,
  kPdfToolStrikeOut = 12,
  kPdfToolSquare = 13,
  kPdfToolCircle = 14,
  kPdfToolLine = 15,
  kPdfToolNote = 16,
  kPdfToolFreeText = 17,
};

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
  // A pointer event (0 down, 1 up, 2 move, 3 cancel; x, y in view
  // pixels); true when taken.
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
  // Whether the copy is being dragged and, of a drag, whether it moves the
  // whole annotation.
  bool isDragging() const { return m_dragging; }
  bool isMoving() const { return m_dragging && m_moving; }
  void setDragState(bool dragging, bool moving) { m_dragging = dragging, m_moving = moving; }
  bool isSelected(int32_t page, int32_t index) const { return liveCopy(page, index) != nullptr; }
  void drawHandles(krskia::SkiaCanvas* canvas) const { (void)canvas; }
  PdfDocView* view() const { return m_view; }
  // The annotation the editor made or moved last: its page and object
  // number (0 when none).
  int32_t lastPage() const { return m_lastPage; }
  int32_t lastObject() const { return m_lastObject; }

  // Note icons and the pen's stroke width, in points.
  static constexpr float kNoteSide = 20.0f;
  static constexpr int32_t kPenWidth = 2;
  // Points one drawn stroke keeps.
  static constexpr size_t kMaxStrokePoints = 4096;

 private:
  bool takeDrawing(int32_t tool, int32_t action, float x, float y);
  bool takeMove(int32_t action, float x, float y);
  // Makes the entry of the finished drawing and hands it to the store.
  void finishDrawing(int32_t tool);
  void made(const PdfAnnotEntry* entry);

  PdfDocView* m_view;  // borrowed
  int32_t m_page = 0, m_index = -1;
  PdfAnnotEntry* m_copy = nullptr;  // owned
  bool m_dragging = false, m_moving = false;
  // The drawing or move under way: its page and its points (page units).
  int32_t m_drawPage = 0;
  std::vector<float> m_points;
  int32_t m_lastPage = 0, m_lastObject = 0;
};
