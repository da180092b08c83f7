// The text-object painter of record pages and sheet text boxes: places the
// characters of a text object's runs, draws them with their fonts, colours,
// search marks, highlight, underline and strike-through, embedded equations
// and an optional rotation about the object's centre, and can record each
// character's box for hit-testing. LayoutTextObjectBoxes records the boxes
// without drawing.
//
// Geometry of the objects is in twips; the scroll origin and everything
// drawn are device pixels at the view's zoom and resolutions.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/arrays/KrTypedArray.h"
#include "viewer/state/KrFontRecord.h"

class KrFontContext;
class KrObjectList;
class KrPainter;
class KrRunList;
class KrTextRun;
struct KrDocView;

// Placement of one character (pixels once placed).
struct ViewerCharRecord {
  int32_t x;
  int16_t advance;
  int16_t line;  // 0, or 2 when the alternate mode starts a new line
};
// Placement of one run.
struct ViewerRunRecord {
  int16_t lineStartRun;
  int16_t lineStartChar;
  int16_t charsSoFar;  // characters of the object before this run
  int32_t yOffset;
};
// A run's font metrics in pixels.
struct ViewerRunMetrics {
  int32_t size;
  int32_t height;
  int32_t ascent;
  int32_t descent;
};
// A range of marked characters of a run (first and last index, inclusive).
struct ViewerMarkRange {
  int32_t first;
  int32_t last;
};

// The font record's attributes as the painter uses them.
struct ViewerRunFont {
  const uint16_t* faceName;  // 32 units, zero-terminated when shorter
  int32_t size;              // twips
  uint8_t bold, italic;
  uint8_t underline, doubleUnderline, lineToEdge, doubleLineToEdge, strike;
  uint32_t colour;  // 0xBBGGRR
  bool hasColour;
  int32_t renderFlag;
  int32_t scale;      // percent
  int32_t highlight;  // -1 none
  int32_t shadow;     // -1 none
  uint8_t emboss, engrave;
  uint8_t verticalPosition;  // 0 normal, 1 superscript, 2 subscript
};
void ViewerDecodeFontRecord(const KrFontRecord& record, ViewerRunFont* out);

// Draws the object; with recordBoxes also stores every character box
// (pixels) and each run's box. Nothing is drawn when the placement records
// cannot be made.
void PaintTextObject(KrDocView* view, KrPainter* painter, KrRunList* object, const KrPoint& origin,
                     int32_t recordBoxes);
// Stores every character box (twips) without drawing.
void LayoutTextObjectBoxes(KrDocView* view, KrPainter* painter, KrRunList* object,
                           KrObjectList* list, const KrPoint& origin, int32_t unused);
// Fills the placement records (one per character, one per run); with
// paintHighlight also paints the highlight backgrounds. False when the
// object has no text.
bool PlaceTextRuns(KrDocView* view, KrPainter* painter, KrRunList* object, const KrPoint& origin,
                   ViewerCharRecord* chars, int32_t* maxDescent, ViewerRunRecord* runs,
                   int32_t paintHighlight);
// Selects the run's font (the record, or the 12-point default when null)
// into the painter and reports its metrics; *previous keeps the painter's
// font of before the first call.
void SetupRunFont(KrDocView* view, KrPainter* painter, KrRunList* object, const KrTextRun* run,
                  const KrFontRecord* font, KrFontContext* context, KrFontContext** previous,
                  ViewerRunMetrics* metrics, int32_t angle);
// The drawn text of run `runIndex` (its final U+00A0 dropped when it is the
// last run) and its hit and current-hit ranges.
void CollectRunMarks(KrRunList* object, int32_t runIndex, KrTypedArray<uint16_t>* visible,
                     KrTypedArray<ViewerMarkRange>* hits, KrTypedArray<ViewerMarkRange>* current);
// Fills one mark rectangle (pixels), rotated about centre when angle != 0.
void FillMarkRect(KrPainter* painter, int32_t left, int32_t right, int32_t top, int32_t bottom,
                  int32_t currentHit, const KrPoint& centre, int32_t angle);

// The colours the painter uses for marks, by document format.
struct ViewerMarkFill {
  uint32_t colour;
  uint8_t alpha;  // 127 or 255
};
ViewerMarkFill ViewerMarkFillFor(int32_t currentHit);
