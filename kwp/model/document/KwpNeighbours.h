// KwpNeighbours: the calls that frame geometry, frame and page painting and
// the style sheet make into code outside the document model: the view and
// layout, the shape formats and drawing-shape contents, tables, ink,
// equations, slide placeholders and effects, memos, pictures and the
// engine's time slice.
//
// Every call goes through one object so that tests can stand in for it.
// The base class answers from the view, layout, shapes, memos and the engine
// where they hold the answer. The rest answer "none" (0, false) and draw
// nothing; the line beside each says why.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class KrDib;
class KrPainter;
class KrString;
class KwpFrame;
class KwpGrapAttr;
class KwpLine;
class KwpPage;
class KwpView;
class KwpViewport;
struct KwpTextPos;

class KwpNeighbours {
 public:
  KwpNeighbours() = default;
  virtual ~KwpNeighbours() = default;
  KwpNeighbours(const KwpNeighbours&) = delete;
  KwpNeighbours& operator=(const KwpNeighbours&) = delete;

  static KwpNeighbours& current();
  // Borrowed; null restores the default.
  static void install(KwpNeighbours* neighbours);

  // ---- view (KwpView) ----
  // Non-zero while the view's slide show runs.
  virtual uint8_t viewStateByte(KwpView* view);
  // No view field is a second state byte: ink drawn in pen editing shows.
  virtual uint8_t viewSecondStateByte(KwpView*) { return 0; }
  // The view's pointer state (15 while a page renders into an image).
  virtual int32_t viewPointerMode(KwpView* view);
  virtual int32_t viewPreviousPointerMode(KwpView* view);
  virtual int32_t viewMode(KwpView*);
  // The view keeps no header-footer editing state: 0, none is edited.
  virtual int32_t viewHeaderFooterState(KwpView*) { return 0; }
  // The view keeps no current object kind for the page painter: 0, none.
  virtual int32_t viewObjectKind(KwpView*) { return 0; }
  // The host draws the selection handles: the page painter draws none.
  virtual bool viewShowsHandles(KwpView*) { return false; }
  // Property `index` of the view's property word (the document's viewport).
  virtual uint32_t viewProperty(KwpView* view, int32_t index);
  // The two repaint-request bytes that cache-keeping modes set.
  virtual void viewSetRepaintBytes(KwpView* view);
  // No view mode besides the pointer states keeps frame caches.
  virtual bool viewKeepsCacheState(KwpView*) { return false; }
  // The view has no zoom factor of its own: 0, icons and markers keep
  // their own size.
  virtual float viewZoomFactor(KwpView*) { return 0.0f; }
  virtual int32_t viewZoom(KwpView* view);
  // A zoom change without invalidating page images (temporary zooms).
  virtual void viewSetZoom(KwpView* view, int32_t zoom);
  // The view sets no largest bitmap size: 0, caches are not limited by it.
  virtual int32_t viewLargestBitmap(KwpView*) { return 0; }
  virtual int32_t viewFirstVisibleDocY(KwpView* view);
  // The show's build step (-1: nothing built yet).
  virtual int32_t viewAnimationStep(KwpView* view);
  // First and last visible page numbers; last below first when none.
  virtual void viewVisibleRange(KwpView*, int32_t* first, int32_t* last);
  // The page's screen origin; false when the view does not place the page.
  virtual bool viewPageOrigin(KwpView* view, int32_t pageNumber, KrPoint* out);
  // Resolution and zoom of the view; the offsets stay the caller's.
  virtual void viewFillViewport(KwpView* view, KwpViewport* viewport);
  virtual void viewDocToScreenRect(KwpView* view, const KwpPage* page, KrRect* rect);
  // The screen rectangle slide n takes (also while it is not loaded yet);
  // false without a presentation's slide size.
  virtual bool viewSlideRect(KwpView* view, int32_t pageNumber, KrRect* out);
  // Whether the view marks slide n as its current one: marking switched on,
  // slides shown one under another, more than one of them on the screen,
  // and not in view mode 17.
  virtual bool viewMarksCurrentSlide(KwpView* view, int32_t pageNumber);
  // The host draws the selection handles (viewShowsHandles).
  virtual void viewDrawHandles(KwpView*, KrPainter*, const KrRect& /*page*/,
                               const KrRect& /*effects*/, const KrRect& /*handles*/,
                               int32_t /*angle*/) {}
  // The view's layer device: save, open a rotated layer, move the origin to
  // its centre; and the reverse. The view has no layer device: turned
  // frames are drawn through their bitmaps, so these do nothing.
  virtual void viewOpenLayer(KwpView*, KrPainter*, const KrRect& /*deviceRect*/,
                             int32_t /*angle*/) {}
  virtual void viewCloseLayer(KwpView*, KrPainter*) {}
  virtual void viewResetTransform(KwpView*) {}
  virtual void viewRestoreTransform(KwpView*) {}

