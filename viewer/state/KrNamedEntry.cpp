/*
 * Builds a named entry with its defaults and hands out its flags' addresses, null for a null
 * entry.
 */
#include "viewer/state/KrNamedEntry.h"

KrNamedEntry::KrNamedEntry() : m_name(""), m_nValue(1), m_bFlag1(0), m_bFlag2(0), m_nValue2(0) {}

uint8_t* KrNamedEntryFirstFlag(KrNamedEntry* entry) {
  return entry != nullptr ? &entry->m_bFlag1 : nullptr;
}

uint8_t* KrNamedEntrySecondFlag(KrNamedEntry* entry) {
  return entry != nullptr ? &entry->m_bFlag2 : nullptr;
}
