#include "pdf/doc/PdfCatalog.h"

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfStream.h"

// ---- object-number set ----

namespace {

uint32_t HashNum(int32_t num) { return static_cast<uint32_t>(num) * 2654435761u; }

}  // namespace

bool PdfObjNumSet::contains(int32_t num) const {
  if (capacity == 0) return false;
  uint32_t mask = static_cast<uint32_t>(capacity) - 1;
  for (uint32_t i = HashNum(num) & mask;; i = (i + 1) & mask) {
    if (slots[i] == num) return true;
    if (slots[i] == -1) return false;
  }
}

bool PdfObjNumSet::add(int32_t num) {
  if (num < 0 || contains(num)) return true;
  if ((count + 1) * 2 > capacity) {
    if (capacity >= (1 << 29)) return false;
    int32_t newCap = capacity == 0 ? 64 : capacity * 2;
    int32_t* fresh = static_cast<int32_t*>(PdfMem::allocArray(newCap, sizeof(int32_t)));
    if (fresh == nullptr) {
      PdfSetError(-1);
      return false;
    }
    for (int32_t i = 0; i < newCap; ++i) fresh[i] = -1;
    uint32_t mask = static_cast<uint32_t>(newCap) - 1;
    for (int32_t k = 0; k < capacity; ++k) {
      if (slots[k] == -1) continue;
      uint32_t i = HashNum(slots[k]) & mask;
      while (fresh[i] != -1) i = (i + 1) & mask;
      fresh[i] = slots[k];
    }
    PdfMem::free(slots);
    slots = fresh;
    capacity = newCap;
  }
  uint32_t mask = static_cast<uint32_t>(capacity) - 1;
  uint32_t i = HashNum(num) & mask;
  while (slots[i] != -1) i = (i + 1) & mask;
  slots[i] = num;
  ++count;
  return true;
}

// ---- name trees ----

PdfNameTree::~PdfNameTree() {
  for (int32_t i = 0; i < m_count; ++i) {
    m_entries[i]->m_value.free();
    delete m_entries[i];
  }
  PdfMem::free(m_entries);
}

void PdfNameTree::parse(PdfObject* node) {
  PdfObjNumSet visited;
  parseNode(node, &visited);
}

void PdfNameTree::parseNode(PdfObject* node, PdfObjNumSet* visited) {
  if (!node->isDict()) return;
  PdfObject names;
  node->dict->lookup("Names", &names);
  if (names.isArray()) {
    for (int32_t i = 0; i + 1 < names.array->getLength() && m_ok; i += 2) {
      PdfNameTreeEntry* entry = new PdfNameTreeEntry;
      if (entry == nullptr) {
        m_ok = 0;
        break;
      }
      PdfObject key;
      names.array->getNF(i, &key);
      if (!key.isString()) {
        key.free();
        names.array->get(i, &key);
      }
      if (key.isString()) entry->m_name.appendString(key.string);
      key.free();
      names.array->getNF(i + 1, &entry->m_value);
      if (!add(entry)) {
        entry->m_value.free();
        delete entry;
      }
    }
  }
  names.free();
  PdfObject kids;
  node->dict->lookup("Kids", &kids);
  if (kids.isArray()) {
    for (int32_t i = 0; i < kids.array->getLength() && m_ok; ++i) {
      PdfObject ref;
      kids.array->getNF(i, &ref);
      if (ref.isRef()) {
        // A kid already entered (an ancestor or a shared node) is skipped.
        if (visited->contains(ref.ref.num)) continue;
        if (!visited->add(ref.ref.num)) {
          m_ok = 0;
          break;
        }
      }
      PdfObject kid;
      ref.fetch(m_xref, &kid);
      ref.free();
      parseNode(&kid, visited);
      kid.free();
    }
  }
  kids.free();
}

bool PdfNameTree::add(PdfNameTreeEntry* entry) {
  if (m_count == m_capacity) {
    int32_t newCap = m_capacity == 0 ? 8 : m_capacity * 2;
    void* grown = newCap > 0 ? PdfMem::reallocArray(m_entries, newCap, sizeof(*m_entries)) : nullptr;
    if (grown == nullptr) {
      m_ok = 0;
      return false;
    }
    m_entries = static_cast<PdfNameTreeEntry**>(grown);
    m_capacity = newCap;
  }
  m_entries[m_count++] = entry;
  return true;
}

