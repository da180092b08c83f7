#include "pdf/base/PdfHashTable.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"

struct PdfHashEntry : PdfHeapObject {
  PdfString* key;
  intptr_t value;
  PdfHashEntry* next;
};

struct PdfHashIter : PdfHeapObject {
  int32_t bucket;
  PdfHashEntry* entry;
};

namespace {

uint32_t Hash(const char* bytes, int32_t n) {
  uint32_t h = 0;
  for (int32_t i = 0; i < n; ++i) h = h * 17 + static_cast<uint8_t>(bytes[i]);
  return h;
}

bool Same(const PdfString* key, const char* bytes, int32_t n) {
  return key->getLength() == n && std::memcmp(key->getCString(), bytes, static_cast<size_t>(n)) == 0;
}

}  // namespace

PdfHashTable::PdfHashTable(bool deleteKeysA) : deleteKeys(deleteKeysA), size(7), len(0) {
  buckets = static_cast<PdfHashEntry**>(PdfMem::allocArray(size, sizeof(PdfHashEntry*)));
  if (buckets == nullptr) {
    PdfSetError(-1);
    size = 0;
    return;
  }
  for (int32_t i = 0; i < size; ++i) buckets[i] = nullptr;
}

PdfHashTable::~PdfHashTable() {
  for (int32_t i = 0; i < size; ++i) {
    PdfHashEntry* e = buckets[i];
    while (e != nullptr) {
      PdfHashEntry* next = e->next;
      if (deleteKeys) delete e->key;
      delete e;
      e = next;
    }
  }
  PdfMem::free(buckets);
}

void PdfHashTable::expand() {
  int32_t newSize = 2 * size + 1;
  PdfHashEntry** nb = static_cast<PdfHashEntry**>(PdfMem::allocArray(newSize, sizeof(PdfHashEntry*)));
  if (nb == nullptr) {
    PdfSetError(-1);
    return;
  }
  for (int32_t i = 0; i < newSize; ++i) nb[i] = nullptr;
  for (int32_t i = 0; i < size; ++i) {
    PdfHashEntry* e = buckets[i];
    while (e != nullptr) {
      PdfHashEntry* next = e->next;
      uint32_t b = Hash(e->key->getCString(), e->key->getLength()) % static_cast<uint32_t>(newSize);
      e->next = nb[b];
      nb[b] = e;
      e = next;
    }
  }
  PdfMem::free(buckets);
  buckets = nb;
  size = newSize;
}

void PdfHashTable::add(PdfString* key, intptr_t value) {
  if (size == 0) {
    if (deleteKeys) delete key;
    return;
  }
  if (len >= size) expand();
  PdfHashEntry* e = new PdfHashEntry;
  if (e == nullptr) {
    if (deleteKeys) delete key;
    return;
  }
  uint32_t b = Hash(key->getCString(), key->getLength()) % static_cast<uint32_t>(size);
  e->key = key;
  e->value = value;
  e->next = buckets[b];
  buckets[b] = e;
  ++len;
}

void PdfHashTable::replace(PdfString* key, intptr_t value) {
  PdfHashEntry* e = find(key->getCString(), key->getLength(), nullptr);
  if (e != nullptr) {
    e->value = value;
    if (deleteKeys) delete key;
    return;
  }
  // A replacement that would need a larger table and cannot have one is
  // dropped (add keeps its entry in the old buckets instead).
  if (len >= size && size > 0) {
    expand();
    if (len >= size) {
      if (deleteKeys) delete key;
      return;
    }
  }
  add(key, value);
}

PdfHashEntry* PdfHashTable::find(const char* bytes, int32_t n, uint32_t* bucket) const {
  if (size == 0) return nullptr;
  uint32_t b = Hash(bytes, n) % static_cast<uint32_t>(size);
  if (bucket != nullptr) *bucket = b;
  for (PdfHashEntry* e = buckets[b]; e != nullptr; e = e->next) {
    if (Same(e->key, bytes, n)) return e;
  }
  return nullptr;
}

intptr_t PdfHashTable::lookupInt(const PdfString* key) const {
  PdfHashEntry* e = find(key->getCString(), key->getLength(), nullptr);
  return e != nullptr ? e->value : 0;
}

intptr_t PdfHashTable::lookupInt(const char* key) const {
  PdfHashEntry* e = find(key, static_cast<int32_t>(std::strlen(key)), nullptr);
  return e != nullptr ? e->value : 0;
}

intptr_t PdfHashTable::removeBytes(const char* bytes, int32_t n) {
  if (size == 0) return 0;
  uint32_t b = Hash(bytes, n) % static_cast<uint32_t>(size);
  for (PdfHashEntry** link = &buckets[b]; *link != nullptr; link = &(*link)->next) {
    PdfHashEntry* e = *link;
    if (Same(e->key, bytes, n)) {
      intptr_t v = e->value;
      *link = e->next;
      if (deleteKeys) delete e->key;
      delete e;
      --len;
      return v;
    }
  }
  return 0;
}

intptr_t PdfHashTable::remove(const PdfString* key) {
  return removeBytes(key->getCString(), key->getLength());
}

intptr_t PdfHashTable::remove(const char* key) {
  return removeBytes(key, static_cast<int32_t>(std::strlen(key)));
}

void PdfHashTable::startIteration(PdfHashIter** iter) {
  *iter = new PdfHashIter;
  if (*iter == nullptr) return;
  (*iter)->bucket = -1;
  (*iter)->entry = nullptr;
}

bool PdfHashTable::nextEntry(PdfHashIter** iter, PdfString** key, intptr_t* value) {
  if (*iter == nullptr) return false;
  PdfHashIter* it = *iter;
  if (it->entry != nullptr) it->entry = it->entry->next;
  while (it->entry == nullptr) {
    if (++it->bucket >= size) {
      delete it;
      *iter = nullptr;
      return false;
    }
    it->entry = buckets[it->bucket];
  }
  *key = it->entry->key;
  *value = it->entry->value;
  return true;
}

void PdfHashTable::endIteration(PdfHashIter** iter) {
  delete *iter;
  *iter = nullptr;
}