  // ---- layout ----
  // The text frame painter, laying out pending lines first.
  virtual void layoutDrawTextLines(KwpView* view, KrPainter* painter, KwpFrame* frame,
                                   const KrRect* clip);
  // The height of the frame's laid-out text (layout's measure).
  virtual int32_t layoutTextExtent(KwpFrame* frame);
  // The layout has no single-line test of its own: a turned one-line frame
  // is drawn through its bitmap as any other.
  virtual bool layoutIsSingleLine(KwpFrame*) { return false; }
  // The frame's text laid out again from its first line; nothing while a
  // pass runs or before its text was first laid out (KwpNeighboursLayout.cpp).
  virtual void layoutText(KwpFrame* frame);
  virtual void layoutRelayoutLinkedFrames(KwpFrame* frame);
  // A laid-out line's height (its two extents), the spacing its paragraph
  // puts after and before it, and the document x of its character `index`
  // (0 for an unplaced line or a position it does not record).
  virtual int32_t layoutLineHeight(KwpLine* line);
  virtual int32_t layoutSpaceAfter(KwpLine* line);
  virtual int32_t layoutSpaceBefore(KwpLine* line);
  virtual int32_t layoutCharPosition(KwpLine* line, int32_t index);
  // How far the frame's vertical alignment moved its first line below the
  // top of the text area; 0 without a laid-out first line.
  virtual int32_t layoutFirstLineShift(KwpFrame* frame);

