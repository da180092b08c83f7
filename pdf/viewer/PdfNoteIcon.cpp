/*
 * Paints small note pictures in code and keeps them in a ring of slots keyed by code and colour. A
 * request first brings code and colour into range, then searches the slots, and on a miss draws
 * into the next slot in turn, reusing the bitmap already there. Drawing lays down a filled body,
 * its outline and then a symbol, taken from a table of strokes or built from curves in the switch.
 * The bitmaps live in PdfMem memory owned by the slots, so they are constructed and destroyed by
 * hand.
 */
#include "pdf/viewer/PdfNoteIcon.h"

#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaPaint.h"
#include "skia/SkiaPath.h"

using krskia::SkiaBitmap;
using krskia::SkiaCanvas;
using krskia::SkiaCap;
using krskia::SkiaConfig;
using krskia::SkiaJoin;
using krskia::SkiaPaint;
using krskia::SkiaPaintStyle;
using krskia::SkiaPath;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kInk = 0xFF404040u;

// Polylines of the symbols on a 24-unit grid: (x, y) pairs, a negative x
// starts a new stroke.
struct Symbol {
  int32_t code;
  // Room for 12 pairs; a stroke break uses up one pair as well.
  float points[24];
  int32_t count;  // numbers used
};

// Note has to stay last: draw falls back to the last entry for a code it does not find. Codes 2,
// 6, 8 and 14 are missing because the switch in draw builds them from curves and lines.
const Symbol kSymbols[] = {
    {1, {6, 12, 10, 17, 18, 7}, 6},                                   // Check
    {4, {7, 7, 17, 17, -1, -1, 17, 7, 7, 17}, 10},                    // Cross
    {5, {12, 4, 12, 20, -1, -1, 4, 12, 20, 12}, 10},                  // CrossHairs
    {7, {6, 17, 12, 7, 18, 17}, 6},                                   // Insert
    {12, {5, 12, 19, 12, -1, -1, 14, 7, 19, 12, 14, 17}, 12},         // RightArrow
    {13, {7, 6, 18, 12, 7, 18}, 6},                                   // RightPointer
    {15, {12, 19, 12, 5, -1, -1, 7, 10, 12, 5, 17, 10}, 12},          // UpArrow
    {16, {18, 18, 7, 7, -1, -1, 7, 14, 7, 7, 14, 7}, 12},             // UpLeftArrow
    {9, {10, 19, 10, 6, 17, 6, -1, -1, 14, 6, 14, 19}, 12},           // NewParagraph
    {11, {10, 19, 10, 6, 17, 6, -1, -1, 14, 6, 14, 19}, 12},          // Paragraph
    {3, {7, 9, 17, 9, -1, -1, 7, 13, 14, 13}, 10},                    // Comment
    {10, {7, 8, 17, 8, -1, -1, 7, 12, 17, 12, -1, -1, 7, 16, 14, 16}, 16},  // Note
};

void AddCircle(SkiaPath* p, double cx, double cy, double r) {
  // The usual factor for a quarter circle as one cubic curve: with r = 5 the control points lie
  // about 2.76 from the ends of each quarter.
  const double k = 0.5522847498 * r;
  p->moveTo(cx + r, cy);
  p->cubicTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
  p->cubicTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
  p->cubicTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
  p->cubicTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  p->close();
}

}  // namespace

PdfNoteIcons::~PdfNoteIcons() {
  for (Slot& s : m_slots) {
    if (s.bitmap == nullptr) continue;
    // Placement new made the bitmap, so the destructor runs by hand before the memory goes back to
    // PdfMem.
    s.bitmap->~SkiaBitmap();
    PdfMem::free(s.bitmap);
  }
}

const SkiaBitmap* PdfNoteIcons::icon(int32_t code, uint32_t argb) {
  // Code and colour are settled before the search, so that code 0 and code 40 share the slot of
  // code 10 instead of filling slots of their own.
  if (code < 1 || code > 16) code = 10;
  if ((argb >> 24) == 0) argb = kDefaultColor;
  for (const Slot& s : m_slots) {
    if (s.bitmap != nullptr && s.code == code && s.argb == argb) return s.bitmap;
  }
  Slot& slot = m_slots[m_next];
  // The ring wraps after 16 slots, so the 17th different icon takes the slot of the first.
  m_next = (m_next + 1) % kSlots;
  if (slot.bitmap == nullptr) {
    void* p = PdfMem::alloc(sizeof(SkiaBitmap));
    if (p == nullptr) {
      PdfSetError(-1);
      return nullptr;
    }
    slot.bitmap = new (p) SkiaBitmap();
  }
  slot.code = code, slot.argb = argb;
  if (!draw(slot.bitmap, code, argb)) {
    // The slot already carries the new code and colour. Clearing its bitmap keeps the search above
    // from returning a failed icon later.
    slot.bitmap->~SkiaBitmap();
    PdfMem::free(slot.bitmap);
    slot.bitmap = nullptr;
    return nullptr;
  }
  return slot.bitmap;
}

