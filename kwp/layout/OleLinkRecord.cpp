/*
 * Builds and copies link records; the constructor derives the link flag from the target, so a
 * clone works it out anew.
 */
#include "kwp/layout/OleLinkRecord.h"

OleLinkRecord::OleLinkRecord(int32_t firstWord, int32_t kind, const KrString& target,
                             int32_t storageMode, KrString* name, int32_t lastWord)
    : OleObject(kind, storageMode, name),
      m_nFirstWord(firstWord),
      m_target(target),
      m_nLastWord(lastWord),
      m_nLinkFlag(linkFlagOf(target)) {}

OleLinkRecord* OleLinkRecord::clone(const OleLinkRecord* source) {
  if (source == nullptr) return nullptr;
  return new OleLinkRecord(source->m_nFirstWord, source->kind(), source->m_target,
                           source->storageMode(), source->copyName(), source->m_nLastWord);
}

uint8_t OleLinkRecord::linkFlagOf(const KrString& target) {
  if (target.isNull() || target.isEmpty()) return 0;
  // A match at position 0 counts like one further in, so both "file:a" and "x file:a" give 1.
  return target.find("file:", 0) >= 0 || target.find("http:", 0) >= 0 ? 1 : 0;
}
