// PptPropertyTable: one OfficeArt property table of a shape: n entries of
// six bytes (u16 identifier word, u32 value) followed by the complex data
// of the entries whose bit 15 is set, in entry order.
#pragma once

#include <cstdint>
#include <vector>

struct PptProperty {
  uint16_t id;  // bits 0-13 the number, 14 a BLIP number, 15 complex data
  uint32_t value;
  // A boolean group: the use bits (bit << 16) whose values came from a
  // master shape's table. Another property: non-zero when it came whole.
  uint32_t inherited = 0;
  uint16_t number() const { return id & 0x3FFF; }
  bool isComplex() const { return (id & 0x8000) != 0; }
};

class PptPropertyTable {
 public:
  // Reads a table body of n entries; entries that do not fit in the body
  // are dropped, and complex data then are not offered.
  void read(const uint8_t* body, uint32_t length, uint32_t n);
  // The first entry with the number, or null.
  const PptProperty* find(uint16_t number) const;
  // The complex data of an entry: null when they do not lie inside the
  // table's data block.
  const uint8_t* complexData(uint16_t number, uint32_t* size) const;
  uint32_t count() const { return static_cast<uint32_t>(m_entries.size()); }
  // Completes the table from a master shape's: boolean values this table
  // does not give itself are taken (their use bits marked inherited), and
  // properties it lacks are taken whole with their complex data (which
  // stay in the parent's bytes).
  void inheritFrom(const PptPropertyTable& parent);

 private:
  std::vector<PptProperty> m_entries;
  // Per entry: its complex data (borrowed from the stream bytes), null when
  // it has none or they do not lie inside the table's data block.
  std::vector<const uint8_t*> m_complex;
};
