/*
 * Inserts a run of cells into a line's cell list by opening a gap and copying the source over it.
 */
#include "kwp/view/KwpCharArray.h"

#include <cstring>

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpItemList.h"

bool KwpCharArray::insertRange(KwpItemList* destination, int32_t index, const KwpItemList* source) {
  if (destination == nullptr || source == nullptr || destination == source) return false;
  uint32_t n = source->count();
  uint32_t count = destination->count();
  if (n == 0 || index < 0 || static_cast<uint32_t>(index) > count) return false;
  // Lines share cell storage with their copies; write into our own.
  destination->detach();
  uint32_t size = count * sizeof(KwpChar);
  uint32_t gap = n * sizeof(KwpChar);
  // Sizes and offsets here are in bytes, not cells. The destination pointer is fetched only after
  // the gap is open, since growing may move the storage.
  if (!destination->insertGap(size + gap, static_cast<uint32_t>(index) * sizeof(KwpChar), gap)) {
    return false;
  }
  std::memcpy(destination->elementAt(static_cast<uint32_t>(index)), source->elementAt(0), gap);
  return true;
}
