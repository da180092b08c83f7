/*
 * Creates the object of a pool entry on the first extract and passes each extraction on to it.
 */
#include "word/DocOleObject.h"

#include <cstdio>
#include <new>

#include "common/text/KrString.h"
#include "image/KrOleObject.h"
#include "storage/KrStorage.h"

DocOleObject::DocOleObject(std::shared_ptr<KrStorage> storage, uint32_t location)
    : OleObjectRecord(KrOleObject::kDocObjectPool, 1, nullptr, static_cast<int32_t>(location), 0),
      m_storage(std::move(storage)) {}

DocOleObject::~DocOleObject() { delete m_object; }

// The copy shares the storage but not m_object: it makes its own at its first extract, so neither
// record deletes the other's. Running out of memory gives null instead of an exception.
OleObject* DocOleObject::copyWithSource() const {
  try {
    return new DocOleObject(m_storage, location());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int32_t DocOleObject::extract() {
  if (m_object == nullptr) {
    // The pool entry is named by the location in decimal.
    char id[16];
    std::snprintf(id, sizeof id, "%u", location());
    m_object = new OleStorageObject(KrOleObject::kDocObjectPool, 0, 0, m_storage.get(), nullptr, 0,
                                    KrString(id));
    if (m_object == nullptr) return 0;
  }
  return m_object->extract();
}
