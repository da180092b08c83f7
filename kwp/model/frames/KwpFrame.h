// KwpFrame: a positioned box on a page. Its type byte says what it is and
// alone decides which content object it owns (see createContent):
//   1, 25 group (KwpFrameList of members)   2 body column   3 text box
//   4, 6-10 drawing shapes                  15 table        16 cell text
//   18 notes  19 header  20 footer  23 slide notes          (KwpLinkedText)
//   22 HTML control  24 chart (KwpChartFrame)  26 picture  27 ink
//   28 embedded object  29 equation
// A frame is linked into exactly one KwpFrameList through its own
// owner/next/prev fields; the list deletes it.
//
// Ownership: a frame owns its content, shape format, render cache,
// attachment, connector records and heap blocks, and frees them on
// destruction. A copy made with clone() refers to the source's content and
// shape format but only BORROWS them (contentBorrowed / formatBorrowed): it
// never frees them. It owns them once it is given its own (setContent,
// setShapeFormat, duplicate, takeContent). So a clone and its original never
// free the same object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "kwp/base/KwpBlockArray.h"
#include "kwp/model/frames/KwpConnectorList.h"
#include "kwp/base/KwpMemberArray.h"
#include "kwp/base/KwpObject.h"

class KrDib;
class KrPainter;
class KrShapeFormat;
class KwpCell;
class KwpDoc;
struct KwpTextPos;
class KwpObjRing;
class KwpFrame;
class KwpFrameList;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpTable;
class KwpView;

// Frame types (the type byte).
enum KwpFrameType : uint8_t {
  kKwpFrameGroup = 1,
  kKwpFrameBody = 2,
  kKwpFrameTextBox = 3,
  kKwpFrameLine = 4,
  kKwpFrameRect = 6,
  kKwpFrameEllipse = 7,
  kKwpFramePoly = 8,
  kKwpFrameArc = 9,
  kKwpFrameAngleArc = 10,
  kKwpFrameTable = 15,
  kKwpFrameCell = 16,
  kKwpFrameNotes = 18,
  kKwpFrameHeader = 19,
  kKwpFrameFooter = 20,
  kKwpFrameHtmlControl = 22,
  kKwpFrameSlideNotes = 23,
  kKwpFrameChart = 24,
  kKwpFrameGroup2 = 25,
  kKwpFramePicture = 26,
  kKwpFrameInk = 27,
  kKwpFrameEmbedded = 28,
  kKwpFrameEquation = 29,
};

// An element of a frame's connector list: a connector glued to the frame.
struct KwpConnection {
  KwpFrame* connector;  // borrowed
  int32_t connectorId;
  int32_t end;  // 0 start, 1 end
  int32_t site;
};

// Where a connector end is glued.
struct KwpConnectorEnd {
  KwpFrame* frame;  // borrowed
  int32_t frameId;
  int32_t site;
  int32_t endWord;
};

// What the feedback drawing shows of a connector while the shapes it is
// glued to are dragged: the glued shapes' rectangles (empty when that end
// is free) and the two end points, all in screen pixels.
struct KwpDragOutline {
  int32_t kind = 0;
  KrRect startRect;
  KrRect endRect;
  KrPoint start{0, 0};
  KrPoint end{0, 0};
  int32_t extra[4] = {0, 0, 0, 0};
};

// Work values of the view's crop and resize gestures.
struct KwpCropState {
  uint8_t flag;
  KrRect rectA;
  KrRect rectB;
  KrPoint pointA;
  KrPoint pointB;
};

class KwpFrame : public KwpObject {
 public:
  KwpFrame();
  ~KwpFrame() override;
  KwpFrame(const KwpFrame&) = delete;
  KwpFrame& operator=(const KwpFrame&) = delete;

  // Virtual slots after the destructors.
  virtual void draw(void* view, KrPainter* painter, const KrRect* clip);
  // Copies this frame into target (a new frame when null) and returns it.
  // The copy borrows content and shape format and is linked in no ring.
  virtual KwpFrame* clone(KwpFrame* target);
  virtual void releaseCache(int32_t a, int32_t b);
  virtual void releasePicture();
  virtual KwpFrame* asFrame() { return this; }

  // Construction and copying.
  void init();
  void copyFrom(const KwpFrame& source);
  // A deep copy: own content for shape and chart frames, own shape format.
  KwpFrame* duplicate();
  // The content that the type calls for, or null; the caller stores it.
  void* createContent(uint8_t type);
  // Moves other's content (or its lines) into this frame.
  void takeContent(KwpFrame* other);

