// KwpPage: one laid-out page of the document: a page of a word document, a
// slide, or a master (layout) slide. It owns its size, page properties, two
// frame rings (body, and header/footer/notes), header and footer area
// records, wrap rectangles, two cached renderings, the slide attributes and
// a vector of memo markers (borrowed memos).
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/arrays/KrVector.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/document/KwpPageProps.h"
#include "kwp/base/KwpPageSize.h"

class KrDib;
class KrPainter;
class KrString;
class KrViewport;
class KwpAnimEffect;
class KwpAnimTree;
class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpHeaderFooterArea;
class KwpLine;
class KwpLinkedText;
class KwpPageArray;
class KwpView;
class KwpWrapRectList;

class KwpPage : public KwpObject {
 public:
  // Page flags.
  static constexpr uint8_t kMasterLink = 0x01;
  static constexpr uint8_t kFollowsMaster = 0x02;
  // The page shows no header (footer) of its section.
  static constexpr uint8_t kHidesHeader = 0x04;
  static constexpr uint8_t kHidesFooter = 0x08;
  static constexpr uint8_t kImagesStale = 0x10;
  static constexpr uint8_t kCachesHeld = 0x20;
  // The pictures of the page's shape frames are decoded for its next paint.
  static constexpr uint8_t kPicturesReady = 0x80;

  explicit KwpPage(KwpPageArray* owner);
  ~KwpPage() override;
  KwpPage(const KwpPage&) = delete;
  KwpPage& operator=(const KwpPage&) = delete;

  void initFields();

  // Accessors.
  KwpPageSize* getSize() { return &m_size; }
  int32_t getWidth() const { return m_size.width; }
  int32_t getHeight() const { return m_size.height; }
  KwpPageProps* getPageProps() { return &m_props; }
  int32_t getLeftMargin() const { return m_props.leftMargin; }
  int32_t getRightMargin() const { return m_props.rightMargin; }
  int32_t getTopMargin() const { return m_props.topMargin; }
  int32_t getBottomMargin() const { return m_props.bottomMargin; }
  KwpFrameList* bodyRing() const { return m_pBody; }
  KwpFrameList* secondRing() const { return m_pSecond; }
  KwpFrame* getFirstFrame() const;
  // The text of the page's first body frame, or null.
  KwpLinkedText* firstBodyText() const;
  KwpFrame* getLastFrame() const;
  KwpPageArray* getOwner() const { return m_pOwner; }
  void setOwner(KwpPageArray* owner) { m_pOwner = owner; }
  // The owner's document, or null.
  KwpDoc* getDoc() const;
  KwpHeaderFooterArea* headerArea() const { return m_pHeaderArea; }
  KwpHeaderFooterArea* footerArea() const { return m_pFooterArea; }
  KwpWrapRectList* wrapRects() const { return m_pWrapRects; }
  // Creates the list on first use.
  KwpWrapRectList* ensureWrapRects();

  // Frame and line queries; null when nothing qualifies.
  KwpFrame* getFootnoteFrame() const;
  KwpFrame* getLastFootnoteFrame() const;
  KwpFrame* findFootnoteFrame(int32_t id) const;
  KwpFrame* getNotesFrame() const;
  KwpFrame* findFrameById(int32_t id) const;
  KwpLine* getFirstTextLine() const;
  KwpLine* getLastTextLine() const;
  KwpLinkedText* getFirstLineList() const;
  // The document's floating frames of this page.
  KwpFrameList* getFloatingRing() const;
  KwpFrame* firstFloatingFrame() const;
  KwpFrame* lastFloatingFrame() const;
  KwpFrame* findFloatingFrame(int32_t shapeId) const;
  KwpPage* getMasterPage(KwpDoc* doc) const;
  KwpFrame* getHeaderFrame() const;
  KwpFrame* getFooterFrame() const;
  bool ownsFrame(const KwpFrame* frame) const;
  void getTextArea(KrRect* out) const;
  void getBodyArea(const KwpFrame* frame, bool withFootnotes, KrRect* out) const;
  // A new string (the caller deletes it), or null.
  KrString* getTitleText() const;
  bool isBlank() const;
  bool isEmpty(bool checkText) const;
  int32_t nextOrderKey() const;
  bool isChanged() const;
  // Keeps the rectangle inside 0..width, 0..height.
  void clampRect(KrRect* rect) const;
  static void clampRect(const KwpPage* page, KrRect* rect) {
    if (page != nullptr) page->clampRect(rect);
  }
  // Master index 0 and the master link flag cleared.
  void clearMasterRef();
  static void clearMasterRef(KwpPage* page) {
    if (page != nullptr) page->clearMasterRef();
  }

