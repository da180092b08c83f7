// KwpPageArray: a 1-based array of pages (index 0 holds page 1) with a
// back-pointer to its document. It owns its pages, but replacing or removing
// slots never deletes them: pages are deleted explicitly (clear,
// removePages with deletion, destruction).
#pragma once

#include <cstdint>

#include "kwp/base/KwpPageVectorBase.h"

class KwpDoc;
class KwpPage;

class KwpPageArray : public KwpPageVectorBase {
 public:
  // Creates page 1 and inserts it.
  explicit KwpPageArray(KwpDoc* doc);
  ~KwpPageArray() override;

  KwpDoc* getDoc() const { return m_pDoc; }
  void setDoc(KwpDoc* doc) { m_pDoc = doc; }

  int32_t getCount() const { return static_cast<int32_t>(size()); }
  // Page n (1-based), null outside 1..count.
  KwpPage* getAt(int32_t n) const;
  static KwpPage* getAt(const KwpPageArray* array, int32_t n) {
    return array != nullptr ? array->getAt(n) : nullptr;
  }

  // Indexes outside 0..count are ignored.
  bool insertAt(int32_t index0, KwpPage* page);
  bool insertBefore(int32_t n, KwpPage* page, bool renumber);
  bool insertAfter(int32_t n, KwpPage* page, bool renumber);
  void removeRange(int32_t index0, int32_t count);
  void removePages(int32_t first, int32_t count, bool deletePages);
  void renumber(int32_t from);
  // Deletes every page and empties the array.
  void clear() override;
  void clearMasterRefs();
  bool isBlank() const;
  void releaseCaches(int32_t a, int32_t b);

 private:
  KwpDoc* m_pDoc;  // borrowed
};
