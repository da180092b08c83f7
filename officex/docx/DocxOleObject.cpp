/*
 * Turns what a file says of an embedded object into records and writes the object out on demand.
 * The mode is worked out from the part name once, at construction, and handed to the extraction
 * object later. Data comes from one of two sources: the borrowed package, or bytes held by a copy.
 * When bytes are held they win, and such a copy has a null package.
 */
#include "officex/docx/DocxOleObject.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "common/context/KrHeap.h"
#include "image/KrOleObject.h"
#include "officex/docx/DocxDrawing.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// The test is on the last four characters and is case-sensitive: "oleObject1.bin" gives 0,
// "Sheet1.xlsx" 3. A null or shorter name also gives 3.
int32_t modeOf(const KrString& part) {
  const char* name = part.latin1();
  const size_t n = name != nullptr ? std::strlen(name) : 0;
  return n >= 4 && std::strcmp(name + n - 4, ".bin") == 0 ? 0 : 3;
}

KrString* copyOf(const KrString& s) { return new KrString(s); }

KrString textOf(const DocxDrawingNode& n, const char* name) {
  const char* v = n.attr(name);
  return KrString(v != nullptr ? v : "");
}

// EMU to twips, half away from zero, within about 22 inches.
int32_t twipsOf(const DocxDrawingNode& n, const char* name) {
  // A missing, zero or negative size becomes 0. One inch, 914400 EMU, gives 1440 twips.
  const int64_t emu = n.attrInt(name, 0);
  if (emu <= 0) return 0;
  const double twips = std::round(static_cast<double>(emu) / 635.0);
  return twips > 31680.0 ? 31680 : static_cast<int32_t>(twips);
}

}  // namespace

// Overwrites every field, so a reused record keeps nothing of an earlier frame; absent attributes
// become empty strings or 0.
void DmlOleObject::read(const DocxDrawingNode& oleObj, const KrString& holder) {
  relationshipId = textOf(oleObj, "r:id");
  name = textOf(oleObj, "name");
  progId = textOf(oleObj, "progId");
  spid = textOf(oleObj, "spid");
  imageWidth = twipsOf(oleObj, "imgW");
  imageHeight = twipsOf(oleObj, "imgH");
  const int64_t icon = oleObj.attrInt("showAsIcon", 0);
  showAsIcon = icon == 0 ? 0 : 1;
  part = holder;
}

DocxOleObject::DocxOleObject(OoxmlPackage* package, const KrString& part, const KrString& progId)
    : OleObjectRecord(KrOleObject::kPackagePart, 1, copyOf(part), modeOf(part), 0), m_package(package) {
  m_strings[0] = part;
  m_strings[1] = progId;
}

DocxOleObject::~DocxOleObject() { delete m_object; }

// Returns null when memory runs out; the caller has to check.
OleObject* DocxOleObject::copyWithSource() const {
  try {
    // A record that already holds bytes shares them, so the part is not loaded again.
    std::shared_ptr<const std::vector<uint8_t>> bytes = m_bytes;
    if (bytes == nullptr) {
      const char* name = part().latin1();
      // The package is asked for the part without its leading slash.
      if (name != nullptr && *name == '/') ++name;
      uint32_t size = 0;
      uint8_t* data = m_package != nullptr && name != nullptr ? m_package->loadPart(name, &size) : nullptr;
      if (data == nullptr) {
        // A part that cannot be read: the copy keeps to the package, as the
        // record does, and stays in this document.
        DocxOleObject* bound = new DocxOleObject(m_package, part(), progId());
        bound->m_graphic = m_graphic;
        return bound;
      }
      // The loaded buffer belongs to this method: it is copied into a vector and freed on both
      // paths, also when the copying throws.
      std::shared_ptr<std::vector<uint8_t>> held;
      try {
        held = std::make_shared<std::vector<uint8_t>>(data, data + size);
      } catch (...) {
        KrFree(data);
        throw;
      }
      KrFree(data);
      bytes = std::move(held);
    }
    DocxOleObject* copy = new DocxOleObject(nullptr, part(), progId());
    copy->m_graphic = m_graphic;
    copy->m_bytes = std::move(bytes);
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int32_t DocxOleObject::extract() {
  // The extraction object is made once and reused by later calls, so object() stays null until the
  // first one.
  if (m_object == nullptr) {
    m_object = m_bytes != nullptr
                   ? new OlePackageObject(KrOleObject::kPackagePart, 0, 0, m_bytes, part(), mode())
                   : new OlePackageObject(KrOleObject::kPackagePart, 0, 0, m_package, part(), mode(), false);
    if (m_object == nullptr) return 0;
  }
  return m_object->extract();
}
