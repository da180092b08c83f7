// PptOleObject: the embedded-object record of a binary presentation's
// object shape (kind 3): its type (1 an OLE embedding, 2 a media object,
// 4 other), named by the object's path, over a copy of the object's storage
// record from the document stream (its ExOleObjStg, plain or compressed).
// Taking the object out writes its native data to a file for the host
// (image/KrOleObject); nothing is ever run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kwp/layout/OleObjectRecord.h"
#include "ppt/model/SlideEmbeddedObject.h"

class KrOleObject;
class KrStream;

class PptOleObject : public OleObjectRecord {
 public:
  // `record` (shared, may be null: nothing to take out) holds the storage
  // record from its header on.
  PptOleObject(int32_t type, const std::u16string& path, std::shared_ptr<const std::vector<uint8_t>> record);
  ~PptOleObject() override;

  int32_t type() const { return m_nWordA; }
  // 1 when the object's native data was written out; the file is then at
  // object()->path().
  int32_t extract() override;
  // The same type and name over the same (shared) storage record.
  OleObject* copyWithSource() const override;
  const KrOleObject* object() const { return m_object; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> m_record;
  KrStream* m_stream = nullptr;     // owned, over the record, made by the first extract
  KrOleObject* m_object = nullptr;  // owned, reads m_stream
};

// The embedded object of a shape: makes one PptOleObject per frame, all
// sharing the copied record.
class PptOleSource : public SlideEmbeddedObject {
 public:
  PptOleSource(int32_t type, std::u16string path, std::shared_ptr<const std::vector<uint8_t>> record)
      : m_type(type), m_path(std::move(path)), m_record(std::move(record)) {}
  OleObject* createRecord() const override;
  int32_t type() const { return m_type; }
  const std::u16string& path() const { return m_path; }
  const std::vector<uint8_t>* record() const { return m_record.get(); }

 private:
  int32_t m_type;
  std::u16string m_path;
  std::shared_ptr<const std::vector<uint8_t>> m_record;
};
