// The small records the diagram layout works with: constraints and rules
// as the layout part states them, the values they resolve to per group,
// layout shapes, size drivers, extents, rectangles, line ends and text
// settings. Lengths are twips unless a comment says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Constraint and rule types (the codes of DgmConstraintTypeCode).
enum DgmType : uint8_t {
  kDgmNone = 0,
  kDgmAlignOff = 1,
  kDgmB = 2,
  kDgmBegMarg = 3,
  kDgmBegPad = 4,
  kDgmBendDist = 5,
  kDgmBMarg = 6,
  kDgmBOff = 7,
  kDgmConnDist = 8,
  kDgmCtrX = 9,
  kDgmCtrXOff = 10,
  kDgmCtrY = 11,
  kDgmCtrYOff = 12,
  kDgmDiam = 13,
  kDgmEndMarg = 14,
  kDgmEndPad = 15,
  kDgmH = 16,
  kDgmHArH = 17,
  kDgmHOff = 18,
  kDgmL = 19,
  kDgmLMarg = 20,
  kDgmLOff = 21,
  kDgmPrimFontSz = 22,
  kDgmPyraAcctRatio = 23,
  kDgmR = 24,
  kDgmRMarg = 25,
  kDgmROff = 26,
  kDgmSecFontSz = 27,
  kDgmSecSibSp = 28,
  kDgmSibSp = 29,
  kDgmSp = 30,
  kDgmStemThick = 31,
  kDgmT = 32,
  kDgmTMarg = 33,
  kDgmTOff = 34,
  kDgmUserA = 35,
  kDgmUserC = 37,
  kDgmUserH = 42,
  kDgmW = 61,
  kDgmWArH = 62,
  kDgmWOff = 63,
};

// Algorithm types (DgmAlgorithmTypeCode).
enum DgmAlgType : int32_t {
  kDgmAlgNone = 0,
  kDgmAlgComposite = 1,
  kDgmAlgConn = 2,
  kDgmAlgCycle = 3,
  kDgmAlgHierChild = 4,
  kDgmAlgHierRoot = 5,
  kDgmAlgLin = 6,
  kDgmAlgPyra = 7,
  kDgmAlgSnake = 8,
  kDgmAlgSp = 9,
  kDgmAlgTx = 10,
};

// Operators of constraints (op) and conditions.
enum DgmOp : uint8_t { kDgmEqu = 0, kDgmGt = 1, kDgmGte = 2, kDgmLt = 3, kDgmLte = 4, kDgmNeq = 5, kDgmNoOp = 255 };

constexpr uint16_t kDgmNameAbsent = 65534;
constexpr uint16_t kDgmNameUnknown = 65535;

struct DgmConstraint {
  uint32_t flags = 0;  // 1 the value was INF; 2 a factor >= 1000 moved into the value
  double factor = 1.0;
  uint8_t forWhat = 2;  // 0 ch, 1 des, 2 self
  uint16_t forName = kDgmNameAbsent;
  uint8_t pointType = 255;
  uint8_t refFor = 0;
  uint16_t refForName = kDgmNameUnknown;
  uint8_t refPointType = 0;
  uint8_t refType = 0;
  uint8_t type = 0;
  double value = 0;
  uint8_t op = kDgmNoOp;
};

struct DgmRule {
  double factor = 0;
  uint8_t forWhat = 0;  // 0 ch, 1 des
  uint16_t forName = kDgmNameAbsent;
  double maximum = 0;
  uint8_t pointType = 255;
  uint8_t type = 0;
  double value = 0;
  bool unbounded = false;  // the value was INF: the dimension grows with what the box holds
};

// One resolved value of a group.
struct DgmValue {
  enum Kind : uint8_t { kRelative = 2, kFactor = 4, kExplicit = 5, kInfinite = 6 };
  uint8_t type = 0;
  uint8_t kind = kRelative;
  uint16_t key = 0;  // referenced presName id << 8 | referenced type
  double value = 0;

  int32_t refName() const { return key >> 8; }
  uint8_t refType() const { return static_cast<uint8_t>(key & 0xFF); }
};

struct DgmLayoutShape {
  std::string blip;
  uint8_t blipPlaceholder = 0, hideGeometry = 0, lockText = 0;
  double rotation = 0;  // degrees
  int32_t kind = -1;    // preset code; -1 before type is read
  std::string preset;   // the preset's name (empty for an unknown one)
  int32_t zOrderOffset = 0;
  std::vector<int32_t> adjustments;
};

struct DgmSizeDriver {
  uint8_t type = 0, refType = 0, type3 = 0;
  int16_t source = -1;  // presName id
  int32_t value = 0;    // twips (or a font size); 0 not yet known
};

struct DgmExtent {
  uint8_t type = kDgmW;
  int32_t extent = 0;
};

// Lengths and positions of the layout stay within +-kDgmMaxLength twips
// (about 70 metres), so that sums of a few of them never overflow.
constexpr int32_t kDgmMaxLength = 100000000;
inline int32_t DgmTwips(double v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<int32_t>(v < -kDgmMaxLength ? -kDgmMaxLength : v > kDgmMaxLength ? kDgmMaxLength : v);
}
inline int32_t DgmAdd(int64_t a, int64_t b) { return DgmTwips(static_cast<double>(a + b)); }

struct DgmRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// A box by its edges.
struct DgmBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The triangle of a box, cut by its two diagonals, that holds a point:
// 0 left, 1 right, 2 top, 3 bottom.
int32_t DgmBoxRegion(const DgmBox& box, double x, double y);
// The y of the line through p and q at x = t (byX), or its x at y = t.
double DgmLineAt(double t, double px, double py, double qx, double qy, bool byX);

struct DgmLineEnd {
  int32_t kind = 0, width = 0, length = 0;
};

struct DgmTextSettings {
  int32_t fontSize = 0;  // points
  int32_t insets[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

struct DgmPresGroup;

// The parameters of a connector group.
struct DgmConnParams {
  int32_t beginPoints = 0, endPoints = 0;
  int16_t kind = 0;
  uint8_t beginStyle = 2, endStyle = 0;  // 0 arr, 1 auto, 2 noArr
  uint8_t routing = 3;                   // 0 bend, 1 curve, 2 longCurve, 3 stra
  uint8_t dimension = 2;                 // 1 1D, 2 2D
  uint16_t flags = 0;                    // 1 ends resolved
  int16_t sourceOffset = 0, destinationOffset = 0;
  DgmPresGroup* source = nullptr;        // borrowed
  DgmPresGroup* destination = nullptr;
  bool namesSource = false, namesDestination = false;
};

struct DgmConnEntry {
  DgmConnParams* params = nullptr;  // the group's, or `own`
  std::unique_ptr<DgmConnParams> own;
  int32_t sourceInstance = -1, destinationInstance = -1;
  int16_t kind = 0;
};
