/*
 * Allocates and frees ring nodes and manages the attachment a node owns, leaving the frame and the
 * neighbours' links to the caller.
 */
#include "kwp/model/frames/KwpObjNode.h"

#include <new>

#include "common/context/KrHeap.h"

KwpObjNode* KwpObjNode::create(KwpFrame* item) {
  void* block = KrMalloc(static_cast<int32_t>(sizeof(KwpObjNode)));
  if (block == nullptr) throw std::bad_alloc();
  KwpObjNode* node = static_cast<KwpObjNode*>(block);
  // The block is raw heap memory and no constructor runs, so every field must be set here.
  node->item = item;
  node->prev = node->next = node;
  node->attachment = nullptr;
  return node;
}

void KwpObjNode::destroy(KwpObjNode* node) {
  if (node == nullptr) return;
  releaseAttachment(node);
  KrFree(node);
}

KwpObjNode* KwpObjNode::releaseAttachment(KwpObjNode* node) {
  if (node != nullptr && node->attachment != nullptr) {
    delete node->attachment;
    node->attachment = nullptr;
  }
  return node;
}

void KwpObjNode::setAttachment(KwpObjNode* node, KwpObject* object) {
  if (node == nullptr) return;
  releaseAttachment(node);
  node->attachment = object;
}
