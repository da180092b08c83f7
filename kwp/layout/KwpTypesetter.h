// KwpTypesetter: the working context in which one line of a text frame is
// typeset. The per-line step of the layout driver builds one on its stack
// for every line and runs its phases in a fixed order:
//   bind -> prepare -> placeVertically -> beginFormat -> placeLine (the
//   line formatter) -> finishLine -> afterLine.
// The context owns its per-character arrays and nothing else: the document,
// page, frame, line and property records are borrowed for one line attempt.
//
// Two halves implement the members. This header and KwpTypesetter.cpp /
// KwpLineFinish.cpp carry the context, the placement phases and the line
// finishing; the measuring pass, character measurement, break rules, the
// formatter and alignment are declared in KwpTypesetterFormat_p.h (owned by
// that half) and included into the class below.
//
// Phase results: 0 failure, 1 done, 3 nothing changed, 4 next line, 5 the
// line moves to the next frame or page, 6 lay the line out again, 8 the
// frame is full.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"

class KwpCaret;
class KwpCharProps;
class KwpCharPropsPool;
class KwpDoc;
class KwpFrame;
class KwpItemList;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpParaProps;
struct KwpChar;

// Phase results.
enum KwpTypesetResult : int32_t {
  kKwpTsFailed = 0,
  kKwpTsDone = 1,
  kKwpTsUnchanged = 3,
  kKwpTsNextLine = 4,
  kKwpTsMoveOn = 5,
  kKwpTsRetry = 6,
  kKwpTsFrameFull = 8,
};

class KwpTypesetter {
 public:
  // Wrap segments of a line band (the wrap workspace holds one more).
  static constexpr int32_t kMaxSegments = 50;
  // Character indexes of the 16-bit lists stay below this.
  static constexpr int32_t kMaxIndex = 0xFFFF;

  KwpTypesetter();
  ~KwpTypesetter();
  KwpTypesetter(const KwpTypesetter&) = delete;
  KwpTypesetter& operator=(const KwpTypesetter&) = delete;

  // Scalars back to their start values; the arrays keep their storage.
  void reset();

  // ---- placement phases (typesetting context) ----
  bool bind(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line);
  bool prepare();
  int32_t placeVertically();
  bool beginFormat();
  int32_t afterLine();
  // Height of the lines of notes first..last that stand on another page
  // than this line (carried on for want of room).
  int32_t notesCarriedOff(int32_t first, int32_t last);

  int32_t findLineTop();
  // The top a line of this frame starts at before floating objects push it
  // down (the line's own paragraph properties `pp`).
  int32_t lineTopFor(KwpLine* l, const KwpParaProps& pp);
  // Where an object floating against its paragraph stands, given the line
  // that anchors it: its offset below the top of the paragraph's first line
  // as that line begins, before it wraps. False when the frame is no such
  // object or the place is out of range.
  bool paragraphObjectTop(KwpFrame* f, int32_t* outTop);
  // The left edge of an object placed against the column of the body
  // frame being laid out; false for other objects and frames.
  bool columnObjectLeft(const KwpFrame* f, int32_t* outLeft);
  // A wrapped picture or group placed against its paragraph in a Word-layout
  // body frame, shifted into its page where it stands out of it.
  void keepOnPage(const KwpFrame* f, KrRect* r) const;
  // Puts the objects floating against their paragraph that the line
  // anchors at their place, before the line is fitted around them.
  void placeParagraphObjects();
  // In Word-layout body frames: the line starts its paragraph and anchors
  // an object that floats against the paragraph, has the text wrap round
  // or above and below it, and would run past the frame's bottom where the
  // paragraph places it, while it would fit an empty frame.
  bool paragraphObjectRunsPastBottom();
  int32_t availableHeight();
  void checkFloatingOverlap();
  // placeVertically's Word rule for a line of objects near the foot: its
  // first character floats far past the page's width, and a later body
  // frame of the page sits higher than this one.
  bool firstFloatsFarOffPage() const;
  bool laterFrameSitsHigher() const;
  bool growFrame();
  bool recomputeHeights();
  bool inlineTableTooTall();
  // Tables at the end of a frame (KwpTypesetterTables.cpp). splitInlineTable
  // splits the line's inline table between rows for the room (mode 1 only
  // when needed, 2 at the frame bottom); rejoinTable pulls rows of its
  // continuation back. Non-zero when the line must be laid out again.
  int32_t splitInlineTable(int32_t room, int32_t mode);
  int32_t rejoinTable(int32_t room, int32_t extra);
  int32_t hwpObjectReserve();

