// Paragraph shading and borders: the union of the border rectangles of a run
// of lines, in device pixels, filled or framed once per run.
#include "kwp/view/KwpParagraphShading.h"

#include <algorithm>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrFillFormat.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/records/KrViewport.h"
#include "kwp/view/KwpTextFramePainter.h"

namespace {

// As a shade colour this means no shading: paintParagraphShading passes over such lines, so the
// value can't be painted as a colour.
constexpr uint32_t kNone = 0xFFFFFFFFu;

const KwpParaProps& paraOf(KwpDoc* doc, const KwpLine* line) {
  return doc->m_paraProps.getAt(line->m_nParaIndex);
}

// Both painters stop at the first line that fails this test, so whatever follows it in the list
// stays unpainted even if it would pass.
bool usable(const KwpLine* l) {
  return !KwpLineState::pending(l) && KwpLineState::laidOut(l) && !KwpLineState::unplaced(l);
}

void unite(KrRect* acc, const KrRect& r, bool* any) {
  // The first rectangle is copied whole; otherwise the starting value of acc would count as a
  // corner and could stretch the union.
  if (!*any) {
    *acc = r;
    *any = true;
    return;
  }
  if (r.left < acc->left) acc->left = r.left;
  if (r.top < acc->top) acc->top = r.top;
  if (r.right > acc->right) acc->right = r.right;
  if (r.bottom > acc->bottom) acc->bottom = r.bottom;
}

void fill(KrPainter* painter, const KrRect& r, uint32_t colour) {
  KrBrush brush(colour);
  // The brush lives on this stack frame, so the painter must get its former brush back before the
  // return.
  KrBrush* old = painter->selectBrush(&brush);
  painter->fillRect(r.left, r.top, r.right, r.bottom);
  painter->selectBrush(old);
}

// A paragraph's shading: its colour, or with a pattern the pattern's dots in
// the colour over the shading's background.
void shade(KrPainter* painter, const KrRect& r, const KwpParaProps& p) {
  // A pattern number outside 1 to kHatchPatternCount, 0 included, falls back to a solid fill in
  // the shade colour.
  if (p.shadePattern < 1 || p.shadePattern > kHatchPatternCount) {
    fill(painter, r, p.shadeColour);
    return;
  }
  KrBrush brush;
  KrSetHatchBrush(&brush, p.shadePattern, p.shadeColour & 0xFFFFFF, p.shadeBackColour & 0xFFFFFF);
  KrBrush* old = painter->selectBrush(&brush);
  painter->fillRect(r.left, r.top, r.right, r.bottom);
  painter->selectBrush(old);
}

bool sameShading(const KwpParaProps& a, const KwpParaProps& b) {
  return a.shadePattern == b.shadePattern && a.shadeColour == b.shadeColour &&
         a.shadeBackColour == b.shadeBackColour;
}

// Only the low byte of borderSides counts. borderWidth and borderAttrA are not compared: the pen
// width and the shadow offset of a run come from its first line.
bool sameBorder(const KwpParaProps& a, const KwpParaProps& b) {
  return (a.borderSides & 0xFF) == (b.borderSides & 0xFF) && a.borderAttrB == b.borderAttrB &&
         a.borderLine1 == b.borderLine1 && a.borderLine2 == b.borderLine2;
}

// The rectangle is taken by value, so the caller's copy keeps its document units. Without a
// viewport it comes back unconverted.
KrRect toDevice(const KrViewport* viewport, KrRect r) {
  if (viewport != nullptr) viewport->rectToDevice(&r, true);
  return r;
}

}  // namespace

