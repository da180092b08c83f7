// Fields of the view record used by the sheet window over a page's cell
// grid (viewer/screen/records/ViewerGridWindow.h).
#pragma once

#include <cstdint>

// The window a view keeps over a grid page: which rows and columns are in
// view, how far into the first of them the screen starts, and what the
// last paint found. Pixels are at the view's zoom and resolutions.
struct ViewerGridWindow {
  // The largest grid a page may claim.
  static constexpr int32_t kMaxRows = 1048576;
  static constexpr int32_t kMaxColumns = 16384;
  // The tile of a page walked as a uniform grid (document units).
  static constexpr int32_t kTileSize = 255;

  enum Mode : uint8_t {
    kNone = 0,         // the page has no grid
    kSheetWindow = 1,  // the page's grid with its own row and column sizes
    kPageGrid = 2,     // the page walked as tiles of kTileSize
  };

  uint8_t mode = kNone;
  uint8_t print = 0;      // positions are worked out for a printed page
  uint8_t plainPage = 0;  // every present row or column counts the default size
  int32_t firstRow = 0;
  int32_t firstCol = 0;
  int32_t savedFirstRow = 0;
  int32_t savedFirstCol = 0;
  int32_t lastRow = 0;  // the last row and column the last paint reached
  int32_t lastCol = 0;
  int32_t offsetX = 0;  // pixel offsets of the window (printed pages)
  int32_t offsetY = 0;
  int32_t colSubOffset = 0;  // pixels into the first column and row
  int32_t rowSubOffset = 0;
  int32_t rowLimit = 0;  // the highest first row and column scrolling reaches
  int32_t colLimit = 0;
  int32_t rowCount = 0;
  int32_t colCount = 0;
  int32_t tileW = kTileSize;  // document units (page-grid mode)
  int32_t tileH = kTileSize;
  // The current cell (or its merged area) as the last paint saw it: left,
  // top, right and bottom pixels; -1 not yet known, -2 before the screen,
  // the screen's size + 2 beyond it.
  int32_t cellEdges[4] = {-1, -1, -1, -1};
  int32_t currentRow = 0;
  int32_t currentCol = 0;
};

struct KrDocViewGridFields {
  ViewerGridWindow m_gridWindow;
};
