// Undo records of object geometry: the moves, resizes and rotations of
// selected frames. A record keeps each frame's rectangle, angle and flips
// by frame id; undo and redo both exchange the kept state with the
// document's, so the same record serves either direction.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/undo/KwpUndoManager.h"

class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpObjRing;

enum : int32_t {
  kKwpUndoOrderFront = 2028,
  kKwpUndoOrderBack = 2029,
  kKwpUndoOrderForward = 2030,
  kKwpUndoOrderBackward = 2031,
  // The kinds the host reads back as the top step: a resize is a scale
  // step, a turn and a crop reshape the object.
  kKwpUndoObjectResize = 2009,
  kKwpUndoObjectRotate = 2086,
  kKwpUndoObjectCrop = 2086,
};

struct KwpUndoFrameGeo {
  int32_t frameId = 0;
  KrRect rect;
  int32_t rotation = 0;
  uint8_t flipH = 0;
  uint8_t flipV = 0;
  uint8_t member = 0;  // a member of a recorded group (placed by its own rectangle)
  uint8_t hasLine = 0;  // a line shape: its two points, relative to the rectangle
  KrPoint lineStart;
  KrPoint lineEnd;
  uint8_t hasCrop = 0;  // a picture: its crop
  KrCropRect crop{};
  int32_t pageNumber = 0;  // the page it stood on (0: none)
  uint8_t growsWithText = 0;  // a text frame's grow-with-text bit (a resize or turn clears it)
};

class KwpUndoFrameGeometry : public KwpObject {
 public:
  std::vector<KwpUndoFrameGeo> frames;
};

// The state of every frame of the ring, group members included (at most
// kKwpUndoFrameLimit frames); null for an empty ring or too many frames.
constexpr int32_t kKwpUndoFrameLimit = 4096;
KwpUndoFrameGeometry* KwpUndoCaptureFrames(const KwpObjRing* ring);
// Undo or redo of an object geometry kind: 1 done, 0 failed (a frame no
// longer in the document), -1 not one of these kinds.
int32_t KwpUndoApplyObjects(KwpDoc* doc, int32_t kind, KwpObject* record);

// The order of a floating-frame list with each frame's placement bits
// (behind text, floating): undo and redo exchange it with the list's.
struct KwpUndoOrderEntry {
  int32_t frameId = 0;
  uint8_t flags0 = 0;
};
class KwpUndoStackingOrder : public KwpObject {
 public:
  std::vector<KwpUndoOrderEntry> frames;
};
// The most frames a stacking-order record keeps (KwpUndoManager::
// captureStackingOrder answers null for a longer list).
constexpr int32_t kKwpUndoOrderLimit = 65536;

// The adjust values of one frame's preset shape before an adjustment-handle
// drag (recorded with the step marker's kind): undo and redo exchange them.
class KwpUndoAdjustValues : public KwpObject {
 public:
  int32_t frameId = 0;
  ShapeAdjustValues values = {};
};
// Null for a frame without a preset shape.
KwpUndoAdjustValues* KwpUndoCaptureAdjust(const KwpFrame* frame);
// 1 done, 0 failed (the frame is gone), -1 not an adjust record.
int32_t KwpUndoApplyAdjust(KwpDoc* doc, KwpObject* record);

// Floating frames deleted together (kind 2050). While the frames are out of
// the document the record owns them; each keeps the list it was in, its
// place there, its page and its anchor (the anchor cell's position and the
// cell itself, or the anchor line and offset without a cell). Undo puts the
// frames back, redo takes them out again: the record knows which applies.
constexpr int32_t kKwpUndoObjectsDeleted = 2050;

struct KwpUndoDeletedFrame {
  KwpFrame* frame = nullptr;
  KwpFrameList* list = nullptr;  // the list it came from (the document's)
  int32_t index = 0;             // its place in that list
  int32_t pageNumber = 0;
  uint8_t hasCell = 0;    // its anchor cell was in the text
  uint8_t hasAnchor = 0;  // it named an anchor line (anchor says where)
  KwpChar cell{0, 0};     // the anchor cell as it was
  KwpUndoItem anchor;
};

class KwpUndoDeletedObjects : public KwpObject {
 public:
  KwpUndoDeletedObjects() = default;
  ~KwpUndoDeletedObjects() override;
  KwpUndoDeletedObjects(const KwpUndoDeletedObjects&) = delete;
  KwpUndoDeletedObjects& operator=(const KwpUndoDeletedObjects&) = delete;

  std::vector<KwpUndoDeletedFrame> frames;  // in list order
  uint8_t out = 0;  // 1 while the frames are out of the document (owned)
};

// Takes the ring's floating frames (those held by a list of the document;
// group members and inline frames stay) out of the document: connectors
// let go of them, anchor cells leave the text, the pages' text is laid out
// again. With keep the frames go into a new record (null when none was
// taken); without it they are destroyed and null is answered. *taken counts
// the frames removed.
KwpUndoDeletedObjects* KwpUndoTakeFramesOut(KwpDoc* doc, const KwpObjRing* ring, bool keep,
                                            int32_t* taken);