bool PdfNameTree::lookup(const PdfString* name, PdfObject* out) {
  int32_t lo = 0, hi = m_count - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int32_t c = m_entries[mid]->m_name.cmpString(name);
    if (c == 0) {
      m_entries[mid]->m_value.fetch(m_xref, out);
      return true;
    }
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  out->initNull();
  return false;
}

// ---- catalog ----

PdfCatalog::PdfCatalog()
    : m_xref(nullptr),
      m_pages(nullptr),
      m_pageRefs(nullptr),
      m_pagesLoaded(0),
      m_stack(nullptr),
      m_stackLen(0),
      m_stackCap(0),
      m_numPages(-1),
      m_numSlots(0),
      m_destsTree(nullptr),
      m_baseURI(nullptr),
      m_ok(1) {
  m_dests.initNone();
  m_nameDict.initNone();
  m_metadata.initNone();
  m_structTreeRoot.initNone();
  m_outline.initNone();
}

PdfCatalog::~PdfCatalog() {
  while (m_stackLen > 0) popNode();
  PdfMem::free(m_stack);
  for (int32_t i = 0; i < m_pagesLoaded; ++i) delete m_pages[i];
  PdfMem::free(m_pages);
  PdfMem::free(m_pageRefs);
  m_nameDict.free();
  m_dests.free();
  delete m_destsTree;
  delete m_baseURI;
  m_metadata.free();
  m_structTreeRoot.free();
  m_outline.free();
}

void PdfCatalog::load(PdfXRef* xref) {
  m_xref = xref;
  PdfObject root;
  xref->fetch(xref->getRootNum(), xref->getRootGen(), &root);
  if (root.isDict() && loadPages(1, true)) {
    PdfObject uri;
    root.dict->lookup("URI", &uri);
    if (uri.isDict()) {
      PdfObject base;
      uri.dict->lookup("Base", &base);
      if (base.isString()) {
        m_baseURI = base.string->copy();
        if (m_baseURI == nullptr) PdfSetError(-1);
      }
      base.free();
    }
    uri.free();
  } else {
    m_ok = 0;
  }
  root.free();
}

int32_t PdfCatalog::getNumPages() {
  if (m_numPages != -1) return m_numPages;
  if (m_xref == nullptr) return 0;
  PdfObject root;
  int32_t n = 0;
  m_xref->fetch(m_xref->getRootNum(), m_xref->getRootGen(), &root);
  if (root.isDict()) {
    PdfObject pages;
    root.dict->lookup("Pages", &pages);
    if (pages.isDict()) {
      PdfObject count;
      pages.dict->lookup("Count", &count);
      if (count.isInt()) {
        n = count.intg;
      } else if (count.isReal() && count.real > -2147483648.0 && count.real < 2147483648.0) {
        n = static_cast<int32_t>(count.real);
      }
      count.free();
      m_numPages = n;
    }
    pages.free();
  }
  root.free();
  return n;
}

PdfPage* PdfCatalog::getPage(int32_t n) {
  if (n < 1) return nullptr;
  if (n > m_pagesLoaded && !loadPages(n, false)) return nullptr;
  return m_pages[n - 1];
}

const PdfPageRef* PdfCatalog::getPageRef(int32_t n) {
  if (n < 1) return nullptr;
  if (n > m_pagesLoaded && !loadPages(n, false)) return nullptr;
  return &m_pageRefs[n - 1];
}

int32_t PdfCatalog::findPage(int32_t num, int32_t gen) {
  int32_t count = getNumPages();
  for (int32_t n = 1; n <= count; ++n) {
    const PdfPageRef* ref = getPageRef(n);
    if (ref == nullptr) return 0;
    if (ref->num == num && ref->gen == gen) return n;
  }
  return 0;
}

