/*
 * Turns the media target and kind into a new embedded-object record, or null when memory runs out.
 */
#include "ppt/model/SlideMediaObject.h"

#include <new>

#include "common/text/KrString.h"
#include "image/KrOleObject.h"
#include "kwp/layout/OleObjectRecord.h"

OleObject* SlideMediaObject::createRecord() const {
  try {
    // An empty target still gives a record, with a null name.
    KrString* name = m_target.empty() ? nullptr
                                      : new KrString(reinterpret_cast<const KrChar*>(m_target.data()),
                                                     static_cast<uint32_t>(m_target.size()));
    return new OleObjectRecord(KrOleObject::kPackagePart, 1, name, 2, m_nKind);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