  // ---- shape formats, keyed by the frame that holds them ----
  virtual bool hasShapeFormat(const KwpFrame* frame);
  // These answer from the frame's shape format (its content for drawing
  // frames); a frame without one answers as the defaults did.
  virtual int32_t shapeAngle(const KwpFrame* frame);
  virtual void setShapeAngle(KwpFrame* frame, int32_t angle);
  virtual bool shapeFlipH(const KwpFrame* frame);
  virtual bool shapeFlipV(const KwpFrame* frame);
  virtual void toggleShapeFlip(KwpFrame* frame, bool horizontal);
  // The outline width in twips, 0 for an invisible outline.
  virtual int32_t shapeOutlineWidth(const KwpFrame* frame);
  // The preset number of a drawable shape, -1 for any other format.
  virtual int32_t shapePresetKind(const KwpFrame* frame);
  // The shape's outline is drawn (a visible line).
  virtual bool shapeOutlineDrawn(const KwpFrame* frame);
  // A shape whose rotation is switched off keeps its stored rectangle.
  virtual bool shapeRotationLocked(const KwpFrame* frame);
  // The frame turns the drawing of every shape format itself.
  virtual bool shapeDrawsOwnRotation(const KwpFrame*) { return false; }
  // A text-effect preset with its text-path record.
  virtual bool shapeHasTextEffect(const KwpFrame* frame);
  // The text effect's edit mode switched on or off; 1 when the shape
  // handled the change itself (its drawing stays valid). Shape formats have
  // no edit mode: 0, the frame's cache goes.
  virtual int32_t shapeTextEdit(KwpFrame*, bool /*editing*/) { return 0; }
  // Whether the format's text is warped, and its warp display switched
  // (the previous setting answered). Shape formats draw no warped text, so
  // none is warped and its display stays on.
  virtual bool shapeTextWarped(const KwpFrame*) { return false; }
  virtual bool setShapeWarpDisplay(KwpFrame*, bool /*shown*/) { return true; }
  // The line and connector presets (20, 32 to 40).
  virtual bool shapeIsLineOrConnector(const KwpFrame* frame);
  // Presets 19, 20, 32 to 52, 85 to 88 and 178 to 181.
  virtual bool shapeCanHaveArrows(const KwpFrame* frame);
  // Picture frames take their size from their importer, not from a named
  // picture.
  virtual bool shapeNamesPicture(const KwpFrame*) { return false; }
  // Bounds of the outline path for the rectangle; false when there is none.
  // Shape formats measure no outline path of their own: the rectangle.
  virtual bool shapeBounds(const KwpFrame*, const KrRect& /*rect*/, KrRect* /*out*/) {
    return false;
  }
  // Effect extents as fractions of the size (left, top, right, bottom).
  // False without a shape or without DrawingML effects.
  virtual bool shapeEffectExtents(const KwpFrame* frame, float* fractions4);
  // Shape formats compute no text-area insets: the frame's own insets hold.
  virtual bool shapeTextInsets(const KwpFrame*, const KrRect& /*rect*/, int32_t* /*insets4*/) {
    return false;
  }
  // The frame's shape through the shape painter, at the paint viewport's
  // resolution and zoom; nothing for a frame without a drawable shape.
  virtual void shapeDraw(KwpFrame* frame, KwpView* view, KrPainter* painter,
                         const KrRect& deviceRect, bool plain);
  // The shape's own drawing paints its shadow (shapeDraw).
  virtual void shapeDrawShadow(KwpFrame*, KwpView*, KrPainter*, const KrRect& /*deviceRect*/) {}
  // The line, fill, arrowhead, shadow and picture fields of the record from
  // the frame's shape (its content for drawing frames); nothing without one.
  virtual void shapeFillGrapAttr(const KwpFrame* frame, KwpGrapAttr* attr);
  // Shape formats keep no option word to hand on to a new group.
  virtual void shapeTakeOptionWord(KwpFrame* /*to*/, const KwpFrame* /*from*/) {}
  // Shape formats keep neither decoded picture parts nor a cached drawing
  // apart from the frame's cache: nothing to release.
  virtual void shapeReleasePicture(KwpFrame*, int32_t, int32_t) {}
  virtual void shapeFreeCachedDrawing(KwpFrame*) {}
  // The picture's pixel size from the picture cache; false when missing.
  // No frame names a picture (shapeNamesPicture): none is asked for.
  virtual bool picturePixelSize(const KwpFrame*, int32_t* /*w*/, int32_t* /*h*/) { return false; }

  // ---- drawing-shape contents (types 4, 6 to 10) ----
  // The frame's drawing shape (KrDrawShape) answers; a frame without one
  // answers false, draws nothing and counts as closed.
  virtual bool contentHitTest(const KwpFrame* frame, int32_t x, int32_t y, int32_t tolerance);
  // The rectangle grown by the line and its line ends.
  virtual bool contentBounds(const KwpFrame* frame, KrRect* out);
  virtual void contentDraw(KwpFrame* frame, KwpView* view, KrPainter* painter,
                           const KrPoint& origin);
  // Toggles the shape's own flip.
  virtual bool contentToggleFlip(KwpFrame* frame, bool horizontal);
  // Only an open polygon is not closed.
  virtual bool contentIsClosed(const KwpFrame* frame);

