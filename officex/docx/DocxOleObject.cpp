#include "officex/docx/DocxOleObject.h"

#include <cstring>
#include <new>

#include "image/KrOleObject.h"

namespace {

int32_t modeOf(const KrString& part) {
  const char* name = part.latin1();
  const size_t n = name != nullptr ? std::strlen(name) : 0;
  return n >= 4 && std::strcmp(name + n - 4, ".bin") == 0 ? 0 : 3;
}

KrString* copyOf(const KrString& s) { return new KrString(s); }

}  // namespace

DocxOleObject::DocxOleObject(OoxmlPackage* package, const KrString& part, const KrString& progId)
    : OleObjectRecord(KrOleObject::kPackagePart, 1, copyOf(part), modeOf(part), 0), m_package(package) {
  m_strings[0] = part;
  m_strings[1] = progId;
}

DocxOleObject::~DocxOleObject() { delete m_object; }

int32_t DocxOleObject::extract() {
  if (m_object == nullptr) {
    m_object = new OlePackageObject(KrOleObject::kPackagePart, 0, 0, m_package, part(), mode(), false);
    if (m_object == nullptr) return 0;
  }
  return m_object->extract();
}
