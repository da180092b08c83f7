// Viewer services the larger view operations and the engine API lean on:
// copying a view into a scratch view, tearing a view down, the system font
// list, slide notes, load progress, the background filling of the page
// cache, the page hyperlink list, text marking in record documents and a
// few one-line queries.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"

struct KrDocView;
class KrRunList;

// One slide's note text (the view's m_pSlideNotes entries).
struct ViewerSlideNote {
  int32_t nSlideId;
  KrString text;
};

// Member-wise copy; every image handle of the destination shares the
// source's image and is marked borrowed. Answers the destination.
KrDocView* ViewerCopyViewFrom(KrDocView* destination, const KrDocView* source);
// Byte copy of the record for off-screen work; with detach the copy has no
// page record or object list. Every owned handle of the copy is borrowed, so
// destroying the copy never frees what the source owns.
void ViewerCopyView(KrDocView* destination, const KrDocView* source, int32_t detach);
// Releases everything the view owns when its document closes; the record
// itself stays (the closer frees it).
void ViewerTeardownView(KrDocView* view);

// The system font names (engine-heap strings, UTF-16 zero-terminated) built
// at view start-up; count in *count. Null when there is none.
uint16_t* const* ViewerGetSystemFontList(KrDocView* view, int32_t* count);
// Makes the list when missing and fills it from the font engine when empty.
void ViewerBuildFontList(KrDocView* view);
void ViewerFreeFontList(KrDocView* view);

// Replaces the slide notes (copies them); false when memory runs out (the
// old notes kept).
bool ViewerSetSlideNotes(KrDocView* view, const ViewerSlideNote* notes, int32_t count);
// The note of the first entry with that slide identifier, else empty.
KrString* ViewerGetSlideNoteString(KrString* result, KrDocView* view, int32_t slideId);
void ViewerFreeSlideNotes(KrDocView* view);

// A frame's name in the view's frame-name list.
struct ViewerFrameName {
  int32_t nId;
  char* pName;  // engine heap, UTF-8, NUL-terminated
};
// The longest frame name kept (bytes) and the most names a view keeps.
constexpr int32_t kViewerFrameNameMax = 1024;
constexpr int32_t kViewerFrameNamesMax = 4096;
// Names frame `id` (replacing its old name); false for a null or too long
// name, a full list or when memory runs out (the list unchanged).
bool ViewerSetFrameName(KrDocView* view, int32_t id, const char* name);
// The name of frame `id`, or null.
const char* ViewerGetFrameName(const KrDocView* view, int32_t id);
void ViewerFreeFrameNames(KrDocView* view);

// The view's title (a copy); false when memory runs out (the old one kept).
bool ViewerSetTitle(KrDocView* view, const KrString& title);
// The title, empty when none was set.
KrString ViewerGetTitle(const KrDocView* view);
void ViewerFreeTitle(KrDocView* view);

// A hit region over a rectangle: kind 0 the rectangle itself, kind 1 the
// ellipse inscribed in it.
struct KrHitRegion {
  KrRect rect;
  int32_t kind = 0;
  int32_t id = 0;
  bool contains(int32_t x, int32_t y) const;
};
constexpr int32_t kViewerHitRegionsMax = 4096;
// Adds a region on top of the others; false for a full list or when memory
// runs out.
bool ViewerAddHitRegion(KrDocView* view, const KrHitRegion& region);
// The id of the topmost region containing the point, or -1.
int32_t ViewerHitRegionAt(const KrDocView* view, int32_t x, int32_t y);
int32_t ViewerHitRegionCount(const KrDocView* view);
// Empties the list and forgets it.
void ViewerClearHitRegions(KrDocView* view);

// The decoration continuation of the text-object painter.
void ViewerSetUnderlineEnd(KrDocView* view, int32_t decoration, int32_t x, int32_t y);
void ViewerSetStrikeEnd(KrDocView* view, int32_t decoration, int32_t x, int32_t y);