bool PdfCatalog::growSlots(int32_t n) {
  if (n <= m_numSlots) return true;
  // The slots grow with the pages actually found: a "Count" of two billion
  // costs nothing until that many pages exist.
  int32_t cap = m_numSlots < 16 ? 16 : m_numSlots;
  while (cap < n) cap = cap > (1 << 29) ? n : cap * 2;
  void* pages = PdfMem::reallocArray(m_pages, cap, sizeof(*m_pages));
  if (pages == nullptr) {
    PdfSetError(-1);
    return false;
  }
  m_pages = static_cast<PdfPage**>(pages);
  void* refs = PdfMem::reallocArray(m_pageRefs, cap, sizeof(*m_pageRefs));
  if (refs == nullptr) {
    PdfSetError(-1);
    return false;
  }
  m_pageRefs = static_cast<PdfPageRef*>(refs);
  for (int32_t i = m_numSlots; i < cap; ++i) {
    m_pages[i] = nullptr;
    m_pageRefs[i].num = -1;
    m_pageRefs[i].gen = -1;
  }
  m_numSlots = cap;
  return true;
}

bool PdfCatalog::pushNode(PdfObject* dict, int32_t num, int32_t gen, PdfPageAttrs* attrs) {
  if (m_stackLen == m_stackCap) {
    int32_t cap = m_stackCap == 0 ? 8 : m_stackCap * 2;
    void* grown = PdfMem::reallocArray(m_stack, cap, sizeof(*m_stack));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_stack = static_cast<WalkNode*>(grown);
    m_stackCap = cap;
  }
  WalkNode* node = &m_stack[m_stackLen++];
  dict->copy(&node->dict);
  node->ref.num = num;
  node->ref.gen = gen;
  node->attrs = attrs;
  node->kidIndex = 0;
  return true;
}

void PdfCatalog::popNode() {
  WalkNode* node = &m_stack[--m_stackLen];
  node->dict.free();
  delete node->attrs;
  if (m_stackLen > 0) ++m_stack[m_stackLen - 1].kidIndex;
}

bool PdfCatalog::startWalk() {
  if (m_xref == nullptr) return false;
  PdfObject root;
  m_xref->fetch(m_xref->getRootNum(), m_xref->getRootGen(), &root);
  bool ok = false;
  if (root.isDict()) {
    PdfObject ref;
    root.dict->lookupNF("Pages", &ref);
    if (ref.isRef() && ref.ref.num >= 0 && ref.ref.num < m_xref->getSize()) {
      PdfObject pages;
      ref.fetch(m_xref, &pages);
      if (pages.isDict()) {
        getNumPages();
        PdfPageAttrs* attrs = new PdfPageAttrs(nullptr, pages.dict);
        if (attrs != nullptr) {
          if (m_visitedNodes.add(ref.ref.num) &&
              pushNode(&pages, ref.ref.num, ref.ref.gen, attrs)) {
            m_pagesLoaded = 0;
            ok = true;
          } else {
            delete attrs;
          }
        }
      }
      pages.free();
    }
    ref.free();
  }
  root.free();
  return ok;
}

bool PdfCatalog::loadPages(int32_t n, bool strict) {
  if (m_stack == nullptr && !startWalk()) return false;
  while (m_pagesLoaded < n) {
    if (m_stackLen == 0) return false;
    WalkNode* top = &m_stack[m_stackLen - 1];
    PdfObject kids;
    top->dict.dict->lookup("Kids", &kids);
    if (!kids.isArray()) {
      kids.free();
      return false;
    }
    if (top->kidIndex >= kids.array->getLength()) {
      kids.free();
      popNode();
      continue;
    }
    PdfObject ref;
    kids.array->getNF(top->kidIndex, &ref);
    kids.free();
    if (!ref.isRef()) {
      ref.free();
      return false;
    }
    // A kid that is a node already entered (an ancestor, or a node shared
    // with another branch) is skipped: every node is walked once.
    if (m_visitedNodes.contains(ref.ref.num)) {
      ++top->kidIndex;
      continue;
    }
    PdfObject kid;
    ref.fetch(m_xref, &kid);
    bool isPage = false, isNode = false;
    if (kid.isDict()) {
      PdfObject type;
      kid.dict->lookup("Type", &type);
      if (type.isName("Page")) {
        isPage = true;
      } else if (kid.dict->hasKey("Kids")) {
        isNode = true;
      } else if (strict) {
        // Not a page to the strict walk, but left in place so that a later
        // lenient walk takes it as one.
        type.free();
        kid.free();
        return false;
      } else {
        isPage = true;
      }
      type.free();
    }
    if (!isPage && !isNode) {
      kid.free();
      ++top->kidIndex;
      return false;
    }
    PdfPageAttrs* attrs = new PdfPageAttrs(top->attrs, kid.dict);
    if (attrs == nullptr) {
      kid.free();
      return false;
    }
    if (isPage) {
      PdfPage* page = new PdfPage(m_xref, m_pagesLoaded + 1, kid.dict, ref.ref.num, ref.ref.gen, attrs);
      kid.free();
      if (page == nullptr) {
        delete attrs;
        return false;
      }
      if (!page->isOk() || m_pagesLoaded == m_numPages || !growSlots(m_pagesLoaded + 1)) {
        delete page;
        return false;
      }
      m_pages[m_pagesLoaded] = page;
      m_pageRefs[m_pagesLoaded].num = ref.ref.num;
      m_pageRefs[m_pagesLoaded].gen = ref.ref.gen;
      ++m_pagesLoaded;
      ++top->kidIndex;
    } else {
      bool pushed = m_visitedNodes.add(ref.ref.num) && pushNode(&kid, ref.ref.num, ref.ref.gen, attrs);
      kid.free();
      if (!pushed) {
        delete attrs;
        return false;
      }
    }
    // The step is complete: an exhausted time budget leaves here and the
    // next call goes on with the next kid.
    if (m_pagesLoaded % 20 == 0) PdfProgressStep();
    PdfCheckTimeBudget();
  }
  return true;
}

