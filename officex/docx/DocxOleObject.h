// DocxOleObject: the record of an object a DOCX document embeds (the content
// of its type-28 frame, whose shape format shows the object's preview). The
// object is a part of the package: a compound file holding the native data
// (".bin" parts) or the embedded file itself. The package is the
// document's and outlives the frames; a record copied by the model keeps
// only the part's name.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "kwp/layout/OleObjectRecord.h"

class KrOleObject;
class OoxmlPackage;

class DocxOleObject : public OleObjectRecord {
 public:
  // `package` is borrowed (may be null: nothing extracts); `part` is the
  // part's name in the package; `progId` the program the file names.
  DocxOleObject(OoxmlPackage* package, const KrString& part, const KrString& progId);
  ~DocxOleObject() override;

  const KrString& part() const { return m_strings[0]; }
  const KrString& progId() const { return m_strings[1]; }
  // 0 the part is a compound file with the native data, 3 the file itself.
  int32_t mode() const { return m_nWordA; }
  // 1 when the object was written out (its file is at the extraction's
  // path()).
  int32_t extract() override;
  const KrOleObject* object() const { return m_object; }

 private:
  OoxmlPackage* m_package;          // borrowed
  KrOleObject* m_object = nullptr;  // owned, made by the first extract
};
