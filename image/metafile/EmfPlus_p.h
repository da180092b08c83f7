// The EMF+ records of an EMF+-only metafile, played through the EMF
// player's painter (EmfPlusPlayer.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class MfPlayback;
struct MfRecord;

// m11 m12 m21 m22 dx dy, row vectors (x' = x m11 + y m21 + dx).
struct EmfPlusMatrix {
  float m[6] = {1, 0, 0, 1, 0, 0};
};

struct EmfPlusObject {
  enum Kind : uint8_t { kNone = 0, kBrush, kPen, kPath };
  Kind kind = kNone;
  uint32_t color = 0;        // ARGB: a brush's, a pen's brush's
  float width = 1;           // a pen's, in world units
  std::vector<float> points;  // a path's x, y pairs
  std::vector<uint8_t> types;  // a path's point types
};

// What the EMF+ records of one playback have set.
struct EmfPlusState {
  static constexpr uint32_t kObjects = 64;
  bool seenHeader = false;
  bool dual = false;  // the GDI records draw the picture: EMF+ is skipped
  float dpiX = 96, dpiY = 96;
  uint32_t pageUnit = 2;
  float pageScale = 1;
  EmfPlusMatrix world;
  std::map<uint32_t, EmfPlusMatrix> saved;
  EmfPlusObject objects[kObjects];

  const EmfPlusObject* object(uint32_t id) const;
};

// One EMR_COMMENT: its EMF+ records, when it carries them.
void EmfPlusComment(MfPlayback& pb, EmfPlusState& state, const MfRecord& rec);
