// The icons the viewer draws for notes (Text annotations) that bring no
// appearance of their own: one small ARGB picture per icon name and colour,
// made on first use and kept by the document backend.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "skia/SkiaBitmap.h"

// Icon codes are those of the annotation store: 1 Check, 2 Circle,
// 3 Comment, 4 Cross, 5 CrossHairs, 6 Help, 7 Insert, 8 Key,
// 9 NewParagraph, 10 Note, 11 Paragraph, 12 RightArrow, 13 RightPointer,
// 14 Star, 15 UpArrow, 16 UpLeftArrow; any other code draws as Note.
class PdfNoteIcons : public PdfHeapObject {
 public:
  // The side of an icon in view pixels.
  static constexpr int32_t kSide = 24;
  // The colour a note without one is drawn in.
  static constexpr uint32_t kDefaultColor = 0xFFFFE066u;

  PdfNoteIcons() = default;
  ~PdfNoteIcons();
  PdfNoteIcons(const PdfNoteIcons&) = delete;
  PdfNoteIcons& operator=(const PdfNoteIcons&) = delete;

  // The icon of `code` in `argb` (alpha 0: the default colour), made when
  // missing; null when memory ran out. Lent until the icons are destroyed.
  const krskia::SkiaBitmap* icon(int32_t code, uint32_t argb);
  // Draws the icon into an ARGB_8888 bitmap of kSide x kSide.
  static bool draw(krskia::SkiaBitmap* out, int32_t code, uint32_t argb);

 private:
  static constexpr int32_t kSlots = 16;
  struct Slot {
    int32_t code;
    uint32_t argb;
    krskia::SkiaBitmap* bitmap;  // owned (PdfMem)
  };
  Slot m_slots[kSlots] = {};
  int32_t m_next = 0;  // the slot the next new icon takes once all are used
};
