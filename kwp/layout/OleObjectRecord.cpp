/*
 * Builds and copies records, giving each clone a name of its own so that both can be deleted
 * independently.
 */
#include "kwp/layout/OleObjectRecord.h"

OleObjectRecord::OleObjectRecord(int32_t kind, int32_t storageMode, KrString* name, int32_t wordA,
                                 int32_t wordB)
    : OleObject(kind, storageMode, name), m_nWordA(wordA), m_nWordB(wordB) {}

OleObjectRecord* OleObjectRecord::clone(const OleObjectRecord* source) {
  if (source == nullptr) return nullptr;
  auto* copy = new OleObjectRecord(source->kind(), source->storageMode(), source->copyName(),
                                   source->m_nWordA, source->m_nWordB);
  // The constructor does not take these two; the clone refers to the same extracted file.
  copy->m_extractedPath = source->m_extractedPath;
  copy->m_nExtractError = source->m_nExtractError;
  return copy;
}
