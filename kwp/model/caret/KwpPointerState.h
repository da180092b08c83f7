// KwpPointerState: the record of the pointer gesture in progress that the
// view keeps. It holds the points and values the view's gesture handlers
// work with, the arrays the drawing tools fill, and the tap classifier that
// turns the stream of pointer-down and pointer-up samples into a gesture
// state. The pages and frames it names are borrowed.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "kwp/base/KwpObject.h"

class KwpFrame;
class KwpPage;

// Gesture states of the tap classifier.
enum KwpTapState : uint8_t {
  kKwpTapIdle = 0,
  kKwpTapPressed = 1,
  kKwpTapReleasedMoved = 3,
  kKwpTapTap = 4,
  kKwpTapMoving = 5,
  kKwpTapHeld = 6,
};

// Hit kinds the press classification writes.
enum KwpHitKind : uint8_t {
  kKwpHitNone = 0,
  kKwpHitText = 12,
  kKwpHitCellsX = 17,
  kKwpHitCellsY = 19,
  kKwpHitTable = 21,
  kKwpHitObject = 24,
  kKwpHitInline = 26,
  kKwpHitObjectText = 27,
  kKwpHitBeforeTextBox = 33,
  kKwpHitStartHandle = 34,
  kKwpHitEndHandle = 35,
};

// Message codes the record carries.
enum KwpPointerMessage : int32_t {
  kKwpMsgMove = 512,
  kKwpMsgPress = 513,
  kKwpMsgRelease = 514,
  kKwpMsgSecondPress = 521,
};

// One run of a pen path: a move to its one point (kind 4), count straight
// segments (kind 1, one point each) or count cubic curves (kind 2, three
// points each), read from the path points in order.
struct KwpPathSegment {
  enum : uint16_t { kLines = 1, kCurves = 2, kMove = 4 };
  uint16_t kind = 0;
  uint16_t count = 0;
};

// Arrays of two-word records (points).
struct RecordArray {
  // Takes n records out from index on, the later ones moving down; an index
  // at or past the end leaves the array as it is, an n past the end takes
  // the rest.
  static void removeAt(std::vector<KrPoint>* array, size_t index, size_t n);
};

class KwpPointerState : public KwpObject {
 public:
  KwpPointerState();
  ~KwpPointerState() override = default;
  KwpPointerState(const KwpPointerState&) = delete;
  KwpPointerState& operator=(const KwpPointerState&) = delete;

  // Clears the gesture: bytes, words and points to 0, the extra words to
  // 0 and 255, the frames forgotten, the three point arrays sized for ten
  // points and emptied. The click counter is left alone.
  void reset();
  // One pointer sample (down 1 while the pointer is down): the new gesture
  // state, also kept in tapState. The classifier's history lives in the
  // engine context's view state, shared by every view.
  uint8_t classifyTap(bool down);
  // Forgets the classifier's history (a cancelled gesture).
  static void resetTapHistory();

  // ---- the five bytes ----
  uint8_t markByte = 0;
  uint8_t tapState = 0;  // the last answer of classifyTap
  uint8_t hitKind = 0;   // KwpHitKind
  uint8_t movedMark = 0;
  uint8_t handleByte = 0;  // the handle code as a byte
  // ---- the seven words ----
  int32_t handleCode = 0;  // 2..9 resize, 10 rotation, 36..43 adjustment, < 0 none
  int32_t message = 0;     // KwpPointerMessage
  int32_t keyState = 0;
  int32_t dragKind = 0;  // 2 a move, 3 the move of a line-like frame
  int32_t words[3] = {0, 0, 0};
  // ---- the points ----
  KrPoint pressPoint;    // screen pixels of the press
  KrPoint docPoint;      // twips on the hit page
  KrPoint currentPoint;  // the latest pointer position (screen pixels)
  int32_t clickCounter = 0;  // kept by reset
  int32_t extra0 = 0;
  int32_t extra1 = 0;
  int32_t extra2 = 255;  // 255: the event carried none
  // ---- the arrays ----
  std::vector<KrPoint> points;     // collected screen points
  std::vector<KrPoint> rawPoints;  // pen strokes
  std::vector<KrPoint> curvePoints;
  std::vector<float> pressures;
  std::vector<KrPoint> pathPoints;
  std::vector<KwpPathSegment> segments;  // the runs of pathPoints
  // ---- what the last hit test found (borrowed) ----
  KwpPage* hitPage = nullptr;
  KwpFrame* hitFrame = nullptr;
  KwpFrame* hitSubFrame = nullptr;  // the group member hit
  KwpFrame* pendingFrame = nullptr;
  KwpFrame* deferredFrame = nullptr;  // a selected object whose move starts on the first move
  KwpFrame* adjustFrame = nullptr;
  KwpFrame* snapTarget = nullptr;  // the shape a dragged line end was last over
};

// The tap classifier's shared state (in the engine context's view state).
struct KwpTapHistory {
  uint32_t samples = 0;  // the newest sample in bit 0
  KrPoint press;
  uint8_t moved = 0;
};
KwpTapHistory* KwpCurrentTapHistory();
