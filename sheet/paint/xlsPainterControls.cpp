// The look of form controls on a sheet: buttons raised in the button face,
// check boxes and option buttons with their box or circle left of the
// label, edit, list and drop-down boxes sunk into the sheet, spinners and
// scroll bars with their arrow buttons, group boxes as a frame under their
// label. Sizes follow the 96-dpi look the producers draw, scaled to the
// device.
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrRect.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The controls' appearance: the face and the shadow in their two grey
// levels (203 and 128), a highlight and the dark outer edge.
constexpr uint32_t kFace = 0xCBCBCB;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kTrack = 0xE8E8E8;
constexpr uint32_t kHeldFace = 0xB8B8B8;  // a button's face while it is held down

void Line(KrPainter* p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t width = 1) {
  KrPen pen(0, std::max(1, std::min(width, KrPen::kMaxWidth)), colour);
  KrPen* previous = p->selectPen(&pen);
  p->drawLine(x1, y1, x2, y2);
  p->selectPen(previous);
}

// A box outline of one pixel, each side in its colour (exact pixels, not
// pen lines whose centre sits between two).
void Frame(KrPainter* p, const KrRect& r, uint32_t topLeft, uint32_t bottomRight) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  p->fillSolidRect(r.left, r.top, r.right, r.top + 1, topLeft);
  p->fillSolidRect(r.left, r.top, r.left + 1, r.bottom, topLeft);
  p->fillSolidRect(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
  p->fillSolidRect(r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

// A box edge two pixels deep: raised (the face and the highlight at the top
// and left, the dark edge and the shadow at the bottom and right) or sunk
// (the shadow and the dark edge at the top and left, the highlight and the
// face at the bottom and right). Each side keeps a grey that shows on the
// white sheet: a one-pixel edge with a white side lost that side.
void Edge(KrPainter* p, const KrRect& r, bool raised, bool flat) {
  if (flat) {
    Frame(p, r, kInk, kInk);
    return;
  }
  const KrRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  if (raised) {
    Frame(p, r, kFace, kInk);
    Frame(p, inner, kLight, kShadow);
  } else {
    Frame(p, r, kShadow, kLight);
    Frame(p, inner, kDark, kFace);
  }
}

void Triangle(KrPainter* p, int32_t cx, int32_t cy, int32_t size, int32_t direction) {
  // direction: 0 up, 1 down, 2 left, 3 right.
  const int32_t s = std::max(2, size);
  KrPoint pts[3];
  switch (direction) {
    case 0:
      pts[0] = {cx - s, cy + s / 2};
      pts[1] = {cx + s, cy + s / 2};
      pts[2] = {cx, cy - s / 2};
      break;
    case 1:
      pts[0] = {cx - s, cy - s / 2};
      pts[1] = {cx + s, cy - s / 2};
      pts[2] = {cx, cy + s / 2};
      break;
    case 2:
      pts[0] = {cx + s / 2, cy - s};
      pts[1] = {cx + s / 2, cy + s};
      pts[2] = {cx - s / 2, cy};
      break;
    default:
      pts[0] = {cx - s / 2, cy - s};
      pts[1] = {cx - s / 2, cy + s};
      pts[2] = {cx + s / 2, cy};
      break;
  }
  KrBrush brush(kInk);
  KrPen pen(0, 1, kInk);
  KrBrush* oldBrush = p->selectBrush(&brush);
  KrPen* oldPen = p->selectPen(&pen);
  p->polygon(pts, 3);
  p->selectPen(oldPen);
  p->selectBrush(oldBrush);
}

void ArrowButton(KrPainter* p, const KrRect& r, int32_t direction, int32_t arrow) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  p->fillSolidRect(r.left, r.top, r.right, r.bottom, kFace);
  Edge(p, r, true, false);
  const int32_t room = std::min(r.right - r.left, r.bottom - r.top) / 3;
  Triangle(p, (r.left + r.right) / 2, (r.top + r.bottom) / 2, std::min(arrow, std::max(2, room)), direction);
}

}  // namespace

