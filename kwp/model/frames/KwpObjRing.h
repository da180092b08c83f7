// KwpObjRing: a non-owning ring of frames (the model's frame set: the view's
// object selection, the frames being grouped, the frames a paint pass
// skips). Nodes come from the engine heap; the frames are never deleted by
// the ring. Closed by a sentinel node that navigation never returns.
#pragma once

#include <cstdint>

#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/base/KwpObject.h"

struct KrRect;
class KwpDoc;
class KwpFrame;
class KwpFrameList;
class KwpGrapAttr;

class KwpObjRing : public KwpObject {
 public:
  KwpObjRing();
  ~KwpObjRing() override;
  KwpObjRing(const KwpObjRing&) = delete;
  KwpObjRing& operator=(const KwpObjRing&) = delete;

  // Node level.
  KwpObjNode* firstNode() const;
  KwpObjNode* lastNode() const;
  KwpObjNode* nextNode(const KwpObjNode* node) const;
  KwpObjNode* prevNode(const KwpObjNode* node) const;
  void insertNodeBefore(KwpObjNode* ref, KwpObjNode* node);
  void insertNodeAfter(KwpObjNode* ref, KwpObjNode* node);
  void appendNode(KwpObjNode* node);
  void unlinkNode(KwpObjNode* node);
  KwpObjNode* findNode(const KwpFrame* item) const;

  // Item level.
  KwpObjNode* append(KwpFrame* item);
  void prepend(KwpFrame* item);
  void appendAll(const KwpObjRing* other);
  void merge(const KwpObjRing* other);
  int32_t remove(const KwpFrame* item);
  void removeAll(const KwpObjRing* other);
  void assign(const KwpObjRing* other);
  void clear(bool releaseAnchors);
  int32_t getCount() const;
  KwpFrame* firstItem() const;
  KwpFrame* lastItem() const;
  // Unlinks every item from the list that owns it; the ring keeps its nodes.
  void unlinkItems();
  // Appends the document's copy of every item to the list.
  void cloneInto(KwpDoc* doc, KwpFrameList* list, int32_t context);

  // Bounds and grouping (KwpObjRingGroup.cpp).
  void getBounds(KrRect* outRect, int32_t mode, bool arg) const;
  static void getListBounds(const KwpFrameList* list, KrRect* outRect);
  bool hasWrapping() const;
  bool canGroup() const;
  // Of the frames of list that the ring holds, the last in list order.
  KwpFrame* lastInListOrder(const KwpFrameList* list) const;
  // Groups the items found in the last item's list into group (a new type-1
  // frame when null); null for fewer than two items.
  KwpFrame* group(KwpDoc* doc, int32_t orderKey, KwpFrame* group);
  bool groupSelection(KwpDoc* doc, int32_t orderKey);
  // -1 for an empty ring, else 1 when an ungrouped group was floating.
  int32_t ungroupAll(bool keepGroups);
  // A new record (the caller deletes it); null for an empty ring.
  KwpGrapAttr* getGrapAttr() const;

  // Stacking order (KwpObjRingOrder.cpp). The ring's first frame leads:
  // its page is the page of the operation. Only frames of the document's
  // floating-frame list move; each answers true when it changed the order
  // or a behind-text bit, and records its own undo step.
  bool bringToFront(KwpDoc* doc);
  bool sendToBack(KwpDoc* doc);
  // One step past the next (previous) frame on the page that overlaps.
  bool bringForward(KwpDoc* doc);
  bool sendBackward(KwpDoc* doc);
  // One step, or to the end, among the frames of the current document's
  // current page; noUndo records nothing.
  bool raiseOnPage(bool toFront, bool noUndo);
  bool lowerOnPage(bool toBack, bool noUndo);
  // The first frame after (before) frame in list on frame's page whose
  // bounds meet frame's; null when none.
  static KwpFrame* nextOverlapping(const KwpFrameList* list, KwpFrame* frame);
  static KwpFrame* prevOverlapping(const KwpFrameList* list, KwpFrame* frame);

 private:
  KwpObjNode* m_pHead;  // owned sentinel
};
