// DocxOleObject: the record of an object a DOCX document embeds (the content
// of its type-28 frame, whose shape format shows the object's preview). The
// object is a part of the package: a compound file holding the native data
// (".bin" parts) or the embedded file itself. The package is the
// document's and outlives the frames; a record copied by the model holds
// the part's bytes, so that the copy needs no package (it may go into
// another document).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "kwp/layout/OleObjectRecord.h"

struct DocxDrawingNode;
class KrOleObject;
class OoxmlPackage;

// What a DrawingML graphic frame says of the object it embeds (p:oleObj):
// the relationship to its part, its names, the size of its image and
// whether it shows as an icon; `part` is the part holding the frame.
struct DmlOleObject {
  KrString relationshipId, name, progId, spid, part;
  int32_t imageWidth = 0, imageHeight = 0;  // twips
  int32_t showAsIcon = 0;

  // Reads the element's attributes (its children are not the object's).
  void read(const DocxDrawingNode& oleObj, const KrString& holder);
};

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
  // A copy holding the part's bytes (taken out of the package once and
  // shared by the copies of copies); it extracts from them, without the
  // package. When the part cannot be read, a copy over the same package.
  OleObject* copyWithSource() const override;
  // The record read from the document reaches its data through the
  // document's package; a copy holds it.
  bool copyStandsAlone() const override { return m_bytes != nullptr; }
  const KrOleObject* object() const { return m_object; }
  // The frame's account of the object (empty for a VML preview's).
  const DmlOleObject& graphic() const { return m_graphic; }
  void setGraphic(const DmlOleObject& g) { m_graphic = g; }

 private:
  DmlOleObject m_graphic;
  std::shared_ptr<const std::vector<uint8_t>> m_bytes;  // the part's, in a copy
  OoxmlPackage* m_package;          // borrowed; null in a copy holding the bytes
  KrOleObject* m_object = nullptr;  // owned, made by the first extract
};
