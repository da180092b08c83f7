/*
 * Keeps a vector of owned definitions in which findOrAdd gives equal definitions one index.
 * Callers of findOrAdd keep what they pass in, because the list stores a copy made with
 * KwpNumbering::copy. Matching starts at lastHit, the index found or added last, and falls back to
 * a scan from 0. The addBuiltin calls and copyFrom append without such a search.
 */
#include "kwp/model/styles/KwpNumberingList.h"

#include <new>

#include "common/text/KrString.h"

KwpNumberingList::~KwpNumberingList() {
  // deleteItem is this class's own only while the destructor runs here.
  clear();
}

void KwpNumberingList::deleteItem(void* item) { delete static_cast<KwpNumbering*>(item); }

void KwpNumberingList::clear() {
  resize(0);
  lastHit = -1;
  auxWordA = 0;
  auxWordB = 6;
}

bool KwpNumberingList::append(KwpNumbering* numbering) {
  uint32_t n = size();
  if (!resize(n + 1)) return false;
  if (!setAt(n, numbering)) {
    // Undoes the growth, so the list is as before and the caller still owns numbering.
    resize(n);
    return false;
  }
  return true;
}

int32_t KwpNumberingList::findOrAdd(const KwpNumbering& numbering) {
  // lastHit is -1 at first, for which getAt gives null and the scan decides.
  const KwpNumbering* hit = getAt(lastHit);
  if (hit != nullptr && hit->equals(numbering)) return lastHit;
  for (int32_t i = 0; i < getCount(); ++i) {
    const KwpNumbering* d = getAt(i);
    if (d != nullptr && d->equals(numbering)) {
      lastHit = i;
      return i;
    }
  }
  int32_t index = getCount();
  KwpNumbering* copy;
  try {
    copy = new KwpNumbering();
  } catch (const std::bad_alloc&) {
    return index;
  }
  copy->copy(numbering);
  if (!append(copy)) {
    delete copy;
    return index;
  }
  lastHit = index;
  return index;
}

void KwpNumberingList::addBuiltin(const KrString& faceName, int32_t kind) {
  KwpNumbering* numbering;
  try {
    numbering = new KwpNumbering();
  } catch (const std::bad_alloc&) {
    return;
  }
  numbering->initBuiltin(faceName, kind);
  if (!append(numbering)) delete numbering;
}

void KwpNumberingList::addBuiltinBullets(const KrString& faceName) {
  // In an empty list, with enough memory, kinds 1 to 6 land at indexes 0 to 5; a second call
  // appends them again.
  for (int32_t kind = 1; kind <= 6; ++kind) addBuiltin(faceName, kind);
}

void KwpNumberingList::addBuiltinNumberings(const KrString& faceName) {
  for (int32_t kind = 11; kind <= 17; ++kind) addBuiltin(faceName, kind);
}

void KwpNumberingList::copyFrom(const KwpNumberingList& source) {
  if (&source == this) return;
  resize(0);
  lastHit = source.lastHit;
  auxWordA = source.auxWordA;
  auxWordB = source.auxWordB;
  for (int32_t i = 0; i < source.getCount(); ++i) {
    const KwpNumbering* d = source.getAt(i);
    if (d == nullptr) continue;
    KwpNumbering* copy;
    try {
      copy = new KwpNumbering();
    } catch (const std::bad_alloc&) {
      return;
    }
    copy->copy(*d);
    if (!append(copy)) {
      delete copy;
      return;
    }
  }
}
