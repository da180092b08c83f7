// TileGrid: one page held at one zoom as a grid of 16-bit image tiles.
//
// The grid lets a page render piece by piece under the engine thread's time
// slices, give memory back one tile at a time when the heap runs short, show
// the old pixels scaled while a new zoom renders (relayout), and turn tiles
// in place when the screen rotates. Tiles are stored row by row: the tile of
// column c and row r is item c + r * columns. The grid owns its tiles.
//
// Rectangles are half-open device-pixel rectangles (right and bottom
// exclusive). The area rectangle is the page at the grid's zoom, the visible
// rectangle what the screen shows of it, both in the same (screen)
// coordinates; tile rects are in area coordinates.
//
// Out of memory is expected: images that cannot be made leave their tiles
// without one; nothing is reported to the host from here.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "viewer/screen/cache/TileGridBase.h"

class KrDib;
class KrPainter;
class ViewTile;
struct KrDocView;

class TileGrid : public TileGridBase {
 public:
  TileGrid(int32_t zoom, int32_t tileW, int32_t tileH, const KrRect& area, const KrRect& visible);
  // A one-tile grid around an existing page image (taken over), valid as given.
  TileGrid(KrDib* pageImage, int32_t zoom, bool isValid);
  // Takes over the other grid's tiles and fields; the other keeps its fields
  // but loses its tiles.
  TileGrid(TileGrid& other);
  TileGrid() = default;
  ~TileGrid() override;

  // Tile access; null outside the grid.
  ViewTile* tileAt(int32_t index) const;
  ViewTile* tileAt(int32_t column, int32_t row) const;
  int32_t tileCount() const { return static_cast<int32_t>(size()); }

  // clearAll, then the other's fields and tiles; the other is emptied.
  void takeFrom(TileGrid& other);
  // A new grid with the same fields and no tiles (null when short of memory).
  TileGrid* cloneEmpty() const;
  // Deletes every tile and zeroes zoom, area, tile size, columns and rows
  // (sheetTiles stays).
  virtual void clearAll();
  virtual void reset() { clearAll(); }

  // Builds the tiles for the area; edges are aligned so that the visible
  // rectangle starts on tile boundaries. No tiles for a zero tile size or an
  // empty area; false when the tiles could not all be made or would exceed
  // 1,048,576 (the grid then holds none).
  bool layout(int32_t zoom, int32_t tileW, int32_t tileH, const KrRect& area,
              const KrRect& visible);
  // As layout, keeping what can be kept: nothing changes when zoom, area,
  // tile size and tile kind are as requested; otherwise the old images are
  // scaled into the new tiles as a preview. `pageRecord` is the sheet record
  // for sheet tiles (unused for page tiles).
  bool relayout(KrDocView* view, const void* pageRecord, int32_t zoom, int32_t angle, int32_t tileW,
                int32_t tileH, const KrRect& area, const KrRect& visible, bool sheet);
  // Scales the images of `old` into this grid within `clip` (area
  // coordinates of this grid), the tiles turned to `angle`. Stops at the
  // first tile that cannot get an image.
  void rescaleFrom(TileGrid& old, const KrRect& clip, int32_t angle);

  // (first column, first row, last column, last row) of the tiles meeting
  // the rectangle (area coordinates); (0, 0, 0, 0) when none does.
  KrRect tileRange(const KrRect& r) const;
  // Resets every tile with an image whose rect does not meet the rectangle.
  void releaseTilesOutside(const KrRect& r);
  // The page rectangle and screen rectangle in screen coordinates: tiles
  // outside the visible part lose their images (nothing when the page is
  // off screen).
  void releaseTilesOutsideScreen(const KrRect& page, const KrRect& screen);
  // As above but finished tiles keep their images; with the page off screen
  // every tile is reset.
  void releaseUnfinishedOutsideScreen(const KrRect& page, const KrRect& screen);
  // Byte size of the tiles' images (only valid tiles when the flag is set).
  int64_t bitmapBytes(bool onlyValid) const;
  // Fills the anchors of sheet tiles from the sheet record.
  void setSheetAnchors(KrDocView* view, const void* pageRecord);
  // Draws the grid into the painter's target: the page rectangle and screen
  // rectangle in screen coordinates, turned by the angle; parts without an
  // image are filled with the engine's tile background colour.
  void drawInto(KrPainter* painter, const KrRect& page, const KrRect& screen, int32_t angle);

  int32_t zoom = 0;  // 1/100 percent; 0 when cleared
  int32_t areaWidth = 0;
  int32_t areaHeight = 0;
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  bool sheetTiles = false;

 private:
  void copyFields(const TileGrid& other);
};

// The turn a grid's tiles take on their way into `image`. A screen image
// laid out for the turned screen (the rotated screen's size, where the page
// is placed and its edge drawn) takes the page upright (0); only an image
// still in the unturned shape gets the tiles turned by the view's rotation.
int32_t ViewerGridTurnInto(const KrDocView* view, const KrDib* image, const KrRect& screen);
