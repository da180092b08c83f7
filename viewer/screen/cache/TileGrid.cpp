/*
 * Splits a page at one zoom into image tiles, carries old pixels over to a new zoom and draws the
 * tiles to a target. A zoom change runs through relayout: the old tiles move to a temporary grid,
 * layout builds empty ones, setSheetAnchors locates sheet cells, and rescaleFrom paints the
 * visible part from the old images. Drawing and releasing first map the on-screen part of the page
 * into area coordinates, then pick tiles by their rects. Fields and tile list must agree, because
 * row and column lookups compute the item index from columns.
 */
#include "viewer/screen/cache/TileGrid.h"

#include <algorithm>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "viewer/screen/cache/PageTile.h"
#include "viewer/screen/cache/SheetTile.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerGeometry.h"
#include "viewer/state/KrDocView.h"

namespace {

// Beyond this a layout is refused instead of exhausting the heap with tile
// records (a tiny tile size over a page at the largest zoom).
constexpr int64_t kMaxTiles = int64_t{1} << 20;

// Subtracts in 64 bits so that far-apart edges cannot overflow; reversed edges give 0, which
// layout treats as an empty area.
int32_t spanOf(int32_t a, int32_t b) {
  const int64_t v = static_cast<int64_t>(b) - a;
  return v > INT32_MAX ? INT32_MAX : (v < 0 ? 0 : static_cast<int32_t>(v));
}

// Strict comparisons suit half-open rectangles: tiles that merely share an edge do not meet, and
// an empty rectangle meets nothing.
bool meets(const KrRect& a, const KrRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool intersection(const KrRect& a, const KrRect& b, KrRect* out) {
  if (!meets(a, b)) return false;
  *out = KrRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  return true;
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// v x num / den, rounded down (up with `up`), in 64 bits.
int32_t scaleEdge(int32_t v, int64_t num, int64_t den, bool up) {
  if (den <= 0) return v;
  int64_t p = static_cast<int64_t>(v) * num;
  int64_t q = p / den;
  // Integer division drops the fraction towards zero, so q needs a step only when that was the
  // wrong direction: -7 / 2 gives -3, which is right rounding up but becomes -4 rounding down.
  if (p % den != 0 && ((p > 0) == up)) q += up ? 1 : -1;
  return clamp32(q);
}

// Rounds outwards so that partly touched pixels stay covered; neighbours may therefore overlap by
// a pixel. At 3/2, 0..5 becomes 0..8 and 5..10 becomes 7..15.
KrRect scaleRect(const KrRect& r, int64_t numX, int64_t denX, int64_t numY, int64_t denY) {
  return KrRect(scaleEdge(r.left, numX, denX, false), scaleEdge(r.top, numY, denY, false),
                scaleEdge(r.right, numX, denX, true), scaleEdge(r.bottom, numY, denY, true));
}

// The remainder of a negative angle is negative, hence the added turn: -90 becomes 270 and counts
// as a quarter turn.
bool quarterTurn(int32_t a) {
  a %= 360;
  if (a < 0) a += 360;
  return a == 90 || a == 270;
}

}  // namespace

TileGrid::TileGrid(int32_t zoomValue, int32_t tileW, int32_t tileH, const KrRect& area,
                   const KrRect& visible) {
  layout(zoomValue, tileW, tileH, area, visible);
}

TileGrid::TileGrid(KrDib* pageImage, int32_t zoomValue, bool isValid) {
  if (pageImage == nullptr) return;
  int32_t w = 0, h = 0;
  pageImage->size(&w, &h);
  PageTile* tile = w > 0 && h > 0 ? new PageTile(KrRect(0, 0, w, h)) : nullptr;
  // An image with a zero side also ends here, and the grid keeps its default, empty state.
  if (tile == nullptr || !resize(1)) {
    delete tile;
    delete pageImage;  // the grid took the image over
    return;
  }
  tile->attachBitmap(pageImage);
  tile->valid = isValid;
  setAt(0, tile);
  zoom = zoomValue;
  areaWidth = tileWidth = w;
  areaHeight = tileHeight = h;
  columns = rows = 1;
}

TileGrid::TileGrid(TileGrid& other) {
  copyFields(other);
  // If the list cannot be made, this grid has the fields but no tiles, and the other grid still
  // owns its own.
  if (other.size() == 0 || !resize(other.size())) return;
  for (uint32_t i = 0; i < other.size(); ++i) setAt(i, other.takeAt(i));
  other.resize(0);
}

TileGrid::~TileGrid() { clearAll(); }

void TileGrid::copyFields(const TileGrid& other) {
  zoom = other.zoom;
  areaWidth = other.areaWidth;
  areaHeight = other.areaHeight;
  tileWidth = other.tileWidth;
  tileHeight = other.tileHeight;
  columns = other.columns;
  rows = other.rows;
  sheetTiles = other.sheetTiles;
}

ViewTile* TileGrid::tileAt(int32_t index) const {
  return index >= 0 ? static_cast<ViewTile*>(at(static_cast<uint32_t>(index))) : nullptr;
}

ViewTile* TileGrid::tileAt(int32_t column, int32_t row) const {
  // Without the column check, column 3 of a three-column grid would silently return the first tile
  // of the next row.
  if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
  return tileAt(column + row * columns);
}

void TileGrid::takeFrom(TileGrid& other) {
  // Taking from itself would delete the tiles in clearAll before they could be moved.
  if (&other == this) return;
  clearAll();
  copyFields(other);
  if (other.size() > 0 && resize(other.size())) {
    for (uint32_t i = 0; i < other.size(); ++i) setAt(i, other.takeAt(i));
  }
  // Also deletes the tiles that could not be moved when resize failed, so the other grid ends up
  // empty either way.
  other.clearAll();
}

TileGrid* TileGrid::cloneEmpty() const {
  TileGrid* copy = new TileGrid();
  // columns and rows are copied too, so emptiness has to be judged by tileCount(), as drawInto
  // does.
  if (copy != nullptr) copy->copyFields(*this);
  return copy;
}

void TileGrid::clearAll() {
  for (uint32_t i = 0; i < size(); ++i) delete static_cast<ViewTile*>(takeAt(i));
  clear();
  zoom = areaWidth = areaHeight = tileWidth = tileHeight = columns = rows = 0;
}

bool TileGrid::layout(int32_t zoomValue, int32_t tileW, int32_t tileH, const KrRect& area,
                      const KrRect& visible) {
  clearAll();
  zoom = zoomValue;
  tileWidth = tileW;
  tileHeight = tileH;
  areaWidth = spanOf(area.left, area.right);
  areaHeight = spanOf(area.top, area.bottom);
  // An empty layout counts as success; the requested sizes stay recorded, so relayout recognises
  // the same request again.
  if (tileW <= 0 || tileH <= 0 || areaWidth <= 0 || areaHeight <= 0) return true;

  // A narrow first column or row puts the other tile edges on the visible
  // rectangle's left and top edges, so scrolling by whole tiles re-renders
  // nothing.
  int32_t ox = 0, oy = 0;
  // When the whole area is visible there is no scrolled edge to align with, and the grid starts
  // with full tiles.
  const bool contained = visible.left <= area.left && visible.top <= area.top &&
                         visible.right >= area.right && visible.bottom >= area.bottom;
  if (!contained) {
    if (area.left < visible.left && areaWidth > tileW)
      ox = static_cast<int32_t>((static_cast<int64_t>(visible.left) - area.left) % tileW);
    if (area.top < visible.top && areaHeight > tileH)
      oy = static_cast<int32_t>((static_cast<int64_t>(visible.top) - area.top) % tileH);
  }
  // The narrow first column counts as one, the rest is rounded up. An area 0..1000 seen from 300
  // with 256-pixel tiles gives ox = 44 and 1 + 4 columns, with edges at 44, 300, 556, 812 and
  // 1000.
  const int64_t cols =
      (ox != 0 ? 1 : 0) + (static_cast<int64_t>(areaWidth) - ox + tileW - 1) / tileW;
  const int64_t rws =
      (oy != 0 ? 1 : 0) + (static_cast<int64_t>(areaHeight) - oy + tileH - 1) / tileH;
  const int64_t total = cols * rws;
  // The limit is tested on the 64-bit product, before the cast to 32 bits could cut it short.
  if (total > kMaxTiles || !resize(static_cast<uint32_t>(total))) {
    // Zeroing the area makes the next relayout with the same request try again instead of taking
    // this empty grid as up to date.
    clearAll();
    zoom = zoomValue;
    return false;
  }
  columns = static_cast<int32_t>(cols);
  rows = static_cast<int32_t>(rws);

  int32_t top = 0;
  for (int32_t r = 0; r < rows; ++r) {
    // The last row and column are clipped to the area, so their tiles may be smaller than the tile
    // size.
    const int32_t bottom = std::min(areaHeight, r == 0 && oy != 0 ? oy : top + tileH);
    int32_t left = 0;
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t right = std::min(areaWidth, c == 0 && ox != 0 ? ox : left + tileW);
      const KrRect rect(left, top, right, bottom);
      ViewTile* tile = nullptr;
      if (sheetTiles) {
        tile = new SheetTile(rect);
      } else {
        tile = new PageTile(rect);
      }
      if (tile == nullptr) {
        // Out of memory: no half-built grid.
        const bool sheet = sheetTiles;
        clearAll();
        sheetTiles = sheet;
        zoom = zoomValue;
        return false;
      }
      tile->ownsContent = true;
      setAt(static_cast<uint32_t>(c + r * columns), tile);
      left = right;
    }
    top = bottom;
  }
  return true;
}

bool TileGrid::relayout(KrDocView* view, const void* pageRecord, int32_t zoomValue, int32_t angle,
                        int32_t tileW, int32_t tileH, const KrRect& area, const KrRect& visible,
                        bool sheet) {
  // The visible rectangle is deliberately not compared: scrolling alone keeps the tiles, along
  // with the edge alignment of the earlier layout.
  if (zoomValue == zoom && spanOf(area.left, area.right) == areaWidth &&
      spanOf(area.top, area.bottom) == areaHeight && tileW == tileWidth && tileH == tileHeight &&
      sheet == sheetTiles) {
    return true;
  }
  // Moves the tiles out first, since layout begins with clearAll and would delete the images
  // needed for the preview. This grid keeps its fields.
  TileGrid old(*this);
  // Must precede layout, which picks the tile class by this flag; setSheetAnchors relies on it for
  // its casts.
  sheetTiles = sheet;
  const bool ok = layout(zoomValue, tileW, tileH, area, visible);
  setSheetAnchors(view, pageRecord);
  KrRect clip;
  // Only tiles in the visible part get a preview; the others stay without an image, which saves
  // memory.
  if (ok && intersection(visible, area, &clip)) {
    clip.offset(-area.left, -area.top);
    rescaleFrom(old, clip, angle);
  }
  return ok;
}

void TileGrid::rescaleFrom(TileGrid& old, const KrRect& clip, int32_t angle) {
  if (areaWidth <= 0 || areaHeight <= 0 || old.areaWidth <= 0 || old.areaHeight <= 0) return;
  // Frees the old images that cannot contribute before new ones are allocated. From an old width
  // of 1000 to a new one of 2000, a clip of 500..900 keeps old tiles meeting 250..450.
  old.releaseTilesOutside(scaleRect(clip, old.areaWidth, areaWidth, old.areaHeight, areaHeight));
  const KrRect range = tileRange(clip);
  const uint32_t background = ViewerGetTileBackground();
  for (int32_t i = 0; i < old.tileCount(); ++i) {
    ViewTile* source = old.tileAt(i);
    if (source == nullptr || source->bitmap == nullptr) continue;
    // The old tile in this grid's area coordinates.
    const KrRect covered =
        scaleRect(source->rect, areaWidth, old.areaWidth, areaHeight, old.areaHeight);
    for (int32_t r = range.top; r <= range.bottom; ++r) {
      for (int32_t c = range.left; c <= range.right; ++c) {
        ViewTile* tile = tileAt(c, r);
        if (tile == nullptr || !meets(tile->rect, covered)) continue;
        source->setAngle(angle);
        const int32_t w = tile->tileWidth(), h = tile->tileHeight();
        if (tile->bitmap == nullptr) {
          // Tile rects stay upright while the image is stored turned, so a quarter turn swaps the
          // image's sides.
          const KrRect size = quarterTurn(angle) ? KrRect(0, 0, h, w) : KrRect(0, 0, w, h);
          if (tile->createBitmap(size) == nullptr) return;  // out of memory: keep what exists
          // One old tile may cover just part of the new one, so the rest must not show
          // uninitialised pixels.
          tile->bitmap->fill(background, 255);
        }
        // The page rectangle is shifted so that this tile's corner falls on 0, 0: for a tile at
        // 256 in an area 1000 wide it runs from -256 to 744.
        const bool whole =
            source->draw(tile->bitmap, old.areaWidth, old.areaHeight,
                         KrRect(-tile->rect.left, -tile->rect.top, areaWidth - tile->rect.left,
                                areaHeight - tile->rect.top),
                         KrRect(0, 0, w, h), angle);
        // The flag is only raised here; a later source that is not valid or does not draw fully
        // leaves it set.
        if (whole && source->valid) tile->valid = true;
        tile->angle = angle;
      }
    }
  }
}

// The tiles meeting a rectangle form a block, so in row order the first hit is its top-left tile
// and the last its bottom-right one. With 5 columns, hits 6 and 13 give columns 1..3 and rows
// 1..2.
KrRect TileGrid::tileRange(const KrRect& r) const {
  int32_t first = -1, last = -1;
  const int32_t n = tileCount();
  for (int32_t i = 0; i < n; ++i) {
    const ViewTile* tile = tileAt(i);
    if (tile != nullptr && meets(tile->rect, r)) {
      first = i;
      break;
    }
  }
  for (int32_t i = n - 1; first >= 0 && i >= first; --i) {
    const ViewTile* tile = tileAt(i);
    if (tile != nullptr && meets(tile->rect, r)) {
      last = i;
      break;
    }
  }
  // Callers loop with inclusive ends, so this empty result still makes them visit tile 0;
  // rescaleFrom checks again that the tile meets the source.
  if (first < 0 || columns <= 0) return KrRect(0, 0, 0, 0);
  return KrRect(first % columns, first / columns, last % columns, last / columns);
}

void TileGrid::releaseTilesOutside(const KrRect& r) {
  for (int32_t i = 0; i < tileCount(); ++i) {
    ViewTile* tile = tileAt(i);
    if (tile != nullptr && tile->bitmap != nullptr && !meets(tile->rect, r)) tile->reset();
  }
}

namespace {

// The visible part of the page in the grid's area coordinates.
bool visibleArea(const TileGrid& grid, const KrRect& page, const KrRect& screen, KrRect* out) {
  KrRect v;
  if (!intersection(page, screen, &v)) return false;
  v.offset(-page.left, -page.top);
  const int64_t pw = static_cast<int64_t>(page.right) - page.left;
  const int64_t ph = static_cast<int64_t>(page.bottom) - page.top;
  *out = scaleRect(v, grid.areaWidth, pw, grid.areaHeight, ph);
  return true;
}

}  // namespace

void TileGrid::releaseTilesOutsideScreen(const KrRect& page, const KrRect& screen) {
  KrRect v;
  if (visibleArea(*this, page, screen, &v)) releaseTilesOutside(v);
}

void TileGrid::releaseUnfinishedOutsideScreen(const KrRect& page, const KrRect& screen) {
  KrRect v;
  const bool onScreen = visibleArea(*this, page, screen, &v);
  for (int32_t i = 0; i < tileCount(); ++i) {
    ViewTile* tile = tileAt(i);
    if (tile == nullptr) continue;
    // This case comes first because v is not filled in when the page is off screen.
    if (!onScreen) {
      tile->reset();
    } else if (!meets(tile->rect, v) && (!tile->valid || tile->bitmap == nullptr)) {
      tile->reset();
    }
  }
}

int64_t TileGrid::bitmapBytes(bool onlyValid) const {
  int64_t total = 0;
  for (int32_t i = 0; i < tileCount(); ++i) {
    const ViewTile* tile = tileAt(i);
    if (tile == nullptr || tile->bitmap == nullptr || (onlyValid && !tile->valid)) continue;
    total += ViewerDibByteSize(tile->bitmap);
  }
  return total;
}

void TileGrid::setSheetAnchors(KrDocView* view, const void* pageRecord) {
  if (!sheetTiles) return;
  for (int32_t r = 0; r < rows; ++r) {
    auto* first = static_cast<SheetTile*>(tileAt(0, r));
    if (first == nullptr) continue;
    // Each row starts from its first tile's current anchor, the sheet's origin for new tiles, and
    // then carries the found cell rightwards as the next starting point.
    KrPoint index = first->anchorIndex;
    KrPoint origin = first->anchorOrigin;
    for (int32_t c = 0; c < columns; ++c) {
      auto* tile = static_cast<SheetTile*>(tileAt(c, r));
      if (tile == nullptr) continue;
      KrPoint ni{0, 0}, no{0, 0}, off{0, 0};
      // When no cell is found the tile keeps its anchors, and the next one starts from the last
      // cell that was found.
      if (!ViewerTilePixelToCell(view, pageRecord, zoom, index, origin,
                                 KrPoint(tile->rect.left, tile->rect.top), &ni, &no, &off)) {
        continue;
      }
      tile->anchorIndex = ni;
      tile->anchorOrigin = no;
      tile->anchorOffset = off;
      index = ni;
      origin = no;
    }
  }
}

void TileGrid::drawInto(KrPainter* painter, const KrRect& page, const KrRect& screen,
                        int32_t angle) {
  KrDib* target = painter != nullptr ? painter->m_pTarget : nullptr;
  if (target == nullptr || target->bits() == nullptr) return;
  int32_t tw = 0, th = 0;
  target->size(&tw, &th);
  // Size of the target before the turn, the frame in which page and screen are given.
  const int32_t frameW = quarterTurn(angle) ? th : tw;
  const int32_t frameH = quarterTurn(angle) ? tw : th;
  const uint32_t background = ViewerGetTileBackground();
  auto fillVisible = [&]() {
    KrRect v;
    if (!intersection(page, screen, &v)) return;
    const KrRect t = ViewerTurnRect(v, angle, frameW, frameH);
    // The fill takes inclusive right and bottom edges, hence the -1; the colour's lowest byte is
    // passed as red.
    painter->fillTargetRectRGB(t.left, t.top, t.right - 1, t.bottom - 1, background & 0xFF,
                               (background >> 8) & 0xFF, (background >> 16) & 0xFF);
  };
  if (tileCount() == 0) {
    fillVisible();
    return;
  }
  KrRect v;
  if (!visibleArea(*this, page, screen, &v)) return;
  const KrRect range = tileRange(v);
  // A single missing image is enough to fill the whole visible part. That has to happen before the
  // drawing loop, or the fill would cover tiles already drawn.
  bool gaps = false;
  for (int32_t r = range.top; r <= range.bottom && !gaps; ++r) {
    for (int32_t c = range.left; c <= range.right; ++c) {
      const ViewTile* tile = tileAt(c, r);
      if (tile == nullptr || tile->bitmap == nullptr) {
        gaps = true;
        break;
      }
    }
  }
  if (gaps) fillVisible();
  for (int32_t r = range.top; r <= range.bottom; ++r) {
    for (int32_t c = range.left; c <= range.right; ++c) {
      ViewTile* tile = tileAt(c, r);
      if (tile != nullptr && tile->bitmap != nullptr)
        tile->draw(target, areaWidth, areaHeight, page, screen, angle);
    }
  }
}

int32_t ViewerGridTurnInto(const KrDocView* view, const KrDib* image, const KrRect& screen) {
  int32_t w = 0, h = 0;
  if (image != nullptr && image->dib() != nullptr) image->size(&w, &h);
  // For an 800 x 600 screen, an 800 x 600 image gives 0 and a 600 x 800 one the view's rotation. A
  // missing image counts as 0 x 0.
  if (w == screen.right - screen.left && h == screen.bottom - screen.top) return 0;
  return view != nullptr ? view->m_nRotation : 0;
}