  // ---- line finishing ----
  int32_t finishLine(bool allowFlow);
  bool analyseLine();
  void placeInlineObjects();
  void wrapFromFrameTop(KwpFrame* f);
  // How far an inline object moves right (dx) and up (dy) so that its rotated
  // bounding box, which the line made room for, is centred on its rectangle.
  static void rotationCentring(const KwpFrame* frame, int32_t width, int32_t height, int32_t* dx,
                               int32_t* dy);
  // The border width an inline object shifts by half in Word-layout documents.
  static int32_t inlineBorderWidth(KwpFrame* frame);
  void shrinkFrameToText();
  void applyBreakMark(const KwpChar* breakCell);
  // Whether the page break ending the line is met by the page the line
  // already stands at the top of.
  bool breakOnlyOpensFlowedPage() const;
  bool moveToNextSetupPage(KwpLine* line);
  bool pageSetupDiffers(KwpPage* page);
  int32_t compareToLine(const KwpLine* other) const;

  // Publishes lineHeight and extraHeight from the height extremes.
  void publishHeights();
  // The text frame classes the phases ask about.
  bool isBodyFrame() const;
  bool isCellFrame() const;
  // A table cell whose row keeps its height (exact height, or a table whose
  // rows may not grow).
  bool cellCannotGrow() const;
  // The line's previous and next line in the text flow (across linked frames).
  KwpLine* previousLine() const;
  KwpLine* followingLine() const;

  // ---- measuring, breaking, formatting and alignment (the other half) ----
#include "kwp/layout/KwpTypesetterFormat_p.h"

  // ---- fields, in order ----
  KrRect textRect;  // the frame's rectangle in page coordinates; starts empty
  KrTypedArray<int32_t> advances;
  KrTypedArray<int32_t> spacing;
  KrTypedArray<int32_t> heights;
  KrTypedArray<int32_t> positions;
  KrTypedArray<uint16_t> segmentStarts;  // character index where each later segment starts
  KrTypedArray<uint16_t> shapedCodes;    // drawn code per character
  KwpDoc* doc = nullptr;
  KwpCaret* caret = nullptr;
  KwpPage* page = nullptr;
  KwpFrame* frame = nullptr;
  KwpLine* line = nullptr;
  KwpLine* nextLine = nullptr;  // next non-empty line at the snapshot
  KwpLinkedText* lineList = nullptr;
  KwpItemList* chars = nullptr;
  KwpCharPropsPool* charPool = nullptr;
  const KwpParaProps* paraProps = nullptr;
  KrTypedArray<uint16_t> inlineObjects;  // character indexes of object anchors
  KrTypedArray<uint16_t> wordStarts;     // expansion points of justification
  int32_t xStart = 0;
  int32_t availWidth = 0;
  int32_t top = 0;  // line top inside the frame's text area
  int32_t availHeight = 0;
  int32_t lineHeight = 0;   // the line's ascent
  int32_t extraHeight = 0;  // the line's descent
  uint8_t vertical = 0;
  uint8_t direction = 0;
  uint8_t overlap = 0;  // bit 0 a floating object overlaps; 2 wrap rects unassigned; 4 all assigned
  int32_t minHeight = 0;
  int32_t maxHeight = 0;
  int32_t objectHeight = 0;
  int32_t equationDescent = 0;  // how far inline equations reach below the text's descent
  int32_t segmentCount = 0;
  int32_t currentSegment = 0;
  // Snapshot taken before formatting.
  int32_t snapPosition = 0;
  int32_t snapExtent = 0;
  int32_t snapCount = 0;
  int32_t snapNextCount = 0;
  // The line ended its paragraph before its attributes were reset: what a
  // break mark at its end stands for (analyseLine).
  bool snapParaEnd = false;
  // Note references of the line.
  int32_t firstNoteRef = 0;
  int32_t lastNoteRef = 0;
  int32_t prevNoteRef = 0;
  int32_t noteExtent = 0;  // room kept below a table line for its notes
  uint8_t hasInlineTable = 0;
  uint8_t tableRetry = 1;
  uint8_t tableMoved = 0;
  uint8_t continuedTable = 0;
  uint8_t wrappingBreak = 0;
  uint8_t breakHandled = 0;
  uint8_t frameGrown = 0;
  // How far the current segment's text may run: past its width up to a
  // right tab stop that stands beyond it (0: the width).
  int32_t tabReach = 0;
};