// Loader progress counters and states the progress query reads.
struct ViewerLoadProgressState {
  int32_t nTotal = 0;
  int32_t nDone = 0;
  int32_t nLastReported = -1;
  int32_t nLoadKind = 0;  // 0 other, 1 sheet, 2 word processor
  int32_t nLoadState = 0;
  int32_t nSheet = 0;  // the sheet being loaded and the sheet range
  int32_t nFirstSheet = 0;
  int32_t nLastSheet = 0;
  int32_t nLoadedPages = 0;
};
constexpr int32_t kViewerLoadOther = 0;
constexpr int32_t kViewerLoadSheet = 1;
constexpr int32_t kViewerLoadWord = 2;
// The two loading states of each kind.
constexpr int32_t kViewerLoadingA = 0x1001;
constexpr int32_t kViewerLoadingB = 0x1002;
// The process's progress record (the load driver writes it).
ViewerLoadProgressState* ViewerGetLoadProgressState();
// 1 when the percentage changed since the last report, else 0.
int32_t ViewerGetLoadProgress(int32_t* percentage, int32_t* page);

// The 0-based index when page `index` must still be rendered, else -1.
int32_t ViewerPageNeedsRender(KrDocView* view, int32_t index, int32_t* needsFull);
// One background page-cache step: 0 failure or nothing to do, 1 nothing
// left, 2 a page was rendered or more remain.
int32_t ViewerFillPageCache(KrDocView* view);

// One page hyperlink as posted to the host (call 59, code 29).
struct ViewerHyperlinkRecord {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  char* pText;  // UTF-8, zero-terminated, engine heap; null when it could not be made
  int32_t nValue;
};
constexpr int32_t kViewerLinkObjectKind = 109;
// Posts the hyperlinks (KrTextBoxRecord) of the current page to `callback`; 1.
int32_t ViewerPostHyperlinkList(KrDocView* view, KrEventProcessFn callback);
// The hyperlink tap at screen point (x, y) on a record page: the first link
// area (kind 109) that holds the point, left and top inclusive, becomes the
// view's last tapped link and its text the link target; 1 on a hit. A miss
// forgets the last link. The four further values are the host's and unused.
int32_t ViewerHyperlinkHitTest(KrDocView* view, int32_t x, int32_t y, int32_t a, int32_t b,
                               int32_t c, int32_t d);
// Drops the last tapped link and its target.
void ViewerForgetHyperlink(KrDocView* view);

// Record-document text extraction: appends the character (U+00A0 as
// U+000A) to `text`; with `mark` the character becomes the current hit in
// the object's marks and the engine's first mark is set when unset. The
// character's pixel position updates *minX and *maxY (-1: unset). Answers
// (object index << 16) | character index.
int32_t ViewerAppendRecordChar(KrDocView* view, KrTypedArray<uint16_t>* text, int32_t objectIndex,
                               int32_t reserved, uint16_t character, KrRunList* object,
                               int32_t charIndex, int32_t* minX, int32_t* maxY, int32_t mark);

// Text marking in record documents: operation 3 marks the text at the
// screen point (x, y); other operations mark the document's text with the
// argument and show the found text. 1 when something was marked, else 0.
// The union of the boxes (twips, page coordinates) of the characters the
// page list marks as the current hit, their text objects laid out on a copy
// of the view; false when none is marked.
class KrObjectList;
struct KrRect;
bool ViewerCurrentHitBounds(KrDocView* view, KrObjectList* list, KrRect* bounds);
int32_t ViewerMarkRecordText(KrDocView* view, int32_t operation, int32_t argument, int32_t x,
                             int32_t y);
// Marks again after a relayout while the text-mark mode is set.
void ViewerRefreshRecordMarks(KrDocView* view);

// 1 when value lies in a pair of a, 2 when in a pair of b, else 0 (pairs
// of inclusive int32 bounds; counts are pair counts).
int32_t ViewerValueInRanges(int32_t value, const int32_t* a, int32_t aPairs, const int32_t* b,
                            int32_t bPairs);
// The sheet print job (spreadsheets outside the alternate mode), or null.
void* ViewerSheetPrintJobStart(KrDocView* view, int32_t a, int32_t b);
void* ViewerGetSheetPrintJob(KrDocView* view);
// The engine's keep-zoom flag.
int8_t ViewerGetKeepZoomFlag();