namespace KwpLayout {

// Returns 0 and leaves out untouched for a null argument or an unplaced line. Both painters unite
// these rectangles over a run, so a change here moves shading and borders together.
int32_t getLineBorderRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, KrRect* out) {
  if (doc == nullptr || frame == nullptr || line == nullptr || out == nullptr) return 0;
  if (KwpLineState::unplaced(line)) return 0;
  const KwpParaProps& p = paraOf(doc, line);
  const KrRect& fr = frame->m_rect;
  int32_t spacing = getLineSpacing(doc, line, true, false);
  // m_nTop is the level from which extent A reaches up and extent B down. With a frame top of
  // 1000, m_nTop 300, extents 200 and 60 and spacing 40, the line spans 1100 to 1400.
  int32_t top = fr.top + line->m_nTop - line->m_nExtentA;
  int32_t bottom = top + line->m_nExtentA + line->m_nExtentB + spacing;
  KwpLinkedText* list = frame->linkedText();
  // The spacing the layout gave the paragraph, not its nominal one: with
  // contextual spacing, or a space before that the paragraph above already
  // gives with its space after, the nominal spacing reached over the text
  // of the neighbouring paragraph and the box's rule crossed it.
  if (line->isParaStart()) {
    int32_t before = p.spaceBefore;
    KwpLine* prev = list != nullptr ? list->prevInList(line) : nullptr;
    if (prev != nullptr && !KwpLineState::unplaced(prev) && before > 0) {
      const int32_t above =
          prev->m_nTop + prev->m_nExtentB + getLineSpacing(doc, prev, true, true);
      // Room is the free distance down from the previous line's end, its spacing included. A space
      // before of 240 with room for 100 gives 100, and negative room gives 0. With no placed line
      // above, the full space before stands.
      const int32_t room = line->m_nTop - line->m_nExtentA - above;
      before = std::max(0, std::min(before, room));
    }
    top -= before;
  }
  if (line->isParaEnd() && list != nullptr && list->nextInList(line) != nullptr) {
    // Swaps the spacing already added for the paragraph-end value, rather than adding both. The
    // last line of the list keeps the plain spacing.
    bottom += getLineSpacing(doc, line, false, false) - spacing;
  }
  if (frame->m_nType == 2 && spacing < 0) bottom += spacing - 30;
  KrRect r(fr.left + p.leftIndent, top, fr.right - p.rightIndent, bottom);
  // The left, top and right edges move out by half the border width, the bottom by all of it. With
  // width 20 and distances of 80, left moves by 90 and bottom by 100.
  int32_t half = p.borderWidth / 2;
  r.top -= half;
  r.left -= half + p.borderWords[0];
  r.right += p.borderWords[2] + half;
  r.bottom += p.borderWords[3] + p.borderWidth;
  *out = r;
  return 1;
}

void paintParagraphShading(KwpView*, KrPainter* painter, const KrViewport* viewport,
                           KwpFrame* frame) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || frame == nullptr || doc == nullptr) return;
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr) return;
  KwpLine* line = list->first();
  while (line != nullptr && usable(line)) {
    const KwpParaProps& p = paraOf(doc, line);
    if (p.shadeColour == kNone) {
      line = list->nextInList(line);
      continue;
    }
    KrRect run;
    bool any = false;
    // The line that opened the run matches itself, so this loop takes at least one line and the
    // outer loop advances.
    while (line != nullptr && usable(line) && sameShading(paraOf(doc, line), p)) {
      KrRect r;
      if (getLineBorderRect(doc, frame, line, &r) != 0) unite(&run, r, &any);
      line = list->nextInList(line);
    }
    // Converting the united rectangle once, not line by line, keeps rounding from opening seams
    // between lines.
    if (any) shade(painter, toDevice(viewport, run), p);
  }
}

