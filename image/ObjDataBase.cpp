#include "image/ObjDataBase.h"

#include <new>

#include "common/KrHeap.h"
#include "image/KrDib.h"
#include "image/KrDibSource.h"

ObjDataBase::ObjDataBase() = default;

ObjDataBase::~ObjDataBase() {
  // Iterative: a long chain must not recurse through the destructors.
  ObjDataBase* member = m_pChild;
  while (member) {
    ObjDataBase* next = member->m_pChild;
    member->m_pChild = nullptr;
    delete member;
    member = next;
  }
  m_pChild = nullptr;
  m_nChainWord = 0;
  delete m_pOwned;
  m_pOwned = nullptr;
}

void* ObjDataBase::operator new(size_t size) {
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}

void ObjDataBase::operator delete(void* p) { KrFree(p); }

int32_t ObjDataBase::load(const KrPictureTarget*, KrDib*, int32_t) { return 0; }

uint8_t* ObjDataBase::data(int32_t* size) {
  if (size) *size = 0;
  try {
    return rawData(size);
  } catch (...) {
    if (size) *size = 0;
    return nullptr;
  }
}

KrString ObjDataBase::key() const { return m_strName; }

KrString ObjDataBase::name() const { return m_strName; }

int32_t ObjDataBase::info(KrImageInfo*) { return 0; }

const ObjDataBase* ObjDataBase::source() const { return this; }

bool ObjDataBase::sameData(const ObjDataBase* other) const {
  return other != nullptr && source() == other->source();
}

bool ObjDataBase::sameName(const ObjDataBase* other) const {
  return other != nullptr && KrString::compare(name(), other->name()) == 0;
}

bool ObjDataBase::equals(const ObjDataBase* other) const {
  return other != nullptr && (sameData(other) || sameName(other));
}

uint8_t ObjDataBase::isTransparent() const { return m_bFlag; }

int32_t ObjDataBase::decode(KrDib*, const KrPictureTarget*, const ObjDataAttr*) { return 0; }

uint8_t* ObjDataBase::rawData(int32_t* size) {
  if (size) *size = 0;
  return nullptr;
}

int32_t ObjDataBase::takeOwned() {
  if (!m_pOwned) return 0;
  delete m_pOwned;
  m_pOwned = nullptr;
  return 1;
}

// The image object's source record asks its provider for the encoded bytes
// through this; the caller takes ownership of them.
const uint8_t* KrDibProviderData(ObjDataBase* provider, uint32_t* size) {
  if (size) *size = 0;
  if (!provider) return nullptr;
  int32_t bytes = 0;
  uint8_t* data = provider->data(&bytes);
  if (!data || bytes <= 0) {
    KrFree(data);
    return nullptr;
  }
  if (size) *size = static_cast<uint32_t>(bytes);
  return data;
}