  // Content ownership.
  void* content() const { return m_pContent; }
  // Stores an owned content made for the frame's current type, deleting the
  // previous one when owned. Contents attached to types 22 and 28 derive
  // from KwpObject.
  void setContent(void* content);
  bool contentBorrowed() const { return m_bContentBorrowed != 0; }
  // Drops the content without deleting it (it now belongs to the caller).
  void* releaseContent();
  KrShapeFormat* shapeFormat() const { return m_pShapeFormat; }
  void setShapeFormat(KrShapeFormat* format);
  bool formatBorrowed() const { return m_bFormatBorrowed != 0; }

  // Typed views of the content (null when the type does not match).
  KwpLinkedText* linkedText() const;
  KwpFrameList* memberList() const;
  KwpTable* table() const;

  // Frame-local and page coordinates: local is relative to the frame
  // rectangle's top-left corner.
  void rectToLocal(KrRect& r) const {
    r.left -= m_rect.left;
    r.right -= m_rect.left;
    r.top -= m_rect.top;
    r.bottom -= m_rect.top;
  }
  void rectToPage(KrRect& r) const {
    r.left += m_rect.left;
    r.right += m_rect.left;
    r.top += m_rect.top;
    r.bottom += m_rect.top;
  }
  void pointToLocal(int32_t& x, int32_t& y) const {
    x -= m_rect.left;
    y -= m_rect.top;
  }
  void pointToLocal(KrPoint& p) const { pointToLocal(p.x, p.y); }
  void pointToPage(KrPoint& p) const {
    p.x += m_rect.left;
    p.y += m_rect.top;
  }

  // Identity.
  void setId(int32_t id, int32_t mode);
  void setDirection2(uint8_t value) { m_nDirection2 = value; }

  // Page and document.
  void setPage(KwpPage* page, int32_t mode);
  KwpPage* getPage();
  KwpPage* storedPage() const { return m_pPage; }
  int32_t ensureStamp();
  KwpDoc* getDoc() const;
  KwpPage* attachAnchoredFrames(KwpPage* page);

  // Queries.
  KrShapeFormat* getShapeFormat();
  bool isBlank() const;
  bool isMovable() const;
  bool isRotatable() const;
  bool acceptsPicture() const;
  int32_t getTableId() const;
  int32_t getHyperlink() const;
  int32_t getZIndex() const;
  bool isInlineInMainText() const;
  bool isInlineWithin(const KwpFrame* frame) const;
  bool isCellOfInlineTable() const;
  // Answers 0 for every frame.
  int32_t queryReserved(int32_t) const { return 0; }
  // The vertical alignment of the frame's text: 0 top, 1 centre, 2 bottom.
  int32_t verticalAlignment() const { return (m_nFlags0 >> 2) & 0x03; }
  // The reader's no-wrap switch (flag byte 4, bit 7).
  bool hasNoWrapBit() const { return (m_nFlags4 & kNoWrapBit) != 0; }
  // Whether the frame's text breaks into lines at its width: always without
  // the no-wrap switch; with it, not when the frame also fits its shape to
  // its text (flag byte 1, bit 5) nor when flag byte 6 bit 7 says so.
  bool wrapsText() const;
  static constexpr uint8_t kNoWrapBit = 0x80;        // in m_nFlags4
  static constexpr uint8_t kFitsShapeToText = 0x20;  // in m_nFlags1
  void renumberCellMarks(KwpDoc* doc, int32_t kind, int32_t* counter);

  bool isGroup() const { return m_nType == kKwpFrameGroup || m_nType == kKwpFrameGroup2; }
  bool isTextBearing() const;
  bool isInline() const { return (m_nFlags1 & 0x03) != 0; }

