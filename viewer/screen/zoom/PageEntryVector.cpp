/*
 * Keeps a gapless table of entry pointers by shifting neighbours one slot on insertion and
 * removal; deleting entries is left to the caller.
 */
#include "viewer/screen/zoom/PageEntryVector.h"

PageEntryVector::~PageEntryVector() = default;

bool PageEntryVector::insertAt(int32_t index, PageEntry* entry) {
  const int32_t n = entryCount();
  if (entry == nullptr || index < 0 || index > n) return false;
  if (!resize(static_cast<uint32_t>(n) + 1)) return false;
  // Runs from the new last slot down, so each entry moves into a slot already vacated.
  for (int32_t i = n; i > index; --i) {
    setAt(static_cast<uint32_t>(i), takeAt(static_cast<uint32_t>(i - 1)));
  }
  return setAt(static_cast<uint32_t>(index), entry);
}

PageEntry* PageEntryVector::takeOut(int32_t index) {
  const int32_t n = entryCount();
  if (index < 0 || index >= n) return nullptr;
  auto* entry = static_cast<PageEntry*>(takeAt(static_cast<uint32_t>(index)));
  for (int32_t i = index; i + 1 < n; ++i) {
    setAt(static_cast<uint32_t>(i), takeAt(static_cast<uint32_t>(i + 1)));
  }
  resize(static_cast<uint32_t>(n) - 1);
  return entry;
}