  // Change marks; each marks the document modified.
  void setChangeMark0(bool on);
  void setDuplicatedMark(bool on);
  void setContentChanged(bool on);
  void setSetupChanged(bool on);
  void setLayoutChanged(bool on);
  void setVisibilityChanged(bool on);
  void setTransitionChanged(bool on);
  void setAnimationChanged(bool on);
  void setChangeMark8(bool on);
  void setImagesStale(bool on);

  // Cached renderings, owned.
  KrDib* cachedImage() const { return m_pImage1; }
  KrDib* cachedImage2() const { return m_pImage2; }
  void setCachedImage(KrDib* image);
  void setCachedImage2(KrDib* image);
  bool copyCachedImage(KrDib* dest) const;
  KrDib* cloneCachedImage() const;
  void releaseCaches(int32_t a, int32_t b);

  // Makes target (a new page when null) a copy of source with copies of its
  // floating frames and second ring. Null without a current document.
  static KwpPage* duplicate(KwpPage* source, KwpPage* target);

  // Frames from the column layout; answers the first body frame.
  KwpFrame* createBodyFrames(KwpDoc* doc);
  KwpFrame* findColumnFrame(int32_t columnId, KwpFrame** frames) const;
  static void rebuildBodyFrames(KwpPage* page, KwpDoc* doc);
  // Hands from's text chain to to's first frame, laying it out again from
  // its first line unless keepLayout.
  static void moveBodyText(KwpPage* from, KwpPage* to, bool keepLayout);
  // Lays the page's text out again: from the line before its first text
  // line (or that line, the first of all) to its last text line.
  void relayoutText();

  // The page number drawn in the margin (page-number sections).
  void drawPageNumber(KrPainter* painter, const KrViewport* viewport, const KrRect& pageRect);
  // Where drawPageNumber puts the text box (device pixels) for a text of the
  // given width; false when the page shows no number. For painters and tests.
  bool pageNumberBox(const KrViewport* viewport, const KrRect& pageRect, int32_t textWidth,
                     KrRect* outBox) const;

  // ---- painting (KwpPagePaint.cpp); rectangles in device pixels ----
  // The whole page in its fixed order of layers.
  void draw(KwpView* view, KrPainter* painter, const KrViewport* viewport, bool drawMasters,
            bool masterFlag, bool skipContent, bool guarded);
  // The output variant of the page renderers.
  void paint(KwpView* view, KrPainter* painter, const KrViewport* viewport, bool guarded);
  void drawMasters(KwpView* view, KrPainter* painter, const KrViewport* viewport, bool withMaster,
                   bool masterFlag, bool skipOwnBackground, bool guarded);
  void drawMasterFrames(KwpView* view, KrPainter* painter, const KrViewport* viewport);
  void drawHeaderFooter(KwpView* view, KrPainter* painter, const KrViewport* viewport);
  void drawColumnLines(KrPainter* painter, const KrViewport* viewport);
  void drawMemoMarkers(KwpView* view, KrPainter* painter, const KrViewport* viewport);
  void drawGrid(KwpView* view, KrPainter* painter, const KrViewport* viewport, const KrRect& rect);
  void drawAnchorIcon(KwpView* view, KrPainter* painter, const KrViewport* viewport);
  void drawSelectionHandles(KwpView* view, KrPainter* painter, const KrViewport* viewport);
  void drawInk(KwpView* view, KrPainter* painter, const KrViewport* viewport);
  // The page's rectangle in device pixels.
  void getDeviceRect(const KrViewport* viewport, KrRect* out) const;
  // Renderers into images: 1 done, 0 without image or on a failed creation.
  // renderImage parts: 0 the whole slide, 1 its background (with the
  // masters), 2 its objects over a transparent plane (the picture's alpha
  // plane: 0 where no object paints), 3 the master's frames.
  int32_t renderImage(KwpView* view, KrDib* image, int32_t part);
  // One frame of the page over a transparent plane, of the frame's size on
  // the page's picture (renderToImage's mapping); `at` takes its top left
  // there. 0 when it has no size or the picture cannot be made.
  int32_t renderFramePicture(KwpView* view, KwpFrame* frame, KrDib* image, KrPoint* at);
  int32_t renderToImage(KwpView* view, KrDib* image, bool resize);
  int32_t renderCentred(KwpView* view, KrDib* image);
  // A new image of the page (the caller deletes it), or null.
  KrDib* renderToDevice(KwpView* view);

