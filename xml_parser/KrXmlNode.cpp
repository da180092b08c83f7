/*
 * Builds and frees markup trees whose records, lists and strings belong to the node above them.
 * Records start zeroed, so a null pointer means "not there yet", and the attribute and child lists
 * are made when the first item is added. Adding hands the item over whether or not it could be
 * stored. Freeing first flattens the tree below a node into a work list, then releases each node's
 * own parts and its record.
 */
#include "xml_parser/KrXmlNode.h"

#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"

namespace {

// No constructor runs here: the zeroed bytes are the initial state. T must therefore stay a plain
// record for which all zero is valid; a member needing construction would break this.
template <typename T>
T* heapRecord() {
  void* p = KrMalloc(static_cast<int32_t>(sizeof(T)));
  return p != nullptr ? static_cast<T*>(std::memset(p, 0, sizeof(T))) : nullptr;
}

// Strings come from the engine heap through their own new.
void destroyString(KrString* s) { delete s; }

// Turns an allocation failure into null, so create(name) can return an attribute whose name is
// null.
KrString* copyString(const KrString& from) {
  try {
    return new KrString(from);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

KrVector* newVector() {
  void* p = KrMalloc(static_cast<int32_t>(sizeof(KrVector)));
  return p != nullptr ? new (p) KrVector() : nullptr;
}

// Counterpart of newVector: placement new on KrMalloc memory needs the destructor called by hand
// and then KrFree.
void destroyVector(KrVector* v) {
  if (v == nullptr) return;
  v->~KrVector();
  KrFree(v);
}

// Appends an item by growing the vector one slot.
bool appendItem(KrVector* v, void* item) {
  const uint32_t n = v->size();
  if (!v->resize(n + 1)) return false;
  return v->setAt(n, item);
}

// Frees the node's own parts; its children are handed to the caller.
void freeNodeParts(KrXmlNode* node) {
  // The child list is not touched, so callers must have detached or freed it before.
  if (node->attrs != nullptr) {
    for (uint32_t i = 0; i < node->attrs->size(); ++i) {
      KrXmlAttr::destroy(static_cast<KrXmlAttr*>(node->attrs->at(i)));
    }
    destroyVector(node->attrs);
    node->attrs = nullptr;
  }
  destroyString(node->name);
  destroyString(node->text);
  node->name = node->text = nullptr;
  node->tag = 0;
}

}  // namespace

KrXmlAttr* KrXmlAttr::create() {
  KrXmlAttr* a = heapRecord<KrXmlAttr>();
  if (a != nullptr) a->kind = 10;
  return a;
}

KrXmlAttr* KrXmlAttr::create(const KrString& name) {
  KrXmlAttr* a = heapRecord<KrXmlAttr>();
  if (a == nullptr) return nullptr;
  a->kind = 0;
  a->name = copyString(name);
  return a;
}

void KrXmlAttr::destroy(KrXmlAttr* attr) {
  if (attr == nullptr) return;
  destroyString(attr->name);
  destroyString(attr->value);
  KrFree(attr->buffers[0]);
  KrFree(attr->buffers[1]);
  KrFree(attr);
}

KrXmlNode* KrXmlNode::create() { return heapRecord<KrXmlNode>(); }

bool KrXmlNode::addAttribute(KrXmlAttr* attr) {
  if (attr == nullptr) return false;
  if (attrs == nullptr) attrs = newVector();
  if (attrs == nullptr || !appendItem(attrs, attr)) {
    // Not kept: freed here so that it is not lost.
    KrXmlAttr::destroy(attr);
  }
  return true;
}

bool KrXmlNode::addChild(KrXmlNode* child) {
  // A null child changes nothing. A non-null child is owned from here on: on failure it is freed
  // with its subtree, and the caller must not use it again.
  if (child == nullptr) return false;
  if (children == nullptr) children = newVector();
  if (children == nullptr || !appendItem(children, child)) {
    destroy(child);
    return false;
  }
  return true;
}

void KrXmlNode::destroyChildren() {
  KrVector* list = children;
  children = nullptr;
  if (list == nullptr) return;
  // A work list instead of recursion: markup nests as deep as the file says.
  std::vector<KrXmlNode*> pending;
  std::vector<KrVector*> lists{list};
  // Indexed on purpose: push_back below may move the vector's storage while the loop is running.
  // Each nested list is detached from its node and queued once, so nothing is freed twice.
  for (size_t k = 0; k < lists.size(); ++k) {
    for (uint32_t i = 0; i < lists[k]->size(); ++i) {
      auto* child = static_cast<KrXmlNode*>(lists[k]->at(i));
      if (child == nullptr) continue;
      if (child->children != nullptr) lists.push_back(child->children);
      child->children = nullptr;
      pending.push_back(child);
    }
  }
  for (KrXmlNode* n : pending) {
    freeNodeParts(n);
    KrFree(n);
  }
  for (KrVector* v : lists) destroyVector(v);
}

void KrXmlNode::destroy(KrXmlNode* node) {
  if (node == nullptr) return;
  // Must come first, since freeNodeParts and KrFree would lose the child list.
  node->destroyChildren();
  freeNodeParts(node);
  KrFree(node);
}
