// The page reflow: in the reflow view the viewer does not show a page as it
// was laid out; it stacks the page's records into one column as wide as the
// screen. Pictures and shapes are fitted to the screen width and given new
// places (their alternate rectangles), text lines are broken into the lines
// they need at that width (the places of those lines are kept on the line,
// KrRunList::pieces, for the painter), text boxes (the records between kind
// boxes 4 and 5) are laid out again with their alignment, indent and
// spacing, and the page takes the size the column needs. A workbook page is
// first flattened: its cell grids become one text line per row.
//
// Every length here is in document units at the viewer's zoom and
// resolution; screen lengths are converted with KrPixelToLog.
#pragma once

#include <cstdint>

#include "kwp/records/KrDrawRecords.h"

class KrCellGrid;
class KrDrawRecord;
class KrObjectList;
class KrRunList;
struct KrDocView;

// Whether the view shows pages reflowed: its flags have bit 1 set and bit 5
// clear, or its view mode word is 256.
bool KrIsReflowView(const KrDocView* view);
// Reflows the view's current page list (the two values have no effect).
void KrReflowPage(KrDocView* view, int32_t a, int32_t b);
// Reflows the current page when the view is in the reflow view and the page
// was not reflowed for the view's zoom and screen: 1 when it reflowed.
int32_t KrReflowIfNeeded(KrDocView* view);

// The working values of one stacking pass.
struct KrReflowState {
  int32_t margin = 0;
  int32_t y = 0;          // where the next stacked record begins
  int32_t pageRight = 0;  // the widest keep block closed so far, plus two margins
  int32_t blockRight = 0;
  bool keep = false;
  int32_t keepX = 0;
  int32_t keepY = 0;
  bool textBlock = false;
  int32_t textFirst = 0;
  int32_t textStartY = 0;
  int32_t bounds[4] = {-1, -1, -1, -1};  // left, top, right, bottom
  int32_t largestFont = 0;
  const KrTextBoxFormat* format = nullptr;  // borrowed from the opening kind box
};

// The stacking pass over the page list's records (through its order map).
void KrReflowRecords(KrDocView* view, KrObjectList* list, int32_t* pageRight, int32_t* y);
// One text line: its wrap count and the places of its lines; y moves on by
// the lines' height.
void KrReflowTextLine(KrDocView* view, KrObjectList* list, KrRunList* line, int32_t* right, int32_t* y,
                      int32_t offsetX, int32_t offsetY, bool keep);
// One basic shape: moved with its keep block, hidden outside one.
void KrReflowShape(KrDocView* view, KrObjectList* list, KrBasicShape* shape, int32_t* right, int32_t* y,
                   int32_t offsetX, int32_t offsetY, bool keep);
// One text box: the records first..last laid out again.
void KrReflowTextBox(KrDocView* view, KrObjectList* list, const KrTextBoxFormat* format, int32_t* x,
                     int32_t* y, int32_t keepX, int32_t keepY, bool keep, int32_t first, int32_t last,
                     const int32_t bounds[4], int32_t largestFont);
// Replaces a workbook page's records by the flattened sequence in `slots`
// (at least KrCountFlatSlots entries) from index `start`: the number of
// records it put there. Records taken into the slots leave the list.
int32_t KrFlattenSheetPage(KrDocView* view, KrObjectList* list, KrDrawRecord** slots, int32_t start);
int32_t KrCountFlatSlots(const KrObjectList* list);
// On a workbook page (file format 10) that holds a cell grid: the shape
// objects of kinds 211 and 75 sorted by top, then left, into the slots they
// held; the other records keep theirs.
void ViewerSortAnchoredShapes(KrObjectList* list);
// The spacing rule of a text box line: the line height for a unit height.
int32_t KrSpacedLineHeight(const KrTextBoxFormat* format, int32_t unitHeight);
// The text-box format a box is laid out with: the copy with the hanging
// indent applied.
KrTextBoxFormat KrTextBoxLayoutFormat(const KrTextBoxFormat* format);
