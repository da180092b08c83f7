/*
 * Manages the name and the chain of sub-objects, both owned through raw pointers: setting a new
 * one deletes the old.
 */
#include "kwp/layout/OleObject.h"

OleObject::OleObject(int32_t kind, int32_t storageMode, KrString* name)
    : m_nKind(kind), m_nStorageMode(storageMode), m_pName(name), m_pNextObject(nullptr) {}

OleObject::~OleObject() {
  releaseName();
  // The chain is deleted iteratively: a long chain must not exhaust the stack.
  OleObject* next = m_pNextObject;
  m_pNextObject = nullptr;
  while (next != nullptr) {
    OleObject* after = next->m_pNextObject;
    // Unlinked before the delete, so its own destructor finds no chain and does not recurse.
    next->m_pNextObject = nullptr;
    delete next;
    next = after;
  }
}

void OleObject::setName(KrString* name) {
  // Setting the same pointer again must not delete the name being kept.
  if (name == m_pName) return;
  delete m_pName;
  m_pName = name;
}

KrString* OleObject::copyName() const {
  return m_pName != nullptr ? new KrString(*m_pName) : nullptr;
}

void OleObject::setNextObject(OleObject* next) {
  if (next == m_pNextObject) return;
  delete m_pNextObject;
  m_pNextObject = next;
}

void OleObject::releaseName() {
  delete m_pName;
  m_pName = nullptr;
}
