// The viewer's steering of the sheet on view: zoom to a width, zoom around
// an anchor while the user pinches (and the pinch's preview image), the
// conversion of sheet positions into pixels, the scroll origin, flings and
// pointer actions. The workbook is shown page by page (SheetPage.h): the
// sheet's cells start on the page one margin in, below and right of the
// heading bands when the page shows them; the page view has no frozen
// headings, so the preview pins none.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

class KrDib;
struct KrDocView;

// Zoom to a width (event 64): a sheet position and the width to fit the
// screen, twips at 100 %.
struct SheetZoomRecord {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
};

// 1 when the view shows the record's width across the screen (capped at the
// largest zoom) with the record's position at its top-left; 0 without a
// workbook or for a width no wider than the row headings.
int32_t SheetZoomEvent(KrDocView* view, const SheetZoomRecord* record);
// Zooms to `zoom` (held within the engine's range) around the anchor point:
// phase 1 while a pinch runs (the frame's zoom mode is on and the page image
// stays as painted), any other phase when it ends (the anchor is forgotten).
// 1, or 0 without a workbook.
int32_t SheetSetZoom(KrDocView* view, int32_t zoom, int32_t phase, int32_t flag);
// The pinch's anchor (screen pixels; -1 for none).
void SheetSetZoomAnchor(KrDocView* view, int32_t x, int32_t y);
// Lays the view out again after a zoom change (its page extent and scroll).
void SheetRefreshAfterZoom(KrDocView* view, int32_t flag);
// A sheet position (twips from the sheet's first column, direction 0, or
// first row, direction 1) in pixels at the view's zoom; 0 without a sheet.
int32_t SheetLogToPanePixels(KrDocView* view, int32_t direction, int32_t position);
// The scroll origin, negated (pixels): 1, or 0 without a workbook.
int32_t SheetGetScrollOrigin(KrDocView* view, KrPoint* origin);
// The scroll origin and the screen's size in twips at the sheet window's
// zoom: 1, or 0 without a workbook on the engine's view.
int32_t SheetGetScreenPos(int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// Scrolls the view so that (x, y), pixels at 100 %, is at the screen's
// top-left (scaled by the view's zoom first): 1 when the view moved.
int32_t SheetScrollViewTo(KrDocView* view, int32_t x, int32_t y);
// The width (direction 0) or height (1) of the sheet's page area in pixels
// at the view's zoom, headings included; 0 without a sheet.
int32_t SheetGetPaneExtent(KrDocView* view, int32_t direction);

// Kinetic scrolling: a fling with a velocity (pixels a second), driven on by
// the engine's timer. The step answers 1 while it moves, 2 once stopped.
// Scrolls a workbook's screen by (dx, dy) pixels (the view moves that way
// across the screen; a right-to-left sheet's columns come from its right
// edge) within the sheet, and paints it: 1 when it moved.
int32_t SheetScrollScreen(KrDocView* view, int32_t dx, int32_t dy);
int32_t SheetFlingEvent(KrDocView* view, double vx, double vy);
int32_t SheetFlingStep(KrDocView* view);
void SheetFlingStop(KrDocView* view);
// Whether a fling of the view's workbook is running.
bool SheetFlingRunning(const KrDocView* view);

// Pointer actions 0-5 (press, move, release, double press and the two
// long-press forms) as the frame's pointer codes; 0 for other actions.
int32_t SheetPointerCode(int32_t action);
// The modifier word as the frame takes it (16 gives 9, 17 gives 17, any
// other 1).
int32_t SheetPointerModifier(int32_t modifier);
// Hands a pointer action to the frame (a running fling stops first): the
// frame's answer, 0 for an unknown action or without a workbook.
int32_t SheetPointerEvent(KrDocView* view, int32_t action, int32_t x, int32_t y, int32_t modifier,
                          int32_t value1, int32_t value2);

// The pane geometry a zoom preview keeps in place (pixels): the ends of the
// heading bands, the laid-out scroll of each list and the ends of their
// frozen parts.
struct SheetPreviewPanes {
  int32_t headerEndX = 0, headerEndY = 0;
  int32_t laidScrollX = 0, laidScrollY = 0;
  int32_t frozenEndX = 0, frozenEndY = 0;
};
// Draws the preview of a zoom by `scale` (new ÷ painted) of `source` into
// `target` about the anchor (-1: none): the heading bands stay, the cell
// area is scaled. False (nothing drawn) for empty images or scale <= 0.
bool SheetDrawZoomPreview(KrDib* target, const KrDib* source, float scale, const SheetPreviewPanes& panes,
                          int32_t anchorX, int32_t anchorY);
// The view's preview image during a pinch (its page image scaled by the
// pinch's zoom), or null outside a pinch or without a workbook.
KrDib* SheetZoomPreview(KrDocView* view);
