// xlsScrollPicture: what a screen paint of a sheet keeps for the next one:
// the picture it left (a copy of the 16-bit target) and what that picture
// showed. A scroll by a few pixels then reuses the picture: the blocks that
// stay on screen are copied from it to where they move (or in place) and
// only the strips the move uncovered are painted anew (xlsUpdateRecord).
//
// A screen is cut on each axis at its fixed end: pixels before it (the
// heading band and the frozen rows or columns once the page margin is
// scrolled away) stay where they are, the pixels after it move with the
// scroll. Without a fixed part the whole axis moves.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "image/KrDib.h"

// One block copied from the kept picture: `source` (picture pixels) goes to
// `source` moved by (dx, dy) on the target; (0, 0) copies it in place.
struct xlsScrollBlock {
  KrRect source;
  int32_t dx = 0;
  int32_t dy = 0;
};

// One blit scroll step: the pixel shift of the moving parts (negative: left
// or up), the blocks taken from the picture (the moved cell block, the
// moved column-heading part with the frozen rows, the moved row-heading
// part with the frozen columns, and what stays in place), and the strips
// the shift uncovered, painted anew.
class xlsUpdateRecord {
 public:
  // True until a step is planned: the whole screen is painted.
  bool fullRepaint = true;
  // Set while the host's sheet bitmaps are rendered: the headings bitmap
  // (the scrolling cells, pane 3, are left out) and the contents bitmap.
  // They stay until their setter clears them (a reset keeps them), and a
  // screen paint under either paints whole, keeping no picture.
  bool headingsBitmap = false;
  bool contentsBitmap = false;
  int32_t shiftX = 0;
  int32_t shiftY = 0;
  // The bounds of what the horizontal (vertical) shift uncovered; empty
  // when there is none.
  KrRect stripX;
  KrRect stripY;
  std::vector<xlsScrollBlock> moved;
  std::vector<KrRect> inPlace;
  // Every strip to paint, cut at the fixed ends.
  std::vector<KrRect> exposed;
  void reset() {
    const bool headings = headingsBitmap, contents = contentsBitmap;
    *this = xlsUpdateRecord();
    headingsBitmap = headings;
    contentsBitmap = contents;
  }
  bool isBitmapPass() const { return headingsBitmap || contentsBitmap; }
};

// One axis of a screen as it was (or is to be) painted.
struct xlsScrollAxis {
  int32_t scroll = 0;  // the scroll position in pixels
  int32_t margin = 0;  // pixels of page margin before the fixed part
  // The frozen-pane screen (false: the whole page moves with the scroll).
  bool frozen = false;
  // Where the moving part starts once the margin is scrolled away (the
  // heading band and the frozen part end there).
  int32_t fixedEnd = 0;
  // Pixels from the fixed end on that are painted anew on every step that
  // moves anything: a line drawn at a fixed place under the moving cells
  // (the cells' edge on an axis without a frozen part).
  int32_t edge = 0;
  // The part has frozen records: the heading labels of a record partly
  // under them stand in its visible part, so the heading band across the
  // moving part is painted whole on every step along this axis.
  bool hasFrozen = false;
  // The columns of a right-to-left sheet with frozen panes: the cells
  // before `fixedEnd` stay where they are and what starts there (the
  // frozen columns and the row headings at their right) moves with the
  // scroll, over the cells or away from them.
  bool mirrored = false;
  // Mirrored: how far the scroll may go on with the cells staying (the
  // scrolling columns past the frozen ones' end); once they run out the
  // cells move too.
  int32_t room = 0;
  // The size of the heading band that runs along the other axis: on the
  // rows' axis the column band's height, on the columns' axis the row
  // band's width (0: no band).
  int32_t band = 0;
};

class xlsScrollPicture {
 public:
  // Everything besides the scroll position that decides a screen's
  // pixels; a picture is reused only for an equal key.
  struct Key {
    const void* sheet = nullptr;
    int32_t page = 0, dpiX = 0, dpiY = 0, zoom = 0;
    int32_t width = 0, height = 0;
    uint32_t settings = 0;  // the window settings and heading switches, folded
    int32_t changes = 0;    // the workbook's change counter
    bool operator==(const Key& o) const {
      return sheet == o.sheet && page == o.page && dpiX == o.dpiX && dpiY == o.dpiY && zoom == o.zoom &&
             width == o.width && height == o.height && settings == o.settings && changes == o.changes;
    }
  };

  xlsScrollPicture() = default;
  xlsScrollPicture(const xlsScrollPicture&) = delete;
  xlsScrollPicture& operator=(const xlsScrollPicture&) = delete;

  bool isValid() const { return valid_; }
  // The next screen paint paints everything.
  void invalidate() { valid_ = false; }
  // Keeps a copy of a 16-bit target as the picture of `key` at the two
  // axes' positions: false (and no picture) for any other target or
  // without memory.
  bool keep(const KrDib* target, const Key& key, const xlsScrollAxis& x, const xlsScrollAxis& y);
  // The step from the kept picture to the screen of `key` at the two
  // axes: false (`out` asks for a full repaint) without a picture, for
  // another key, when the fixed part itself moved (the margin was crossed)
  // or when the shift is not smaller than the moving part on its axis.
  bool plan(const Key& key, const xlsScrollAxis& x, const xlsScrollAxis& y, xlsUpdateRecord* out) const;
  // Copies the record's blocks from the picture onto `target` (same size,
  // 16 bits): false when it cannot.
  bool copyMovedAreas(const xlsUpdateRecord& record, KrDib* target) const;
  // The kept picture copied whole into `target` (what was drawn over the
  // screen since it was kept goes): false when none is kept for its size.
  bool restore(KrDib* target) const;
  const KrDib* picture() const { return valid_ ? &picture_ : nullptr; }

 private:
  KrDib picture_;
  Key key_;
  xlsScrollAxis x_, y_;
  bool valid_ = false;
};