void xlsPainter::paintControl(KrPainter* painter, const xlsSheetObj* o, const KrRect& rect) {
  const xlsControlState& c = o->control;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (painter == nullptr || w <= 0 || h <= 0) return;
  const int32_t res = std::max(1, m_nResX);
  auto px = [res](int32_t at96) { return std::max(1, static_cast<int32_t>(static_cast<int64_t>(at96) * res / 96)); };
  KrRect label = rect;
  // Held down with the pointer over it: a button sinks (its label one pixel
  // down and right), a box or circle takes the darker face.
  const bool held = o->track.pressed != 0 && o->track.pressedInside != 0;
  switch (c.kind) {
    case xlsControlState::kButton:
      painter->fillSolidRect(rect.left, rect.top, rect.right, rect.bottom,
                             held ? kHeldFace : kFace);
      if (held) {
        Frame(painter, rect, kInk, kInk);
        Frame(painter, KrRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1), kShadow, kShadow);
        label = KrRect(rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1);
        break;
      }
      Edge(painter, rect, true, false);
      break;
    case xlsControlState::kCheckBox:
    case xlsControlState::kOptionButton: {
      const int32_t box = std::min(px(13), std::min(h, w));
      const int32_t left = rect.left + std::min(px(2), std::max(0, w - box));
      const int32_t top = rect.top + (h - box) / 2;
      const KrRect b(left, top, left + box, top + box);
      if (c.kind == xlsControlState::kCheckBox) {
        painter->fillSolidRect(b.left, b.top, b.right, b.bottom, c.checked == 2 || held ? kTrack : kLight);
        // A flat box in the dark edge colour (black when asked flat).
        const uint32_t edge = c.flat != 0 ? kInk : kDark;
        Frame(painter, b, edge, edge);
        if (c.checked != 0) {
          // A tick: down to the lower third, then up to the right.
          const int32_t pen = std::max(1, box / 6);
          const uint32_t ink = c.checked == 2 ? kShadow : kInk;
          const int32_t x0 = b.left + box * 3 / 13, y0 = b.top + box * 6 / 13;
          const int32_t x1 = b.left + box * 5 / 13, y1 = b.top + box * 9 / 13;
          const int32_t x2 = b.left + box * 10 / 13, y2 = b.top + box * 3 / 13;
          Line(painter, x0, y0, x1, y1, ink, pen);
          Line(painter, x1, y1, x2, y2, ink, pen);
        }
      } else {
        KrBrush white(held ? kTrack : kLight);
        KrPen ring(0, 1, c.flat ? kInk : kDark);
        KrBrush* oldBrush = painter->selectBrush(&white);
        KrPen* oldPen = painter->selectPen(&ring);
        painter->fillEllipse(b.left, b.top, b.right, b.bottom);
        painter->frameEllipse(b.left, b.top, b.right, b.bottom);
        if (c.checked != 0 && box > 4) {
          KrBrush dot(kInk);
          painter->selectBrush(&dot);
          const int32_t inset = box * 4 / 13;
          painter->fillEllipse(b.left + inset, b.top + inset, b.right - inset, b.bottom - inset);
        }
        painter->selectPen(oldPen);
        painter->selectBrush(oldBrush);
      }
      label.left = b.right + px(3);
      break;
    }
    case xlsControlState::kEditBox:
    case xlsControlState::kListBox:
      painter->fillSolidRect(rect.left, rect.top, rect.right, rect.bottom, kLight);
      Edge(painter, rect, false, c.flat != 0);
      break;
    case xlsControlState::kDropDown: {
      painter->fillSolidRect(rect.left, rect.top, rect.right, rect.bottom, kLight);
      Edge(painter, rect, false, c.flat != 0);
      const int32_t bw = std::min(px(17), w / 2);
      // The arrow button inside the sunk edge.
      const int32_t in = c.flat != 0 ? 1 : 2;
      ArrowButton(painter,
                  KrRect(rect.right - bw - in, rect.top + in, rect.right - in, rect.bottom - in), 1,
                  px(4));
      label.right = rect.right - bw - in;
      break;
    }
    case xlsControlState::kSpinner:
      if (c.horizontal != 0) {
        const int32_t mid = rect.left + w / 2;
        ArrowButton(painter, KrRect(rect.left, rect.top, mid, rect.bottom), 2, px(4));
        ArrowButton(painter, KrRect(mid, rect.top, rect.right, rect.bottom), 3, px(4));
      } else {
        const int32_t mid = rect.top + h / 2;
        ArrowButton(painter, KrRect(rect.left, rect.top, rect.right, mid), 0, px(4));
        ArrowButton(painter, KrRect(rect.left, mid, rect.right, rect.bottom), 1, px(4));
      }
      return;
    case xlsControlState::kScrollBar: {
      painter->fillSolidRect(rect.left, rect.top, rect.right, rect.bottom, kTrack);
      const bool across = c.horizontal != 0;
      const int32_t length = across ? w : h, thick = across ? h : w;
      const int32_t button = std::min(thick, length / 3);
      if (button <= 0) return;
      const int64_t span = static_cast<int64_t>(c.maximum) - c.minimum;
      const int32_t track = length - 3 * button;
      const int32_t at = button + (span > 0 && track > 0
                                       ? static_cast<int32_t>((static_cast<int64_t>(c.value) - c.minimum) * track / span)
                                       : 0);
      if (across) {
        ArrowButton(painter, KrRect(rect.left, rect.top, rect.left + button, rect.bottom), 2, px(4));
        ArrowButton(painter, KrRect(rect.right - button, rect.top, rect.right, rect.bottom), 3, px(4));
        const KrRect thumb(rect.left + at, rect.top, rect.left + at + button, rect.bottom);
        painter->fillSolidRect(thumb.left, thumb.top, thumb.right, thumb.bottom, kFace);
        Edge(painter, thumb, true, false);
      } else {
        ArrowButton(painter, KrRect(rect.left, rect.top, rect.right, rect.top + button), 0, px(4));
        ArrowButton(painter, KrRect(rect.left, rect.bottom - button, rect.right, rect.bottom), 1, px(4));
        const KrRect thumb(rect.left, rect.top + at, rect.right, rect.top + at + button);
        painter->fillSolidRect(thumb.left, thumb.top, thumb.right, thumb.bottom, kFace);
        Edge(painter, thumb, true, false);
      }
      return;
    }
    case xlsControlState::kGroupBox:
    case xlsControlState::kDialog: {
      // The frame runs through the middle of the label's line.
      const int32_t top = std::min(rect.top + px(7), rect.bottom - 1);
      label.left = rect.left + px(6);
      label.bottom = std::min(rect.bottom, rect.top + px(16));
      // The top edge leaves a gap where the label is (its width guessed
      // from the letters at the label's size).
      int64_t units = 0;
      int32_t size = 160;
      for (const xlsShapeParagraph& p : o->text.paragraphs) {
        for (const xlsShapeTextRun& r : p.runs) {
          units += static_cast<int64_t>(r.text.size());
          if (r.sizeTwips > 0) size = r.sizeTwips;
        }
      }
      const int64_t guess = o->hasText != 0 ? units * rclist::twipsToPx(size, res) * 11 / 20 + px(4) : 0;
      const int32_t gapEnd = static_cast<int32_t>(std::min<int64_t>(rect.right - 1, label.left + guess));
      painter->fillSolidRect(rect.left, top, std::max(rect.left + 1, label.left - px(2)), top + 1, kShadow);
      if (gapEnd < rect.right - 1) painter->fillSolidRect(gapEnd, top, rect.right, top + 1, kShadow);
      painter->fillSolidRect(rect.left, top, rect.left + 1, rect.bottom, kShadow);
      painter->fillSolidRect(rect.left, rect.bottom - 1, rect.right, rect.bottom, kShadow);
      painter->fillSolidRect(rect.right - 1, top, rect.right, rect.bottom, kShadow);
      break;
    }
    case xlsControlState::kLabel:
    default:
      break;
  }
  if (o->hasText != 0 && label.right > label.left && label.bottom > label.top) paintShapeText(painter, o, label);
}
