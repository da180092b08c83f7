// The layers a page is drawn in on the screen image, and the helpers the
// painters share for them: the background around a page smaller than the
// screen, the page's drop edge and outline, the object visibility test, the
// registry of per-page object lists, the current find hit and the marks, the
// pre-render rectangle, and the object drawers that run under the view's
// clip region.
//
// Rectangles of this file are the engine's inclusive KrRect unless a comment
// says otherwise. Every helper draws nothing without a view, an image or a
// painter target.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrDib;
class KrDrawRecord;
class KrObjectList;
class KrPainter;
struct KrDocView;
class KrRecordView;

// The host's page-frame properties with their defaults applied (a colour
// whose top four bits are not all zero counts as unset).
struct ViewerPageFrameStyle {
  int32_t edgeWidth = 4;             // byPageEdgeWidth, pixels
  int32_t edgePosition = 0;          // byPageEdgePosition, 0 to 3
  bool outline = true;               // bPageOutline
  uint32_t bgColor = 0xDCDCDC;       // dwBgColor
  uint32_t edgeColor = 0x787878;     // dwEdgeColor
  uint32_t outlineColor = 0xBEBEBE;  // dwOutlineColor
};

// Applies the defaults to raw property values.
ViewerPageFrameStyle ViewerMakePageFrameStyle(int32_t edgeWidth, int32_t edgePosition,
                                              int32_t outline, uint32_t bgColor, uint32_t edgeColor,
                                              uint32_t outlineColor);

// Paints, in `color`, the parts of a w x h screen image that lie outside the
// page centred by the view's negative scroll origin.
void ViewerFillMargins(KrDocView* view, KrDib* image, int32_t w, int32_t h, uint32_t color);
void ViewerFillMarginsWith(KrDocView* view, KrDib* image, int32_t w, int32_t h, uint32_t color,
                           const ViewerPageFrameStyle& style);
// The page's drop edge and outline for a pw x ph page at (px, py) on a
// W x H screen.
void ViewerDrawPageEdge(KrPainter* painter, int32_t W, int32_t H, int32_t pw, int32_t ph,
                        int32_t px, int32_t py);
// The two above with the given properties instead of the host's.
void ViewerDrawPageEdgeWith(KrPainter* painter, int32_t W, int32_t H, int32_t pw, int32_t ph,
                            int32_t px, int32_t py, const ViewerPageFrameStyle& style);
// 1 when the object's bounding rectangle (document units, written to `out`
// when given) may meet the clip rectangle; `passed` is used for kinds
// without a rectangle of their own.
int32_t ViewerIsObjectVisible(KrDocView* view, int32_t kind, const KrDrawRecord* object,
                              KrRect* out, const KrRect& clip, const KrRect* passed = nullptr);

// The registered object list with that identifier (borrowed), or null.
KrObjectList* ViewerFindObjectList(KrDocView* view, int32_t identifier);
// Registers the list (borrowed) unless one with its identifier exists or
// 256 are registered; 1 when registered. The table comes from the engine
// heap and is freed by ViewerFreeObjectLists.
int32_t ViewerAddObjectList(KrDocView* view, KrObjectList* list);
void ViewerFreeObjectLists(KrDocView* view);

void ViewerSetUpdateRect(KrDocView* view, const KrRect& rect);
// The two current paint rectangles in document units.
void ViewerGetPaintRects(KrDocView* view, KrRect* first, KrRect* second);

// The current find hit's mark on its page, and its hook for plain views.
void ViewerDrawFindHit(KrDocView* view, KrDib* image);
void ViewerDrawFindHitHook(KrDocView* view, KrDib* image);
// The marks of the view's mark list, as lines.
void ViewerDrawMarkLines(KrDocView* view, KrDib* image);

int32_t ViewerIsPlainPageView(KrDocView* view);
// 1 for the document format codes (KrGetFileFormat) that carry an ink layer.
int32_t ViewerHasInkLayer(int32_t documentFormat);

// One shape or text object with the view's painter and scroll origin under
// the clip region.
void ViewerPaintShape(KrDocView* view, const KrDrawRecord* object, const KrRecordView* styles,
                      const KrRect* rect, int32_t flags);
void ViewerPaintText(KrDocView* view, const KrDrawRecord* object, const KrRect* rect,
                     int32_t flags);
// The overlay hooks have no effect; these only set and restore the clip region.
void ViewerPaintObject(KrDocView* view, const KrDrawRecord* object);
void ViewerPaintOverlayObjects(KrDocView* view);
void ViewerPaintObjectList(KrDocView* view, const KrObjectList* list);

// Turns the screen image by the view's rotation and hands it to the
// painter's target slot; a failed turn leaves it unrotated. 1 when turned.
int32_t ViewerRotateScreenImage(KrDocView* view, KrDib* image);
// The rectangle (screen pixels, half-open) the renderers prepare ahead of
// scrolling: it contains the screen and stays within the page where it can.
KrRect ViewerGetPrerenderRect(KrDocView* view, int32_t rotation);
// The time-slice test of the painting (ViewerPaint.cpp): unwinds to the
// innermost recovery frame when the engine's running slice is used up.
void ViewerCheckTimeSlice();
// Passes a touch event to the sheet painter; 1.
int32_t ViewerSheetTouch(KrDocView* view, void* event);