  // ---- tables, ink, equations, placeholders, effects, anchors ----
  // The table's own drawing.
  virtual void tableDraw(KwpFrame* frame, KwpView* view, KrPainter* painter, const KrRect* clip);
  // The frame's stored stroke at its rectangle through the paint viewport;
  // showFlag 0 lets a highlighter composite as highlight.
  virtual void inkDraw(KwpFrame* frame, KwpView* view, KrPainter* painter, const KrRect* clip,
                       int32_t showFlag);
  // Draws the frame's equation at its rectangle through the paint viewport.
  virtual void equationDraw(KwpFrame* frame, KwpView* view, KrPainter* painter,
                            const KrPoint& origin);
  // Slide placeholders: whether the frame shows its prompt or its content
  // icons now, both painted, and the placeholder outline (KwpFrame).
  virtual bool placeholderShowsPrompt(const KwpFrame* frame);
  virtual void placeholderDraw(KwpFrame* frame, KwpView* view, KrPainter* painter);
  virtual void placeholderDrawOutline(KwpFrame* frame, KwpView* view, KrPainter* painter,
                                      const KrRect& rect);
  // The frame painted with the slide show's colour effects at the view's
  // build step (KwpFrame::drawWithEffects).
  virtual void drawWithEffects(KwpFrame* frame, KwpView* view, KrPainter* painter,
                               const KrRect* clip);
  // Whether the frame shows once the slide's click groups up to `step` played.
  virtual bool animationShows(KwpPage* page, const KwpFrame* frame, int32_t step);
  // A group keeps its members' anchors: the offsets are taken again
  // (computeAnchorOffsets) where they stand.
  virtual void reanchor(KwpFrame*, int32_t /*mode*/) {}
  // The text position at a point of the page (twips): the body text line
  // under (or last above) the point and the cell before which x falls.
  virtual bool viewTextPositionAt(KwpView* view, KwpPage* page, int32_t x, int32_t y,
                                  int32_t flags, KwpTextPos* out);

  // ---- memos, pictures, text, engine ----
  // The position values of a page's memo marker (a KwpMemo).
  virtual bool memoMarkerPosition(void* memo, KrPoint* out);
  // Decoded embedded images (memo marker 0, anchor marker 1, unavailable
  // icon 2, the content placeholder pictures 3 to 6); borrowed, null when
  // none. The engine has the markers and the placeholder pictures of its
  // environment (KwpEnvState::markerPicture, placeholderPicture) and no
  // unavailable icon.
  virtual KrDib* embeddedImage(int32_t which);
  // Text centred in a rectangle with a character size in twentieths of a
  // point, in a colour (0x00BBGGRR); draws through the painter's text
  // operation.
  virtual void drawCentredText(KrPainter* painter, const KrRect& rect, const KrString& text,
                               int32_t size, uint32_t colour = 0);
  // Turns an image by the angle in place (the image code's rotation);
  // false when it cannot.
  virtual bool rotateImage(KrDib* image, int32_t angle);
  // The engine has no direct-drawing mode: a group member's text goes
  // through the member's image.
  virtual bool directDrawing() { return false; }
  // The environment's show-empty-header-and-footer byte; no host request
  // sets it: empty headers and footers are not drawn.
  virtual uint8_t envShowEmptyHeaderFooter() { return 0; }
  // Column and group separator lines of the page properties (layout's part
  // of the record): style, width in pixels and colour (-1 none).
  struct Separator {
    uint32_t style = 0;
    int32_t width = 0;
    uint32_t colour = 0xFFFFFFFFu;
    bool on = false;
  };
  // The layout keeps no separator lines of its own: the page properties'
  // separator between columns is drawn instead.
  virtual bool pageSeparators(const KwpPage*, Separator* /*groups*/, Separator* /*columns*/) {
    return false;
  }
  // The environment's output-mode byte (1 while painting for output).
  virtual uint8_t envOutputMode();
  // The engine context's 16-bit mode word (KrEngineContext::m_nModeFlags).
  virtual uint16_t engineModeWord();
  // Time-sliced painting: unwinds when the engine's slice is spent.
  virtual void checkTimeSlice();
};
