// OleObject: the base of the embedded-object records that frames of type 28
// carry as content (every type-28 content is one of this family): a kind, a
// storage mode, an owned name, two more strings and an owned chain of
// sub-objects. The records of this folder derive from it (OleObjectRecord,
// OleLinkRecord, HwpObjectRecord), and the readers' objects from those.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpObject.h"

class OleObject : public KwpObject {
 public:
  // Takes ownership of name (may be null).
  OleObject(int32_t kind, int32_t storageMode, KrString* name);
  ~OleObject() override;
  OleObject(const OleObject&) = delete;
  OleObject& operator=(const OleObject&) = delete;

  // What the record's source yields when the object is taken out; 0 when
  // the record cannot extract anything (this base: the records that can
  // override it).
  virtual int32_t extract() { return 0; }
  // The record class (the engine runs without run-time type information):
  // 0 this base, 1 OleObjectRecord, 2 OleLinkRecord, 7 HwpObjectRecord.
  virtual int32_t recordClass() const { return 0; }
  // A copy that still reaches the object's data, for records whose data
  // lives outside the record (a package part, a storage); null where the
  // record class copies only its fields.
  virtual OleObject* copyWithSource() const { return nullptr; }
  // Whether a copy of the record reaches its data without the document it
  // was read from (the data is the record's own or shared with it), so the
  // copy may go into another document.
  virtual bool copyStandsAlone() const { return true; }

  int32_t kind() const { return m_nKind; }
  int32_t storageMode() const { return m_nStorageMode; }
  const KrString* name() const { return m_pName; }
  // Replaces the owned name (may be null).
  void setName(KrString* name);
  // A new copy of the name, or null when there is none.
  KrString* copyName() const;
  // The owned chain of sub-objects.
  OleObject* nextObject() const { return m_pNextObject; }
  void setNextObject(OleObject* next);

  KrString m_strings[2];

 protected:
  // Releases the owned name now (the derived destructor's order).
  void releaseName();

 private:
  int32_t m_nKind;
  int32_t m_nStorageMode;
  KrString* m_pName;         // owned
  OleObject* m_pNextObject;  // owned
};
