/*
 * Decodes a counted array through a local cursor, testing each length before touching the bytes.
 * Old elements are cleared first, so a failed read leaves count 0.
 */
#include "ppt/model/VertexArray.h"

#include <new>

namespace {

bool read16(const uint8_t* data, uint32_t size, uint32_t* at, uint16_t* out) {
  // Subtracting after the first test avoids the wrap that *at + 2 could have near the 32-bit
  // limit.
  if (*at > size || size - *at < 2) return false;
  *out = static_cast<uint16_t>(data[*at] | (data[*at + 1] << 8));
  *at += 2;
  return true;
}

}  // namespace

bool VertexArray::read(const uint8_t* data, uint32_t size, uint32_t* position) {
  m_elements.clear();
  if (data == nullptr || position == nullptr) return false;
  uint32_t at = *position;
  uint16_t count = 0;
  if (!read16(data, size, &at, &count)) return false;
  // The mask drops the top two bits, so 0x43A9 is a marker too.
  if ((count & 0x3FFF) == 0x3A9) {
    if (at > size || size - at < 4) return false;
    at += 4;
    if (!read16(data, size, &at, &count)) return false;
  }
  // Earlier failures leave *position alone; from here it moves even on false. Without a marker,
  // starting at 0, a wrong element size leaves it at 6, and three elements read whole leave it at
  // 18.
  if (!read16(data, size, &at, &m_nAllocated) || !read16(data, size, &at, &m_nElementSize)) {
    *position = at;
    return false;
  }
  *position = at;
  if (m_nElementSize != 4) return false;
  // The elements must lie in the bytes: a count from the file is never
  // allocated beyond them.
  if (static_cast<uint64_t>(count) * 4 > size - at) return false;
  try {
    m_elements.resize(count);
  } catch (const std::bad_alloc&) {
    m_elements.clear();
    return false;
  }
  for (uint16_t i = 0; i < count; ++i, at += 4) {
    m_elements[i] = static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
                    (static_cast<uint32_t>(data[at + 2]) << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
  }
  *position = at;
  return true;
}
