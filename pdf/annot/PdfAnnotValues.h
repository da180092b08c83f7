// The small values annotations share: colours, borders, border effects,
// rectangle differences, callout lines, quadrilaterals, point lists, a
// widget's look and icon fit, 3D activation, and the codes of note icons,
// markup states and line endings. Each is read from its PDF value with the
// defaults a malformed value falls back to; owners free them.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfString;
struct PdfObject;

// Line endings (LE).
enum PdfLineEnding : int32_t {
  kPdfLineEndNone = 0,
  kPdfLineEndOpenArrow = 1,
  kPdfLineEndClosedArrow = 2,
  kPdfLineEndROpenArrow = 3,
  kPdfLineEndRClosedArrow = 4,
  kPdfLineEndButt = 5,
  kPdfLineEndDiamond = 6,
  kPdfLineEndCircle = 7,
  kPdfLineEndSquare = 8,
  kPdfLineEndSlash = 9,
};
// A name's code; other names 0.
PdfLineEnding PdfLineEndingFromName(const char* name);
// A code's name; other codes "None".
const char* PdfLineEndingName(int32_t code);

// Text note icons (Name of a Text annotation): Check 1 ... UpLeftArrow 16,
// other names and none 0.
enum PdfNoteIcon : int32_t {
  kPdfNoteIconUnknown = 0,
  kPdfNoteIconComment = 3,
  kPdfNoteIconNote = 10,
};
PdfNoteIcon PdfNoteIconFromName(const char* name);

// Markup states: 0 none or invalid, 1 Marked, 2 Unmarked, 3 Accepted, 4
// Rejected, 5 Cancelled, 6 Completed, 7 None.
using PdfMarkupState = int32_t;

class PdfColorSpec : public PdfHeapObject {
 public:
  PdfColorSpec() = default;
  PdfColorSpec(float r, float g, float b);
  ~PdfColorSpec();
  PdfColorSpec(const PdfColorSpec&) = delete;
  PdfColorSpec& operator=(const PdfColorSpec&) = delete;

  // From an array: at most four elements, each a number in [0, 1] (others
  // 0); five or more give a colour without components. Null without memory.
  static PdfColorSpec* fromArray(PdfObject* array);
  PdfColorSpec* copy() const;
  // Lighter (+1) or darker (-1); CMYK the other way round.
  void shade(int32_t direction);
  // 0xFFRRGGBB (grey and CMYK turned into RGB); 0 without components.
  uint32_t toArgb() const;

  int32_t count = 0;
  float* components = nullptr;  // owned
};

// Border styles.
enum : int32_t {
  kPdfBorderSolid = 0,
  kPdfBorderDashed = 1,
  kPdfBorderBeveled = 2,
  kPdfBorderInset = 3,
  kPdfBorderUnderline = 4,
};

class PdfBorderSpec : public PdfHeapObject {
 public:
  PdfBorderSpec() = default;
  virtual ~PdfBorderSpec();
  PdfBorderSpec(const PdfBorderSpec&) = delete;
  PdfBorderSpec& operator=(const PdfBorderSpec&) = delete;

  virtual int32_t kindWord() const { return 0; }
  float width() const { return m_width; }
  int32_t dashCount() const { return m_dashCount; }
  const float* dashes() const { return m_dashes; }
  int32_t style() const { return m_style; }

 protected:
  bool setDashes(const float* values, int32_t count);
  float m_width = 1.0f;
  int32_t m_dashCount = 0;
  float* m_dashes = nullptr;  // owned
  int32_t m_style = kPdfBorderSolid;
};

// From a Border array [hRadius vRadius width [dash]].
class PdfBorderArraySpec : public PdfBorderSpec {
 public:
  explicit PdfBorderArraySpec(PdfObject* array);
  float hRadius = 0, vRadius = 0;
};

// From a BS dictionary (W, S, D).
class PdfBorderStyleSpec : public PdfBorderSpec {
 public:
  explicit PdfBorderStyleSpec(PdfObject* dict);
};

