// KwpObjNode: a node of a KwpObjRing, pointing at a frame it does not own.
#pragma once

#include "kwp/base/KwpObject.h"

class KwpFrame;

struct KwpObjNode {
  KwpFrame* item;  // borrowed; null only in the sentinel
  KwpObjNode* prev;
  KwpObjNode* next;
  KwpObject* attachment;  // owned, normally null

  // A new node from the engine heap, linked to itself.
  static KwpObjNode* create(KwpFrame* item);
  // Releases the attachment and frees the node.
  static void destroy(KwpObjNode* node);
  // Deletes the attachment (when there is one) and clears the field.
  static KwpObjNode* releaseAttachment(KwpObjNode* node);
  // Replaces the attachment, deleting the previous one.
  static void setAttachment(KwpObjNode* node, KwpObject* object);
};
