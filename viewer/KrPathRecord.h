// KrPathRecord: a polygon object of a record document's page and the clip
// command it carries. The record owns its counts and points.
#pragma once

#include <cstdint>

#include "common/KrPoint.h"
#include "common/KrTypedArray.h"
#include "kwp/KrDrawRecord.h"

class KrPathRecord : public KrDrawRecord {
 public:
  static constexpr uint8_t kPaint = 0;
  static constexpr uint8_t kClip = 1;
  static constexpr uint8_t kPush = 2;
  static constexpr uint8_t kPop = 3;

  int32_t typeId() const override { return 56; }

  uint16_t styleIndex = 0;  // into the document's path style table
  uint8_t command = kPaint;
  uint8_t transparency = 255;     // the painter's alpha while drawing
  KrTypedArray<uint16_t> counts;  // points of each sub-path
  KrTypedArray<KrPoint> points;   // twips, the sub-paths one after another
};
