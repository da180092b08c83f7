// VertexArray: an array of 32-bit elements as the drawing records store
// one in a property's complex data: a 16-bit element count, the allocated
// count and the element size, then the elements. A binary presentation's
// table group keeps its table property and the array of its second table
// property in one.
#pragma once

#include <cstdint>
#include <vector>

class VertexArray {
 public:
  // Reads the array at *position of the bytes and moves the position past
  // what was read. A count whose low 14 bits are 0x3A9 is a marker: four
  // bytes follow it, then the real count. Only arrays of 4-byte elements
  // are read: any other element size, or elements the bytes do not hold,
  // give count 0 and false. Little-endian throughout.
  bool read(const uint8_t* data, uint32_t size, uint32_t* position);

  uint16_t count() const { return static_cast<uint16_t>(m_elements.size()); }
  uint16_t allocated() const { return m_nAllocated; }
  uint16_t elementSize() const { return m_nElementSize; }
  uint32_t at(uint16_t i) const { return i < m_elements.size() ? m_elements[i] : 0; }

  // The table property of a table group (the value this array belongs to).
  uint32_t value = 0;

 private:
  uint16_t m_nAllocated = 4;
  uint16_t m_nElementSize = 4;
  std::vector<uint32_t> m_elements;
};
