// DocOleObject: the record of an embedded OLE object of a Word 97 document
// (the content of its type-28 frame). The object lives in the document's
// "ObjectPool" storage under "_" and its picture location; the record keeps
// the compound file open (shared with the filter) so that the object can be
// taken out after the load, and hands its native data over through
// OleStorageObject. A record copied by the model keeps only the location.
#pragma once

#include <cstdint>
#include <memory>

#include "kwp/layout/OleObjectRecord.h"

class KrOleObject;
class KrStorage;

class DocOleObject : public OleObjectRecord {
 public:
  // `storage` may be null (a document parsed from bytes): nothing extracts.
  DocOleObject(std::shared_ptr<KrStorage> storage, uint32_t location);
  ~DocOleObject() override;

  uint32_t location() const { return static_cast<uint32_t>(m_nWordA); }
  // 1 when the object's native data was written out (or named a link);
  // the file is then at path().
  int32_t extract() override;
  // The same entry of the same (shared) storage.
  OleObject* copyWithSource() const override;
  // The extraction's outcome: what it found, its error and its file.
  const KrOleObject* object() const { return m_object; }

 private:
  std::shared_ptr<KrStorage> m_storage;
  KrOleObject* m_object = nullptr;  // owned, made by the first extract
};
