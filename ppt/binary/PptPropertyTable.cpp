#include "ppt/binary/PptPropertyTable.h"

#include <cstddef>

void PptPropertyTable::read(const uint8_t* body, uint32_t length, uint32_t n) {
  m_entries.clear();
  m_complex.clear();
  if (body == nullptr) return;
  const uint32_t fit = length / 6;
  const bool whole = n <= fit;
  if (!whole) n = fit;
  m_entries.reserve(n);
  m_complex.reserve(n);
  const uint8_t* data = body + 6 * n;
  const uint32_t dataLength = length - 6 * n;
  uint64_t complex = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = body + 6 * i;
    PptProperty e{static_cast<uint16_t>(p[0] | (p[1] << 8)),
                  static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[3]) << 8) |
                      (static_cast<uint32_t>(p[4]) << 16) | (static_cast<uint32_t>(p[5]) << 24)};
    // Numbers past the table's 1024 properties end it; a complex property
    // without data is not given at all.
    if (e.number() > 1023) break;
    if (e.isComplex() && e.value == 0) continue;
    if (e.isComplex() && e.number() == 0x0145 && whole && complex + 6 <= dataLength) {
      // Some writers give the vertices' length without their 6-byte array
      // header (element sizes of 0xFFF0 and up are a quarter of their
      // negation).
      const uint8_t* h = data + complex;
      const uint64_t count = static_cast<uint64_t>(h[0] | (h[1] << 8));
      const int16_t element = static_cast<int16_t>(h[4] | (h[5] << 8));
      const uint64_t each = element < 0 ? static_cast<uint64_t>(-static_cast<int32_t>(element)) / 4
                                        : static_cast<uint64_t>(element);
      if (count * each == e.value && e.value <= 0xFFFFFFFFu - 6) e.value += 6;
    }
    // Complex data are offered only when the whole table was read and they
    // lie inside its data block.
    const bool inside = whole && e.isComplex() && complex <= dataLength && e.value <= dataLength - complex;
    // A number given again takes the later value (a boolean group keeps the
    // earlier bits the later word does not use); its data stay the first.
    PptProperty* again = nullptr;
    for (PptProperty& old : m_entries) {
      if (old.number() == e.number()) again = &old;
    }
    if (again != nullptr) {
      again->value = (e.number() & 0x3F) == 0x3F ? e.value | (again->value & ~(e.value >> 16)) : e.value;
      const size_t k = static_cast<size_t>(again - m_entries.data());
      // The first data, now of the later length, must still lie in the block.
      if (m_complex[k] != nullptr && again->value > dataLength - static_cast<uint32_t>(m_complex[k] - data)) {
        m_complex[k] = nullptr;
      }
    } else {
      m_entries.push_back(e);
      m_complex.push_back(inside ? data + complex : nullptr);
    }
    if (e.isComplex()) complex += e.value;
  }
}

const PptProperty* PptPropertyTable::find(uint16_t number) const {
  for (const PptProperty& e : m_entries) {
    if (e.number() == number) return &e;
  }
  return nullptr;
}

const uint8_t* PptPropertyTable::complexData(uint16_t number, uint32_t* size) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const PptProperty& e = m_entries[i];
    if (e.number() != number) continue;
    if (!e.isComplex() || m_complex[i] == nullptr) return nullptr;
    if (size != nullptr) *size = e.value;
    return m_complex[i];
  }
  return nullptr;
}

void PptPropertyTable::inheritFrom(const PptPropertyTable& parent) {
  for (size_t i = 0; i < parent.m_entries.size(); ++i) {
    const PptProperty& p = parent.m_entries[i];
    PptProperty* mine = nullptr;
    for (PptProperty& e : m_entries) {
      if (e.number() == p.number()) {
        mine = &e;
        break;
      }
    }
    if ((p.number() & 0x3F) == 0x3F && mine != nullptr) {
      // The parent's given bits this table does not give itself.
      const uint32_t given = ((p.value | p.inherited) >> 16) & ~(mine->value >> 16) & 0xFFFFu;
      mine->value = (mine->value & ~given) | (p.value & given);
      mine->inherited |= given << 16;
      continue;
    }
    if (mine != nullptr) continue;
    PptProperty copy = p;
    copy.inherited = (p.number() & 0x3F) == 0x3F ? ((p.value >> 16) << 16) | p.inherited : 1;
    m_entries.push_back(copy);
    m_complex.push_back(parent.m_complex[i]);
  }
}