  int32_t getTransitionEffect() const { return m_nTransition; }

  // ---- slide show: transition and animation steps (KwpPageSlide.cpp) ----
  // The transition as the show plays it: the effect id (a stored 58, the
  // random transition, drawn anew as 1..145 other than 58 on every call
  // with resolveRandom), the duration, and the advance options: A on click,
  // B the advance time, C advance after that time (0 while the document's
  // automatic advance is off).
  struct TransitionInfo {
    int32_t id;
    int32_t duration;
    int32_t optionA;
    int32_t optionB;
    int32_t optionC;
  };
  int32_t getTransitionEffect(bool resolveRandom) const;
  void getTransitionInfo(TransitionInfo* out) const;
  // The slide's animation tree, made on first use (null when memory runs out).
  KwpAnimTree* ensureAnimTree();
  // The steps the view plays: the timing itself, or, on the view's current
  // slide with a selection or an effect preview, a list narrowed to them
  // (kept until freeAnimSteps). Null without timing.
  KwpAnimTree* getAnimSteps();
  int32_t getAnimStepCount();
  void freeAnimSteps();
  // Steps over the sub-groups of all steps (global index, -1 none): 1 when
  // the index moved.
  int32_t stepAnimation(int32_t* groupIndex, bool forward);
  bool isShapeShownAtStep(int32_t groupIndex, int32_t shapeId, bool forward);
  // The frames of sub-group `groupIndex` and copies of their effects, with
  // their screen positions (the view maps them; null view: document
  // units); 1 when further sub-groups of the same click group follow.
  int32_t collectStepShapes(int32_t groupIndex, KwpView* view, std::vector<KwpAnimEffect>* effects,
                            std::vector<KwpFrame*>* shapes, std::vector<KrPoint>* positions);
  // One rendered image per frame of the page shown at the view's current
  // step, with its screen position; the images are the caller's.
  struct Sprite {
    KwpFrame* frame;
    KrDib* image;
    KrPoint position;
  };
  void collectAnimatedShapes(KwpView* view, int32_t groupIndex, std::vector<Sprite>* out);
  // The show's build steps over click groups (-1: nothing built): forward
  // moves to the next click group, backward to the one before; 0 when there
  // is none.
  int32_t nextAnimationStep(int32_t* step, bool backward) const;
  // Whether the frame shows once click groups 0..step have played.
  bool shownAtBuildStep(int32_t frameId, int32_t step) const;

  // ---- fields, in stored order ----
  uint8_t m_animMode[2];
  KwpPageSize m_size;
  KwpPageProps m_props;

 private:
  KwpFrameList* m_pBody;    // owned
  KwpFrameList* m_pSecond;  // owned

 public:
  int32_t m_nPageNumber;   // 1-based position in the owner
  int32_t m_nMasterIndex;  // 1-based into the master page set, 0 none
  // The master page of the page when its number is even, as the header
  // slots pick theirs; -1 when m_nMasterIndex serves every page.
  int32_t m_nEvenMasterIndex = -1;
  uint8_t m_nPageFlags;
  uint8_t m_changeMarks[2];
  uint8_t m_bSetupDone;

 private:
  KwpHeaderFooterArea* m_pHeaderArea;  // owned
  KwpHeaderFooterArea* m_pFooterArea;  // owned
  KwpWrapRectList* m_pWrapRects;       // owned
  KrDib* m_pImage1;                    // owned
  KrDib* m_pImage2;                    // owned
  KwpPageArray* m_pOwner;              // borrowed

 public:
  int32_t m_importWords[2];
  int32_t m_nMasterId;
  int32_t m_nSlideLayout;
  int32_t m_nSlidePosition;
  uint8_t m_twoBytes[2];  // [1]: slide hidden
  int32_t m_nTransition;  // 58: a random choice among the others
  int32_t m_nTransitionDuration;
  uint8_t m_bAdvanceOnClick;
  int32_t m_nAdvanceTime;
  uint8_t m_bAdvanceAfterTime;
  KwpAnimTree* m_pAnimTiming;  // owned
  KwpObject* m_pTimingExtra;   // owned
  KwpAnimTree* m_pAnimSteps;   // owned: the narrowed step list, never the timing itself
  KrVector m_memoMarkers;     // borrowed memos
  int32_t m_nMemoMarkerCount;

 private:
  void setMark(int32_t byte, uint8_t bit, bool on, bool stale);
};