  // ---- geometry (KwpFrameGeometry.cpp) ----
  // Rotation and flips live in the shape format; a frame without one has
  // rotation 0 and no flips. Coordinates are twips.
  void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom, bool syncShape);
  void setRectSynced(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setRect(left, top, right, bottom, true);
  }
  // Moves the frame and everything that belongs to it (group members,
  // frames anchored in its lines, table cells) by the same distance.
  int32_t moveTo(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void fitIntoArea(const KrRect& area, bool byWidth);
  void fitToPage(KwpDoc* doc);
  void getOuterOrigin(KrPoint* out) const;
  float getAspect() const;
  int32_t getWidth(bool withMargins, bool withBorder, bool withExtents);
  int32_t getHeight(bool withMargins, bool withBorder, bool withExtents);
  int32_t getGroupBorder() const;
  int32_t getPictureBorder() const;
  void setExtents(const KrRect& rect) { m_extents = rect; }
  void getShapeBounds(KrRect* out, const KrRect& rect) const;
  // Reach of the painted shape beyond the rectangle on each side (>= 0).
  void getExtents(KrRect* out, int32_t rotated);
  void getEffectBounds(KrRect* out) const;
  // mode 0 the rectangle; 2 and 4 with shape and member bounds; mode bit 0
  // adds the outer margins and 2000 on every side.
  void getBounds(KrRect* out, int32_t mode, bool withText);
  void getScreenBounds(KwpView* view, KrRect* out);
  // The stored angle, unreduced (degrees).
  int32_t getRotation() const;
  void setRotation(int32_t angle);
  void applyImportedRotation();
  bool isFlippedH() const;
  bool isFlippedV() const;
  bool toggleFlipH();
  bool toggleFlipV();
  bool setFlipH(bool on);
  bool setFlipV(bool on);
  void syncTextInsets(bool force, bool relayout);
  // Inner margins of the text area (left, top, right, bottom).
  void getTextArea(KrRect* out) const;
  bool textOverflows();
  // The offsets from the anchor for where the frame stands now (a frame
  // placed below its paragraph's first line has that offset taken when the
  // paragraph is next laid out, where its top is known).
  void computeAnchorOffsets();
  bool hitTest(int32_t x, int32_t y, int32_t tolerance, bool openEnded);
  // -1 none or the central part, 2-9 sides and corners, 10 rotation handle.
  int32_t hitTestHandle(int32_t x, int32_t y, int32_t handleRadius, int32_t rotationGap);
  // Type 4, or a type 3 whose preset is a line or a connector.
  bool isLine() const;
  // 1 for a type 3 whose shape is of the kinds 33 to 40 (the straight,
  // elbow and curved connectors); 0 otherwise. The argument is the shape
  // kind query's, which a shape of this engine answers alike for every one.
  int32_t isShapeKind33to40(int32_t argument) const;
  // Applies quick style n (1 to 72; any other number is taken as 49) of
  // the shape gallery (KwpFrameStyles.cpp): a line frame takes only the
  // line colour of the style's column; any other frame loses its fill,
  // outline, shadow, glow and reflection settings and takes the style's.
  // Nothing for n = 0 or a frame without a shape format; 1 when applied.
  int32_t applyShapeStyle(int32_t n);

  // Styles and kinds the host's editing screens show (KwpFrameStyles.cpp).
  // Transparency in percent (0 opaque, 100 clear) over the fill's alpha; a
  // percent above 100 counts as 0. Both do nothing (answer 0) without a
  // shape format.
  void setTransparency(int32_t percent);
  int32_t getTransparency();
  // Type 8, or a freeform (presets 100 and 206) of at least two points.
  bool hasPolyPath();
  // A drawn path rather than a text shape: type 8, or a shape of preset
  // 100 or 206 whose path list holds more than 7 entries.
  bool isNonTextShape();
  // The frame's shape path stays open (a polyline, or an outline without a
  // closing segment); false without a shape format.
  bool hasOpenPath();
  // The host's shape code: 13 for a polyline path, the connector codes
  // 101-109 by preset and arrowheads, the text-box codes by preset; 0
  // otherwise.
  int32_t getShapeCode();
  // The line gallery's style (1 to 24) the outline matches, 0 when none,
  // -1 outside a document.
  int32_t getLineStyleIndex();
  // The shape gallery (styles 1 to 72; a number outside counts as 49):
  // applying resets the fill, outline, shadow, glow and reflection and sets
  // the style's; a line frame takes only the column's line colour. Nothing
  // happens for 0 or without a shape format. The index is the style the
  // frame matches, 0 when none.
  int32_t getShapeStyleIndex();
  // The picture value (0 to 255; above 255 counts as 0), kept as the
  // picture's two-level threshold; in two-level mode it reads 255 below
  // 128 and 50 otherwise. Nothing (0) without a shape format.
  void setPictureValue(int32_t value);
  int32_t getPictureValue();
  // ORs into *flags: 1 the format comes from an Open XML file, 2 from a
  // DOCX file, 4 a shadow, 8 a glow, 16 a drawn path, 32 a text path.
  void getFormatFlags(int32_t* flags);
  // The selected-object record of this frame (KwpFrameStyles.h): into
  // *record, keeping its option word. 0 without a record.
  int32_t fillObjectInfo(struct KrSelectedObjectInfo* record);
  // The same into the document's view: its selected-object record, or
  // with intoList the next entry of its object list (at most 100). 0
  // outside a document or with the list full.
  int32_t fillObjectInfo(bool intoList);

  // View marks (viewState bits 3 to 7, flags5 bit 0). Each setter stores
  // its bit and marks the frame's page for repainting (quiet: the page is
  // left alone). Bits 4 to 8 change only in view kinds 1 and 3, and a cell
  // frame passes them on to its table's frame (always marking that page).
  void setViewBit3(bool on, bool quiet);
  void setViewBit4(bool on, bool quiet);
  void setViewBit5(bool on);
  // Bit 6; switching it on also sets flags5 bit 4, switching it off keeps it.
  void setHighlight(bool on);
  // The caret enters (true) or leaves (false) the frame's text: a text
  // effect takes its edit mode, and warped text shows unwarped while it is
  // edited; the cached drawing goes when the look changes. Only for frames
  // with a shape format (KwpFrameViewState.cpp).
  void setTextEditing(bool editing);
  void setViewBit7(bool on);
  void setViewBit8(bool on);
  // The page's content-changed mark, the document's repaint, the page's
  // stale bit with its cached images dropped; nothing without a page.
  void markPageForRepaint();
  // A presentation text box marked (viewState bit 2 set, bit 1 clear): flags3
  // bit 4 cleared, flags1 bit 4 set, 1; otherwise 0.
  int32_t markPresentationText(const KwpDoc* doc);
  // While a frame is pressed: its outline and fill colours are saved and
  // drawn halfway to white; restoreColours puts the saved ones back. Only
  // with a shape format; saving happens once until the colours come back.
  void lightenColours();
  void restoreColours();
  // A group passes the mode on to its members (recursively, to a bounded
  // depth); other frames store it.
  void setInkMode(uint8_t mode);

  // Text frames (2, 3, 16, 18, 19, 20, 23): appends the text line after
  // line; text cells and field-text cells by code, a paragraph end as CR LF,
  // any other cell as a space.
  void getText(KrString* out) const;
  // Paragraphs that hold text (an end or a line break after another
  // character), with the frames anchored in the text counted too; a table
  // sums its cells; other frames 0.
  int32_t countParagraphs() const;
  int32_t countParagraphsForViewer() const { return countParagraphs(); }
  // Header or footer frames with at most one line: out = 1 or 2 when the
  // line equals the document's first or second preset text, 3 to 5 for a
  // page-number field alone in a paragraph aligned 0, 2 or 1, else 0.
  // Answers 1 for presets 3 to 5.
  int32_t getHeaderFooterPreset(int32_t* out) const;

  // Connection sites: picture, table and chart frames have the four side
  // midpoints of rect (top, right, bottom, left), mirrored by the flips and
  // turned by the rotation about its centre; answers the number of sites
  // written (room for 4), 0 for frames whose shape defines none.
  int32_t getConnectionSites(KrPoint* out, const KrRect& rect) const;
  int32_t getOwnConnectionSites(KrPoint* out) const { return getConnectionSites(out, m_rect); }
  // For line frames the glued frames' rectangles and sites (1), else 0.
  int32_t getGlueInfo(KrPoint* outStart, KrPoint* outEnd, KrRect* outStartRect,
                      KrRect* outEndRect, bool* outStartGlued, bool* outEndGlued);
  void collectConnectors(KwpObjRing* ring) const;
  // Glues an end of this connector to a site of target while the view's
  // pointer mode is 7; 1 when glued.
  int32_t glue(KwpFrame* target, int32_t site, bool isStart);
  void unglueStart();
  void unglueEnd();
  void unglueAll();
  // Whether the end is still glued: its site is within 300 of the end
  // point; a stale glue is removed.
  bool isStartGlued();
  bool isEndGlued();
  void setCropState(const KwpCropState& record);

  // Anchors: the frame's anchor cell (kind 3, code = its id) in its anchor
  // line. releaseAnchor removes the cell (and its position), lowers the
  // indexes of frames anchored later in the line and forgets the anchor;
  // moveAnchor puts the cell at (line, index) and raises the later ones.
  // 1 when the frame ends anchored there.
  void releaseAnchor();
  int32_t moveAnchor(KwpLine* line, int32_t index);
  // Re-anchoring (KwpFrameReanchor.cpp). The text position under the
  // frame's top-left corner on its page, as the view finds it.
  bool locateInText(KwpTextPos* outPosition, int32_t flags) const;
  // No text under the corner, or another line there (for floating frames:
  // another paragraph start) than the anchor line.
  bool isAnchorStale() const;
  // Anchored in the body text, or nowhere: a frame a move or turn may
  // anchor again at the paragraph under it (one anchored in a header,
  // footer, note or cell keeps its anchor).
  bool anchorsInBody() const;
  // A floating frame anchors at the start of line (or of the paragraph
  // under its corner); an inline frame right after the position under its
  // corner. 1 when anchored.
  int32_t reanchor(KwpLine* line);
  // A text box takes the width (a vertical one the height) of its first
  // paragraph's widest line; 1 when a side moved. With widenOnly a fit that
  // would narrow the box leaves it as it is.
  int32_t fitWidthToText(bool widenOnly = false);
  // A low table rectangle (under 200) grows by the rectangle of the first
  // floating object anchored in its first cell's text; 1 when grown.
  int32_t extendByCellFloat(KwpDoc* doc, KrRect* rect) const;

  // ---- drawing (KwpFrameDraw.cpp) ----
  // One frame of a page paint pass, rotated through the view's layer
  // device; 0 when nothing was painted.
  int32_t drawOnLayer(KwpView* view, KrPainter* painter, const KrPoint* offset);
  bool isVisibleIn(KwpView* view, const KrRect* clip);
  int32_t drawUnavailable(KrPainter* painter, KwpDoc* doc, const KrRect& deviceRect);
  void drawShape(KwpView* view, KrPainter* painter, const KrRect* clip, const KrRect& rect,
                 bool plain);
  void drawGuide(KrPainter* painter, const KrRect& rect);
  void drawTextLines(KwpView* view, KrPainter* painter, const KrRect* clip);
  // A new image (the caller deletes it) with the frame's lines, or null.
  KrDib* renderTextImage(KwpView* view, const KrRect* clip, int32_t width, int32_t height);
  void drawTextCached(KwpView* view, KrPainter* painter, const KrRect* clip, bool asPlaceholder);
  bool needsRender(KwpView* view, KrPainter* painter, const KrRect* clip);
  bool renderToCache(KwpView* view, KrPainter* painter, const KrRect* clip, KrDib* image);
  bool renderPlaceholderToCache(KwpView* view, KrPainter* painter, const KrRect* clip,
                                KrDib* image);
  bool drawRotatedInto(KwpView* view, KrPainter* painter, const KrRect& deviceRect, KrDib* image);
  void blitCache(KwpView* view, KrPainter* painter, const KrRect* clip, KrDib* image);
  int32_t renderToImage(KwpView* view, KrDib* image);
  int32_t renderToRotatedImage(KwpView* view, KrDib* image);
  bool needsBitmap();
  bool keepsCache(KwpView* view);
  // The rectangle in device pixels under the current paint viewport.
  void getDeviceRect(KrRect* out) const;

  // ---- slide placeholders (KwpSlidePlaceholder.cpp) ----
  // A placeholder frame (placeholderKind 2 to 6, 11 to 14) shows a prompt
  // while it is empty; flags5 bit 3 is its prompt bit.
  bool isPlaceholderEmpty() const;
  // The prompt is shown: the placeholder's text is one line holding only its
  // paragraph end, nobody edits it (with checkEditing) and it is not locked.
  bool showsPrompt(const KwpDoc* doc, bool checkEditing) const;
  bool hasUserText() const;
  bool showsContentIcons(const KwpDoc* doc) const;
  // The prompt painted over the empty first line; 1 when it was (or when
  // the view renders an image, where prompts stay off).
  int32_t insertPrompt(KwpView* view, KrPainter* painter, const KwpDoc* doc, const KrRect* clip);
  // The light dashed outline of a slide placeholder in the editing view.
  void drawPlaceholderOutline(KwpView* view, KrPainter* painter, const KrRect* clip,
                              const KrRect& rect, bool keepAngle);
  // The content icons of an empty content placeholder (pictures 3 to 6 of
  // KwpNeighbours::embeddedImage); 1 when they were handled.
  int32_t drawPlaceholderIcons(KwpView* view, KrPainter* painter, const KwpDoc* doc,
                               const KrRect* clip, bool useRenderScale);
  int32_t drawPlaceholderIconsIfShown(KwpView* view, KrPainter* painter, const KwpDoc* doc,
                                      const KrRect* clip, bool useRenderScale);
  // The prompt text of a placeholder kind (the host's string for its
  // resource id, else the built-in English one); false for kinds without.
  static bool placeholderPrompt(int32_t kind, KrString* out);

  // ---- slide-show colour effects (KwpSlideEffects.cpp) ----
  // One character record's text colour while an effect changes it.
  struct TextColour {
    int32_t index;     // the character-property handle
    uint32_t colour;   // the record's text colour before the effect
    int32_t rgb[3];    // the colour being worked on, unclamped
  };
  // Paints the frame in the slide show with the colour effects of its
  // page's click groups up to the view's build step (plus extraSteps) on
  // its fill, outline and text; with forStep, effects of the step itself
  // apply only for codes 64 to 72. Everything is put back afterwards.
  void drawWithEffects(KwpView* view, KrPainter* painter, const KrRect* clip, int32_t extraSteps,
                       bool forStep);
  // One effect on the first (fill) and second (outline) colour triples and
  // on the text colours; components are not clamped.
  static void applyColourEffect(int32_t code, int32_t* first, int32_t* second,
                                TextColour* text, int32_t textCount, uint32_t effectColour);
  // The distinct character records of the frame's text in order of first
  // use; false for frames whose text does not paint.
  bool collectTextColours(const KwpDoc* doc, TextColour* out, int32_t capacity,
                          int32_t* count) const;
  // Marks the frame as painted with an effect and gives its fill the colour
  // as a solid fill; answers the old fill colour and type.
  uint32_t setEffectFill(uint32_t colour, int32_t* outOldType);

  // Text of the frame (types 2, 3, 16, 18, 19, 20).
  static KwpLine* firstLine(const KwpFrame* frame);
  static KwpLine* lastLine(const KwpFrame* frame);
  // The next and previous frame of a text flow (types 2, 16, 18).
  static KwpFrame* nextInFlow(const KwpFrame* frame);
  static KwpFrame* prevInFlow(const KwpFrame* frame);

  // ---- fields, in stored order ----
  KwpObject* m_pAttachment;  // owned
  uint8_t m_nDrawMarker;
  KrString m_name;
  uint8_t m_nAnchorLock;
  uint8_t m_nRenderByte;
  uint8_t m_nVisible;
  KwpFrameList* m_pOwner;  // the list that links the frame
  KwpFrame* m_pNext;
  KwpFrame* m_pPrev;
  void* m_pOwnedBlock;  // owned, KrFree
  int32_t m_nCreationPage;
  int32_t m_nId;
  int32_t m_nPieceLink;
  int32_t m_nWordA;  // body frame and note area: the other one's id (KwpNotes::noteLink)
  uint8_t m_nType;
  uint8_t m_nSubKind;
  uint8_t m_nVertical;
  uint8_t m_nDirection2;
  uint8_t m_nHAnchor;
  uint8_t m_nVAnchor;
  uint8_t m_nTextLike;
  uint8_t m_nFlags0;  // bit 1 behind text; bits 2, 3 text alignment; bits 4, 5 floating
  uint8_t m_nFlags1;  // bits 0-1 inline; 4 presentation text; 5 fits its shape to its text;
                      // 6 relayout done; 7 picture
  uint8_t m_nFlags2;  // bit 3 hidden
  uint8_t m_nFlags3;  // bit 0 hyperlink; 4 text may grow; 5 DOCX; 6 follows its paragraph; 7 relayout mark
  uint8_t m_nFlags4;  // bits 0-3 position marks; bit 5 no guide; bit 7 no wrap
  uint8_t m_nViewState;
  uint8_t m_nFlags5;
  uint8_t m_nFlags6;
  int32_t m_nPlaceholderKind;
  // The frame stands in front of a video on its slide: a touch on it in the
  // show stands for the video beneath.
  uint8_t m_nVideoCover;

 private:
  void* m_pContent;  // owned unless m_bContentBorrowed; class chosen by m_nType

 public:
  KwpPage* m_pPage;  // borrowed

 private:
  KrShapeFormat* m_pShapeFormat;  // owned unless m_bFormatBorrowed

 public:
  int32_t m_nAnchorOffsetX;
  int32_t m_nAnchorOffsetY;
  // With flag 3 bit 6: the top below its paragraph's first line.
  int32_t m_nParagraphOffsetY = 0;
  // Set when the frame was moved or anchored again: the next layout of its
  // paragraph takes that offset from where the frame stands.
  bool m_bParagraphOffsetFromRect = false;
  // An object placed across against the column its paragraph stands in
  // (0: not; 1 at m_nColumnOffsetX from the column's left, 2 at its left,
  // 3 centred in it, 4 at its right): the layout places it in that column.
  uint8_t m_nColumnAlign = 0;
  int32_t m_nColumnOffsetX = 0;
  KrRect m_rect;
  int32_t m_outerMargins[4];
  // The outline text goes round when it wraps tightly: points in 21600ths
  // of the frame's width and height, shared by copies; none wraps round
  // the rectangle.
  std::shared_ptr<const std::vector<KrPoint>> m_wrapOutline;
  int32_t m_textInsets[4];
  KwpCell* m_pCell;        // borrowed
  KwpLine* m_pAnchorLine;  // borrowed
  uint16_t m_nAnchorIndex;
  int32_t m_nOrderKey;
  int32_t m_nWordB;
  int32_t m_nRelHeight;
  KwpBlockArray m_memberBlocks;  // pointers to owned blocks, KrFree
  int32_t m_nWrapWord;
  KrString m_altText;
  float m_fRenderScale;
  uint8_t m_threeBytes[3];
  void* m_pScratch;  // owned, KrFree
  uint8_t m_nByteB;
  int32_t m_nStamp;
  int32_t m_fourWords[4];
  KrRect m_rect2;
  KrDib* m_pRenderCache;      // owned
  int32_t m_savedColours[6];  // savedLineColour, savedFillColour and four more
  KwpConnectorEnd m_connectorStart;
  KwpConnectorEnd m_connectorEnd;
  // The shape the start (or end) is glued to while it still exists, else
  // null.
  KwpFrame* gluedShape(bool start) const;
  // The drag outline and its flag (set together; the drag's end clears
  // the flag), and the mark of a frame being dragged (a group's members
  // with it).
  KwpDragOutline m_dragOutline;
  uint8_t m_bHasDragOutline = 0;
  uint8_t m_bDragging = 0;
  void setDragOutline(const KwpDragOutline& outline);
  void setDragging(bool on);
  KwpConnectorList m_connectors;  // owned KwpConnection records (KrMalloc)
  KwpCropState m_cropState;
  uint8_t m_layoutFlags[3];  // inkMode, memberDraw, a saved byte
  int32_t m_nWordC;
  int32_t m_limits[2];
  int32_t m_twoWords[2];
  double m_scales[2];
  uint8_t m_nGroupMarker;
  int32_t m_nLastHandle;
  KwpMemberArray m_memberArray;
  int32_t m_unitsA[3];
  int32_t m_unitsB[3];
  KrPoint m_origin;
  KrPoint m_point;
  KrRect m_extents;
  uint8_t m_nAutoSize;  // text boxes: 0 none, 1 the box fits its text, 2 the text fits the box
  uint8_t m_bGrown;     // an auto-size text box grew for its text and fits it afterwards
  // A word-processor text box of fixed size: text that overflows it is not
  // shown beyond its edges (the top and bottom insets included).
  uint8_t m_bClipsText = 0;
  // A wrapping floating object that stands above lines laid out before the
  // line anchoring it: the text wraps round it from its frame's first line.
  uint8_t m_bWrapsFromFrameTop = 0;
  // Pen flags: bit 0 a new pen drawing (not yet committed), bit 1 a pen
  // drawing (a shape the pen tool or a free drawing made), bit 2 drawn
  // during a slide show.
  static constexpr uint8_t kPenNew = 0x01;
  static constexpr uint8_t kPenDrawing = 0x02;
  static constexpr uint8_t kPenShowStroke = 0x04;
  uint8_t m_nPenFlags = 0;

 private:
  void destroyOwned();
  bool toggleFlip(bool horizontal);

  uint8_t m_bContentBorrowed;
  uint8_t m_bFormatBorrowed;
  uint8_t m_nContentType;  // the type the content was made for: decides how it is deleted
};

// The frame's rotation reduced into 0..359; 0 without shape format.
int32_t NormalizeAngle360(const KwpFrame* frame);
