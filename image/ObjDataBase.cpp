/*
 * Answers picture requests from an image the object owns or, without one, through the virtual
 * decode that derived classes supply. load leads to decodeNoted and, when asked to keep the
 * result, to setDib, which fills m_pOwned. Later loads use that image until takeOwned, checkScale
 * or the destructor drops it. An image lent by copyDibTo rests on the pixels owned here, so the
 * borrower must be done with them before that happens.
 */
#include "image/ObjDataBase.h"

#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "image/KrDibSource.h"
#include "image/KrPictureTarget.h"

ObjDataBase::ObjDataBase() = default;

ObjDataBase::~ObjDataBase() {
  // Iterative: a long chain must not recurse through the destructors.
  ObjDataBase* member = m_pChild;
  while (member) {
    ObjDataBase* next = member->m_pChild;
    // Unlinking first leaves the member's own destructor with no chain to walk; next was saved
    // because the member is about to go.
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

namespace {

// The document scale recorded with an owned image. The document record is
// not reachable from the image layer; every image counts as made at 100.
constexpr int32_t kDocumentScale = 100;

}  // namespace

int32_t ObjDataBase::load(KrPictureTarget* request, KrDib* out, int32_t keep) {
  if (!out) return 0;
  // An owned image answers without a decode, and the request is not touched. Changes to m_attr
  // therefore do not show until the image is dropped.
  if (m_pOwned) return keep == 0 ? out->copy(m_pOwned, 0, 1) : copyDibTo(out);
  const int32_t result = decodeNoted(request, out);
  // The object keeps its own copy, so the caller may change or delete out afterwards.
  if (result && keep) setDib(out);
  return result;
}

// Needs a non-null out, which load has checked.
int32_t ObjDataBase::decodeNoted(KrPictureTarget* request, KrDib* out) {
  const int32_t result = decode(out, request, &m_attr);
  // Read only after decode, which writes what it found into the request. Without a request the
  // values of the previous decode stay.
  if (request) {
    m_nDecodeWidth = request->width;
    m_nDecodeHeight = request->height;
    m_nDecodeKind = request->kind;
  }
  // The header can be null when decode left no pixels, so it is tested before its field is read.
  const KrBitmapInfoHeader* dib = out->dib();
  m_bFlag = out->maskDib() != nullptr || (dib && (dib->biClrImportant & 0x04)) ? 1 : 0;
  return result;
}

int32_t KrGetDecodedCopyLimit() {
  const KrEngineContext* ctx = KrGetContext();
  // A missing context and a setting of 0 or below both fall back to the default.
  return ctx != nullptr && ctx->m_nDecodedCopyLimit > 0 ? ctx->m_nDecodedCopyLimit
                                                        : kKrDecodedCopyLimit;
}

int32_t ObjDataBase::setDib(const KrDib* image) {
  if (!image || !image->dib()) return 0;
  m_nScale = kDocumentScale;
  // An image already owned is reused as the target of the copy instead of being replaced.
  if (!m_pOwned) m_pOwned = KrDibNew();
  if (!m_pOwned) return 0;
  return m_pOwned->copy(image, 0, 1);
}

int32_t ObjDataBase::copyDibTo(KrDib* target) const {
  if (!m_pOwned || !target) return 0;
  return target->borrow(m_pOwned);
}

void ObjDataBase::checkScale(int32_t scale) {
  // setDib records 100, so a call with 150 drops the image and the next load decodes again. Before
  // any setDib the scale is 0 and there is nothing to drop.
  if (scale != m_nScale) takeOwned();
}

int32_t ObjDataBase::compareAttributes(uint32_t color, double left, double top, double right,
                                       double bottom, int32_t brightness, int32_t contrast,
                                       int32_t value) const {
  double l = 0, t = 0, r = 0, b = 0;
  // getCrop writes nothing when no crop is set, so the zeros above stand for an unset crop.
  m_attr.getCrop(&l, &t, &r, &b);
  int16_t bright = 0, contr = 0;
  if (!m_attr.getBrightness(&bright)) bright = 0;
  if (!m_attr.getContrast(&contr)) contr = 0;
  // -1 and the no-colour marker both mean no transparent colour.
  const uint32_t wanted = color == 0xFFFFFFFFu ? ObjDataAttr::kNoColor : color;
  return m_attr.getColor() == wanted && l == left && t == top && r == right && b == bottom &&
                 bright == brightness && contr == contrast && m_nAttrValue == value
             ? 1
             : 0;
}

uint8_t* ObjDataBase::data(int32_t* size) {
  if (size) *size = 0;
  // A derived rawData may throw, for instance when memory runs out; callers of data see null
  // instead.
  try {
    return rawData(size);
  } catch (...) {
    // rawData may have written a size before it threw.
    if (size) *size = 0;
    return nullptr;
  }
}

KrString ObjDataBase::key() const { return m_strName; }

KrString ObjDataBase::name() const { return m_strName; }

int32_t ObjDataBase::info(KrImageInfo*) { return 0; }

const ObjDataBase* ObjDataBase::source() const { return this; }

bool ObjDataBase::sameData(const ObjDataBase* other) const {
  // Compares identity, not bytes. A derived class that overrides source to name another object
  // counts as the same data as that object.
  return other != nullptr && source() == other->source();
}

bool ObjDataBase::sameName(const ObjDataBase* other) const {
  return other != nullptr && KrString::compare(name(), other->name()) == 0;
}

bool ObjDataBase::equals(const ObjDataBase* other) const {
  // sameData goes first because it compares pointers, while sameName builds two strings.
  return other != nullptr && (sameData(other) || sameName(other));
}

uint8_t ObjDataBase::isTransparent() const { return m_bFlag; }

// A class without its own decode makes load return 0, and nothing is kept.
int32_t ObjDataBase::decode(KrDib*, KrPictureTarget*, const ObjDataAttr*) { return 0; }

uint8_t* ObjDataBase::rawData(int32_t* size) {
  if (size) *size = 0;
  return nullptr;
}

int32_t ObjDataBase::takeOwned() {
  if (!m_pOwned) return 0;
  delete m_pOwned;
  // Cleared so that a second call returns 0 and the next setDib makes a new image.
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
  // A block with no usable length is freed here, since the caller gets null and could not free it.
  // A non-null result thus comes with a size above 0.
  if (!data || bytes <= 0) {
    KrFree(data);
    return nullptr;
  }
  if (size) *size = static_cast<uint32_t>(bytes);
  return data;
}
