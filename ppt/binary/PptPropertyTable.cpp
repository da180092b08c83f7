#include "ppt/binary/PptPropertyTable.h"

#include <cstddef>

void PptPropertyTable::read(const uint8_t* body, uint32_t length, uint32_t n) {
  m_entries.clear();
  m_complexAt.clear();
  m_pComplex = nullptr;
  m_nComplex = 0;
  m_bComplexOk = false;
  if (body == nullptr) return;
  const uint32_t fit = length / 6;
  const bool whole = n <= fit;
  if (!whole) n = fit;
  m_entries.reserve(n);
  uint64_t complex = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = body + 6 * i;
    PptProperty e{static_cast<uint16_t>(p[0] | (p[1] << 8)),
                  static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[3]) << 8) |
                      (static_cast<uint32_t>(p[4]) << 16) | (static_cast<uint32_t>(p[5]) << 24)};
    m_entries.push_back(e);
    m_complexAt.push_back(static_cast<uint32_t>(complex > 0xFFFFFFFFu ? 0xFFFFFFFFu : complex));
    if (e.isComplex()) complex += e.value;
  }
  if (whole) {
    m_pComplex = body + 6 * n;
    m_nComplex = length - 6 * n;
    m_bComplexOk = true;
  }
}

const PptProperty* PptPropertyTable::find(uint16_t number) const {
  for (const PptProperty& e : m_entries) {
    if (e.number() == number) return &e;
  }
  return nullptr;
}

const uint8_t* PptPropertyTable::complexData(uint16_t number, uint32_t* size) const {
  if (!m_bComplexOk) return nullptr;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const PptProperty& e = m_entries[i];
    if (e.number() != number) continue;
    if (!e.isComplex()) return nullptr;
    const uint32_t at = m_complexAt[i];
    if (at > m_nComplex || e.value > m_nComplex - at) return nullptr;
    if (size != nullptr) *size = e.value;
    return m_pComplex + at;
  }
  return nullptr;
}
