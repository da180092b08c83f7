// TileGridBase: a KrVector of tile pointers that never disposes of its
// items itself; the derived TileGrid deletes its tiles.
#pragma once

#include "common/arrays/KrVector.h"
#include "kwp/records/KrViewerHeapNew.h"

class TileGridBase : public KrVector {
 public:
  KR_VIEWER_HEAP_NEW

  TileGridBase() = default;
  ~TileGridBase() override;
  void deleteItem(void* item) override;
};
