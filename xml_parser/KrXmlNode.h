// KrXmlNode: a piece of markup kept whole while a reader parses (equation
// and run markup): the element's name, its attributes, its child elements
// and its text. Nodes, attributes and their strings live on the engine heap;
// a node owns everything below it.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"

class KrString;

struct KrXmlAttr {
  // Kind 10 and nothing set; with a name: kind 0 and a copy of the name.
  static KrXmlAttr* create();
  static KrXmlAttr* create(const KrString& name);
  // Frees the strings, the buffers and the record.
  static void destroy(KrXmlAttr* attr);

  int32_t kind;
  KrString* name;   // owned, or null
  KrString* value;  // owned, or null
  void* buffers[2];  // owned (KrFree), or null
};

struct KrXmlNode {
  static KrXmlNode* create();
  // Frees the node and everything below it (iteratively: a deep tree does
  // not recurse).
  static void destroy(KrXmlNode* node);

  // False for a null attribute; the node owns it from then on (also when
  // the attribute list could not grow: it is freed then).
  bool addAttribute(KrXmlAttr* attr);
  bool addChild(KrXmlNode* child);
  // Frees the children and their list.
  void destroyChildren();

  uint32_t tag;
  KrString* name;       // owned, or null
  KrVector* attrs;      // of KrXmlAttr, owned; made on first use
  KrVector* children;   // of KrXmlNode, owned, or null
  KrString* text;       // owned, or null
};
