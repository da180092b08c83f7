// The document's root dictionary: the page tree, walked lazily and
// resumably as far as the highest page asked for, the cached root entries
// and the "Dests" name tree.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"

class PdfLinkDest;
class PdfPage;
class PdfPageAttrs;
class PdfXRef;

// A set of object numbers (open addressing); remembers the page-tree and
// name-tree nodes already entered so that no node is walked twice.
class PdfObjNumSet {
 public:
  PdfObjNumSet() : slots(nullptr), capacity(0), count(0) {}
  ~PdfObjNumSet() { PdfMem::free(slots); }
  PdfObjNumSet(const PdfObjNumSet&) = delete;
  PdfObjNumSet& operator=(const PdfObjNumSet&) = delete;

  bool contains(int32_t num) const;
  // False when the set cannot grow (error word -1).
  bool add(int32_t num);

 private:
  int32_t* slots;  // -1 marks a free slot
  int32_t capacity;
  int32_t count;
};

struct PdfNameTreeEntry : public PdfHeapObject {
  PdfString m_name;
  PdfObject m_value;  // as stored, references not followed
};

// The leaves of a name tree, in the order read.
class PdfNameTree : public PdfHeapObject {
 public:
  explicit PdfNameTree(PdfXRef* xref)
      : m_xref(xref), m_entries(nullptr), m_capacity(0), m_count(0), m_ok(1) {}
  ~PdfNameTree();
  PdfNameTree(const PdfNameTree&) = delete;
  PdfNameTree& operator=(const PdfNameTree&) = delete;

  // Reads a node and its kids depth first; kids already entered are skipped.
  void parse(PdfObject* node);
  // Takes over `entry`; false (entry kept by the caller) when the table
  // cannot grow.
  bool add(PdfNameTreeEntry* entry);
  // True with the value fetched into out; false with out null.
  bool lookup(const PdfString* name, PdfObject* out);
  int32_t getCount() const { return m_count; }
  bool isOk() const { return m_ok != 0; }

 private:
  void parseNode(PdfObject* node, PdfObjNumSet* visited);

  PdfXRef* m_xref;
  PdfNameTreeEntry** m_entries;
  int32_t m_capacity;
  int32_t m_count;
  int32_t m_ok;
};

struct PdfPageRef {
  int32_t num;
  int32_t gen;
};

class PdfCatalog : public PdfHeapObject {
 public:
  PdfCatalog();
  ~PdfCatalog();
  PdfCatalog(const PdfCatalog&) = delete;
  PdfCatalog& operator=(const PdfCatalog&) = delete;

  // Fetches the root and loads the first page (strict walk); isOk() tells.
  void load(PdfXRef* xref);
  bool isOk() const { return m_ok != 0; }

  int32_t getNumPages();
  // Page n (1-based) or null, walking the tree as far as needed.
  PdfPage* getPage(int32_t n);
  const PdfPageRef* getPageRef(int32_t n);
  // 1-based page number of the page object (num, gen), or 0.
  int32_t findPage(int32_t num, int32_t gen);
  // True when at least n pages are loaded.
  bool loadPages(int32_t n, bool strict);
  int32_t getPagesLoaded() const { return m_pagesLoaded; }

  PdfObject* getDests();
  PdfObject* getNameDict();
  PdfNameTree* getDestsTree();
  // A new destination for a named destination, or null.
  PdfLinkDest* findDest(const PdfString* name);
  PdfObject* getOutline();
  PdfObject* getStructTreeRoot();
  // A new string with the decoded "Metadata" stream, or null.
  PdfString* readMetadata();
  const PdfString* getBaseURI() const { return m_baseURI; }

 private:
  struct WalkNode {
    PdfObject dict;  // holds one reference
    PdfPageRef ref;
    PdfPageAttrs* attrs;
    int32_t kidIndex;
  };

  PdfObject* cachedRootEntry(PdfObject* slot, const char* key);
  bool startWalk();
  bool pushNode(PdfObject* dict, int32_t num, int32_t gen, PdfPageAttrs* attrs);
  void popNode();
  bool growSlots(int32_t n);

  PdfXRef* m_xref;
  PdfPage** m_pages;
  PdfPageRef* m_pageRefs;
  int32_t m_pagesLoaded;
  WalkNode* m_stack;  // null before the first walk
  int32_t m_stackLen;
  int32_t m_stackCap;
  PdfObjNumSet m_visitedNodes;
  int32_t m_numPages;
  int32_t m_numSlots;
  PdfObject m_dests;
  PdfObject m_nameDict;
  PdfNameTree* m_destsTree;
  PdfString* m_baseURI;
  PdfObject m_metadata;
  PdfObject m_structTreeRoot;
  PdfObject m_outline;
  int32_t m_ok;
};