struct PdfBorderEffectSpec : public PdfHeapObject {
  explicit PdfBorderEffectSpec(PdfObject* dict);
  int32_t cloudy = 0;
  float intensity = 0;
};

// Rectangle differences applied to `rect`: the inner rectangle into out;
// false when RD is not four numbers that fit.
bool PdfReadRectDiff(PdfObject* array, const float rect[4], float out[4]);

struct PdfCalloutSpec : public PdfHeapObject {
  // Null for arrays of three elements or fewer.
  static PdfCalloutSpec* fromArray(PdfObject* array);
  float points[6] = {0, 0, 0, 0, 0, 0};
  int32_t pointCount = 2;
};

class PdfQuadList : public PdfHeapObject {
 public:
  // QuadPoints: groups of eight numbers inside `rect` (edges included); a
  // length not a multiple of 8 or one element that fails empties the list.
  PdfQuadList(PdfObject* array, const float rect[4]);
  ~PdfQuadList();
  PdfQuadList(const PdfQuadList&) = delete;
  PdfQuadList& operator=(const PdfQuadList&) = delete;

  int32_t count() const { return m_count; }
  // Coordinate k (0..7: x1 y1 x2 y2 x3 y3 x4 y4) of quadrilateral i; 0 out of range.
  float at(int32_t i, int32_t k) const;
  // Most quadrilaterals one annotation may hold.
  static constexpr int32_t kMaxQuads = 1 << 14;

 private:
  float* m_quads = nullptr;  // owned, 8 a quadrilateral
  int32_t m_count = 0;
};

class PdfPointList : public PdfHeapObject {
 public:
  // Pairs of numbers; an odd length or one non-number empties the list.
  explicit PdfPointList(PdfObject* array);
  PdfPointList() = default;
  ~PdfPointList();
  PdfPointList(const PdfPointList&) = delete;
  PdfPointList& operator=(const PdfPointList&) = delete;

  int32_t count() const { return m_count; }
  float x(int32_t i) const { return i >= 0 && i < m_count ? m_xy[2 * i] : 0.0f; }
  float y(int32_t i) const { return i >= 0 && i < m_count ? m_xy[2 * i + 1] : 0.0f; }
  // Most points one list may hold (a hostile InkList is cut there).
  static constexpr int32_t kMaxPoints = 1 << 16;

 private:
  float* m_xy = nullptr;  // owned
  int32_t m_count = 0;
};

struct PdfIconFitSpec : public PdfHeapObject {
  explicit PdfIconFitSpec(PdfObject* dict);
  int32_t scaleWhen = 0;     // 0 A, 1 B, 2 S, 3 N
  int32_t proportional = 1;  // 0 for S A
  float left = 0.5f, bottom = 0.5f;
  int32_t fitBounds = 0;
};

class PdfWidgetLook : public PdfHeapObject {
 public:
  explicit PdfWidgetLook(PdfObject* dict);
  ~PdfWidgetLook();
  PdfWidgetLook(const PdfWidgetLook&) = delete;
  PdfWidgetLook& operator=(const PdfWidgetLook&) = delete;

  int32_t rotation = 0;
  PdfColorSpec* borderColor = nullptr;      // BC, owned
  PdfColorSpec* backgroundColor = nullptr;  // BG, owned
  PdfString* caption = nullptr;             // CA, owned
  PdfString* rolloverCaption = nullptr;     // RC, owned
  PdfString* downCaption = nullptr;         // AC, owned
  PdfIconFitSpec* iconFit = nullptr;        // owned
  int32_t textPosition = 0;
};

struct Pdf3DActivation : public PdfHeapObject {
  explicit Pdf3DActivation(PdfObject* dict);
  int32_t activation = 0, activationState = 0, deactivation = 0, deactivationState = 0;
  int32_t toolbar = 1, navigation = 0;
};