bool PdfNoteIcons::draw(SkiaBitmap* out, int32_t code, uint32_t argb) {
  if (out == nullptr || !out->allocPixels(SkiaConfig::argb8888, kSide, kSide)) return false;
  if ((argb >> 24) == 0) argb = kDefaultColor;
  // Starts fully transparent, so what lies under the icon shows around the body.
  out->eraseColor(0);
  SkiaCanvas canvas(out);
  SkiaPaint body;
  // The body is opaque whatever alpha came in: 0x80FFE066 is painted as 0xFFFFE066.
  body.setColor(argb | 0xFF000000u);
  body.setAntiAlias(true);
  SkiaPaint outline;
  outline.setColor(kInk);
  outline.setStyle(SkiaPaintStyle::stroke);
  outline.setStrokeWidth(1.2f);
  outline.setAntiAlias(true);
  outline.setStrokeJoin(SkiaJoin::round);
  // The body: a speech bubble for comments, else a sheet with a folded
  // corner.
  SkiaPath shape;
  if (code == 3) {
    shape.moveTo(3, 4);
    shape.lineTo(21, 4);
    shape.lineTo(21, 17);
    shape.lineTo(11, 17);
    shape.lineTo(6, 21);
    shape.lineTo(7, 17);
    shape.lineTo(3, 17);
    shape.close();
  } else {
    shape.moveTo(3, 3);
    shape.lineTo(16, 3);
    shape.lineTo(21, 8);
    shape.lineTo(21, 21);
    shape.lineTo(3, 21);
    shape.close();
  }
  canvas.drawPath(shape, body);
  canvas.drawPath(shape, outline);
  // The copy keeps the outline's colour, stroke style and round joins; width and caps alone
  // change.
  SkiaPaint ink = outline;
  ink.setStrokeWidth(2);
  ink.setStrokeCap(SkiaCap::round);
  SkiaPath symbol;
  switch (code) {
    case 2:  // Circle
      AddCircle(&symbol, 12, 12, 5);
      break;
    case 6: {  // Help: a hook over a dot
      symbol.moveTo(9, 9);
      symbol.cubicTo(9, 5, 15, 5, 15, 9);
      symbol.cubicTo(15, 12, 12, 12, 12, 15);
      SkiaPath dot;
      AddCircle(&dot, 12, 18, 1.3);
      // The dot needs a paint of its own, since ink would stroke its edge instead of filling it.
      SkiaPaint fill;
      fill.setColor(kInk);
      fill.setAntiAlias(true);
      canvas.drawPath(dot, fill);
      break;
    }
    case 8:  // Key: a ring and its shaft
      AddCircle(&symbol, 9, 9, 3.5);
      symbol.moveTo(11.5, 11.5);
      symbol.lineTo(18, 18);
      symbol.moveTo(16, 16);
      symbol.lineTo(18, 14);
      break;
    case 14: {  // Star
      for (int k = 0; k < 10; ++k) {
        // Ten corners 36 degrees apart, from the top, alternate between radius 7.5 and 3.2: k = 0
        // gives (12, 5), k = 1 about (13.9, 9.9).
        const double a = -kPi / 2 + k * kPi / 5, r = (k % 2) == 0 ? 7.5 : 3.2;
        const double x = 12 + r * std::cos(a), y = 12.5 + r * std::sin(a);
        if (k == 0) {
          symbol.moveTo(x, y);
        } else {
          symbol.lineTo(x, y);
        }
      }
      symbol.close();
      break;
    }
    default: {
      const Symbol* s = &kSymbols[sizeof kSymbols / sizeof kSymbols[0] - 1];  // Note
      for (const Symbol& t : kSymbols) {
        if (t.code == code) s = &t;
      }
      bool start = true;
      for (int32_t i = 0; i + 1 < s->count; i += 2) {
        // The break pair is skipped and the next point begins a stroke. Cross thus draws (7, 7) to
        // (17, 17), then (17, 7) to (7, 17).
        if (s->points[i] < 0) {
          start = true;
          continue;
        }
        if (start) {
          symbol.moveTo(s->points[i], s->points[i + 1]);
        } else {
          symbol.lineTo(s->points[i], s->points[i + 1]);
        }
        start = false;
      }
      break;
    }
  }
  canvas.drawPath(symbol, ink);
  return true;
}
