/*
 * Keeps 32-bit values in one block that grows when a push finds it full and shrinks after
 * removals, by a fixed increment or else by doubling and halving.
 */
#include "pdf/font/PdfGrowArray.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"

PdfGrowArray::PdfGrowArray() : capacity(8), count(0), increment(0) {
  data = static_cast<uint32_t*>(PdfMem::allocArray(8, sizeof(uint32_t)));
  if (data == nullptr) {
    PdfSetError(-1);
    capacity = 0;
  }
}

bool PdfGrowArray::grow() {
  int32_t step = increment >= 1 ? increment : (capacity > 0 ? capacity : 8);
  // Keeps the new size in bytes within int32_t; on failure the contents and capacity stay as they
  // were.
  if (capacity > INT32_MAX / 4 - step) {
    PdfSetError(-1);
    return false;
  }
  auto* d = static_cast<uint32_t*>(PdfMem::reallocArray(data, capacity + step, sizeof(uint32_t)));
  if (d == nullptr) {
    PdfSetError(-1);
    return false;
  }
  data = d;
  capacity += step;
  return true;
}

void PdfGrowArray::shrink() {
  int32_t step = increment >= 1 ? increment : capacity / 2;
  // Never cuts into live elements or down to zero slots.
  if (step < 1 || capacity - step < 1 || capacity - step < count) return;
  auto* d = static_cast<uint32_t*>(PdfMem::reallocArray(data, capacity - step, sizeof(uint32_t)));
  if (d == nullptr) return;  // the larger buffer stays: nothing is lost
  data = d;
  capacity -= step;
}

bool PdfGrowArray::push(uint32_t value) {
  if (count >= capacity && !grow()) return false;
  data[count++] = value;
  return true;
}

uint32_t PdfGrowArray::remove(int32_t index) {
  if (index < 0 || index >= count) return 0;
  uint32_t v = data[index];
  std::memmove(data + index, data + index + 1, size_t(count - index - 1) * sizeof(uint32_t));
  --count;
  // Uses the count after removal: with capacity 16 and no increment, dropping to 8 elements halves
  // the block to 8.
  int32_t step = increment >= 1 ? increment : capacity / 2;
  if (step <= capacity - count) shrink();
  return v;
}

void PdfGrowArray::free() {
  PdfMem::free(data);
  data = nullptr;
  capacity = count = 0;
}
