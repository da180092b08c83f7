// KwpObjRing: a non-owning ring of frames (the model's frame set: the view's
// object selection, the frames being grouped, the frames a paint pass
// skips). Nodes come from the engine heap; the frames are never deleted by
// the ring. Closed by a sentinel node that navigation never returns.
#pragma once

#include <cstdint>

#include "kwp/KwpObjNode.h"
#include "kwp/KwpObject.h"

class KwpDoc;
class KwpFrame;
class KwpFrameList;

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

 private:
  KwpObjNode* m_pHead;  // owned sentinel
};