void paintParagraphBorders(KwpView*, KrPainter* painter, const KrViewport* viewport,
                           KwpFrame* frame) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || frame == nullptr || doc == nullptr) return;
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr) return;
  bool vertical = frame->m_nVertical != 0;
  KwpLine* line = list->first();
  while (line != nullptr && usable(line)) {
    const KwpParaProps& p = paraOf(doc, line);
    // Bits as used below: 0x01 top, 0x02 bottom, 0x04 left, 0x08 right, 0x10 rules between lines,
    // 0x20 shadow.
    uint32_t sides = p.borderSides & 0xFF;
    if (sides == 0) {
      line = list->nextInList(line);
      continue;
    }
    KrRect run;
    bool any = false;
    KrRect between[64];
    int32_t betweenCount = 0;
    while (line != nullptr && usable(line) && sameBorder(paraOf(doc, line), p)) {
      KrRect r;
      if (getLineBorderRect(doc, frame, line, &r) != 0) {
        unite(&run, r, &any);
        // A run longer than 64 lines still grows the union, but its later lines are not recorded
        // and get no rule between them.
        if (betweenCount < 64) between[betweenCount++] = toDevice(viewport, r);
      }
      line = list->nextInList(line);
    }
    if (!any) continue;
    KrRect d = toDevice(viewport, run);
    int32_t width = toDevicePixels(viewport, p.borderWidth, true);
    // A thin border at a small zoom can round to 0 pixels; it is still drawn one pixel wide.
    if (width < 1) width = 1;
    uint32_t colour = static_cast<uint32_t>(p.borderAttrB);
    // Border style 2 is a double line: two lines of a third of the width, a
    // third apart, within the width a single line takes (3 pixels at least).
    const bool doubled = p.borderLine1 == 2;
    // Width 9 gives gap 3: two 3-pixel lines centred 3 either side of the edge, 9 pixels in all.
    // Width 1 gives gap 1, hence the 3-pixel minimum.
    const int32_t gap = doubled ? std::max(1, width / 3) : 0;
    // Dotted and dashed borders stroke with the pen style of their dash kind.
    const uint32_t dash = p.borderLine2 >= 2 ? p.borderLine2 : 0;
    KrPen pen(dash, doubled ? gap : width, colour);
    KrPen* old = painter->selectPen(&pen);
    // All four sides make a closed frame, drawn in one call; any other set is drawn side by side
    // below.
    if ((sides & 0x0F) == 0x0F) {
      if ((sides & 0x20) != 0 && p.borderAttrA != 0) {
        int32_t s = toDevicePixels(viewport, p.borderAttrA, true);
        if (s < 2) s = 2;
        // The shadow is two bands, below and right, or below and left in a vertical frame. For a
        // box 10,10 to 110,60 and s 4, they cover 14 to 114 across at 60 to 64, and 14 to 64 down
        // at 110 to 114, sharing the corner.
        if (!vertical) {
          fill(painter, KrRect(d.left + s, d.bottom, d.right + s, d.bottom + s), colour);
          fill(painter, KrRect(d.right, d.top + s, d.right + s, d.bottom + s), colour);
        } else {
          fill(painter, KrRect(d.left - s, d.top + s, d.left, d.bottom + s), colour);
          fill(painter, KrRect(d.left - s, d.bottom, d.right - s, d.bottom + s), colour);
        }
      }
      int32_t savedMix = painter->setMixMode(2);
      if (doubled) {
        // The two lines astride the box's edge.
        painter->frameRect(d.left - gap, d.top - gap, d.right + gap, d.bottom + gap);
        painter->frameRect(d.left + gap, d.top + gap, d.right - gap, d.bottom - gap);
      } else {
        painter->frameRect(d.left, d.top, d.right, d.bottom);
      }
      // The mix mode belongs to the painter, so it is put back before the next run's shadow is
      // filled.
      painter->setMixMode(savedMix);
    } else if (!vertical) {
      // A double side is two lines, either side of the edge.
      const int32_t offsets[2] = {-gap, gap};
      for (int32_t o : offsets) {
        if ((sides & 0x01) != 0) painter->drawLine(d.left, d.top + o, d.right, d.top + o);
        if ((sides & 0x02) != 0) painter->drawLine(d.left, d.bottom + o, d.right, d.bottom + o);
        if ((sides & 0x04) != 0) painter->drawLine(d.left + o, d.top, d.left + o, d.bottom);
        if ((sides & 0x08) != 0) painter->drawLine(d.right + o, d.top, d.right + o, d.bottom);
        // A single line has gap 0, so a second pass would only draw over the first.
        if (!doubled) break;
      }
      if ((sides & 0x10) != 0) {
        // The last recorded line gets no rule, as the run's lower edge belongs to bit 0x02.
        for (int32_t i = 0; i + 1 < betweenCount; ++i) {
          // Places the rule just inside the line's bottom: bottom 200 and width 4 give 197. It
          // spans the whole run, not the line's own indents.
          int32_t y = between[i].bottom - width / 2 - 1;
          painter->drawLine(d.left, y, d.right, y);
        }
      }
    }
    // The pen is local to this pass of the loop and must be deselected before it goes out of
    // scope.
    painter->selectPen(old);
  }
}

}  // namespace KwpLayout
