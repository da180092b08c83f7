// The preset geometry tables generated from the DrawingML preset shape
// definitions (tools/shapes/gen_presets.py writes KrPresetTables.cpp), and the
// DrawingML name table of the importer.
//
// The generated tables work in an isotropic coordinate space: their builder
// switches both stretch limits on, so references 322 and 323 are the box's
// true width and height in units of which the shorter side has 21600, and the
// DrawingML formulas read their adjust values in their own unit (1/100000 of
// a length, 1/60000 degree).
#pragma once

#include <cstdint>

struct PresetGuideRecord {
  uint16_t word0;
  uint16_t p1;
  uint16_t p2;
  uint16_t p3;
};
static_assert(sizeof(PresetGuideRecord) == 8, "guide table entry");

// Encoded operands (upper 16 bits: 0x8000 guide coordinate, 0xC000 guide
// length, 0xA000 guide angle, 0x4000 constant length, 0x2000 constant angle,
// anything else a constant coordinate of the whole word).
struct PresetVertexRecord {
  uint32_t x;
  uint32_t y;
};
static_assert(sizeof(PresetVertexRecord) == 8, "vertex table entry");

struct PresetSegmentRecord {
  uint16_t command;
  uint16_t count;
  uint16_t zero;
};
static_assert(sizeof(PresetSegmentRecord) == 6, "segment table entry");

struct PresetTable {
  const char* name;
  const PresetGuideRecord* guides;
  uint16_t guideCount;
  const PresetVertexRecord* vertices;
  uint16_t vertexCount;
  const PresetSegmentRecord* segments;
  uint16_t segmentCount;
  const uint32_t* items;  // shade code per figure, from the first (null: none)
  uint16_t itemCount;
  uint16_t adjustCount;
  int32_t adjustDefaults[8];
};

// One name record of the importer's table: 32 bytes of zero-padded ASCII and
// the preset number (-1: no preset), sorted by a plain byte comparison.
struct PresetNameRecord {
  char name[32];
  uint32_t number;
};
static_assert(sizeof(PresetNameRecord) == 36, "name records are 36 bytes");

extern const PresetTable kPresetTables[];
extern const int32_t kPresetTableCount;
extern const PresetNameRecord kPresetNames[];
extern const int32_t kPresetNameCount;

// The table of a DrawingML preset name, or null.
const PresetTable* PresetTableByName(const char* name);

// Legacy adjust values of a preset: defaults with their clamps (deg: a 16.16
// angle) and the rule that turns each value into the DrawingML unit.
enum LegacyAdjustRule : uint8_t {
  kRuleNone = 0,
  kRuleL = 1,   // v x 100000 / 21600
  kRuleLH = 2,  // as L, of the height's share of the longer side
  kRuleLW = 3,
  kRuleLS = 4,
  kRuleL2 = 5,  // v x 100000 / 10800
  kRuleL2H = 6,
  kRuleL2S = 7,
  kRuleM10800 = 8,  // (10800 - v) as L
  kRuleM21600 = 9,  // (21600 - v) as L
  kRuleM21600H = 10,
  kRuleAngle = 11,  // 16.16 degrees to 1/60000 degree
  kRuleKeep = 12,
  kRuleOwn = 13,        // converted by the preset's own code
  kRuleDrawingML = 14,  // the preset reads every value as DrawingML
};

struct LegacyAdjustRow {
  int32_t number;
  int32_t count;
  int32_t defaults[8];
  int32_t lo[8];
  int32_t hi[8];
  uint8_t angle[8];
  uint8_t rule[8];
};

extern const LegacyAdjustRow kLegacyAdjust[];
extern const int32_t kLegacyAdjustCount;