PdfObject* PdfCatalog::cachedRootEntry(PdfObject* slot, const char* key) {
  if (slot->isNone() && m_xref != nullptr) {
    PdfObject root;
    m_xref->fetch(m_xref->getRootNum(), m_xref->getRootGen(), &root);
    if (root.isDict()) {
      root.dict->lookup(key, slot);
    } else {
      slot->initNull();
    }
    root.free();
  }
  return slot;
}

PdfObject* PdfCatalog::getDests() { return cachedRootEntry(&m_dests, "Dests"); }

PdfObject* PdfCatalog::getNameDict() { return cachedRootEntry(&m_nameDict, "Names"); }

PdfObject* PdfCatalog::getOutline() { return cachedRootEntry(&m_outline, "Outlines"); }

PdfObject* PdfCatalog::getStructTreeRoot() {
  return cachedRootEntry(&m_structTreeRoot, "StructTreeRoot");
}

PdfNameTree* PdfCatalog::getDestsTree() {
  if (m_destsTree == nullptr) {
    m_destsTree = new PdfNameTree(m_xref);
    if (m_destsTree == nullptr) return nullptr;
    PdfObject* names = getNameDict();
    if (names->isDict()) {
      PdfObject dests;
      names->dict->lookup("Dests", &dests);
      m_destsTree->parse(&dests);
      dests.free();
    }
  }
  return m_destsTree;
}

PdfLinkDest* PdfCatalog::findDest(const PdfString* name) {
  PdfObject value;
  value.initNull();
  PdfObject* dests = getDests();
  if (dests->isDict()) {
    // Dictionary keys are C strings: a name with a 0 byte cannot be there.
    dests->dict->lookup(name->getCString(), &value);
  }
  if (value.isNull()) {
    PdfNameTree* tree = getDestsTree();
    if (tree == nullptr || !tree->lookup(name, &value)) {
      value.free();
      return nullptr;
    }
  }
  PdfObject arr;
  if (value.isArray()) {
    arr = value;
  } else if (value.isDict()) {
    value.dict->lookup("D", &arr);
    value.free();
  } else {
    arr.initNull();
    value.free();
  }
  PdfLinkDest* dest = nullptr;
  if (arr.isArray()) {
    dest = new PdfLinkDest(arr.array);
    if (dest != nullptr && !dest->isOk()) {
      delete dest;
      dest = nullptr;
    }
  }
  arr.free();
  return dest;
}

PdfString* PdfCatalog::readMetadata() {
  PdfObject* meta = cachedRootEntry(&m_metadata, "Metadata");
  if (!meta->isStream()) return nullptr;
  PdfString* s = new PdfString();
  if (s == nullptr) return nullptr;
  meta->stream->reset();
  char buf[4096];
  int n;
  while ((n = meta->stream->getBlock(buf, sizeof(buf))) > 0) s->append(buf, n);
  meta->stream->close();
  return s;
}
