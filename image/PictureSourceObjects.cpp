// The stream and file pictures the word-processor readers collect per owner:
// made once per source and attributes, found again in the owner's chain.
#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/streams/KrFileObject.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "image/ObjDataAttr.h"
#include "image/PictureDataObjects.h"

namespace {

// The last member of the owner's chain (null when it is empty).
ObjDataBase* chainEnd(ObjDataBase* owner) {
  // The same m_pChild field heads the owner's chain and links one member to the next, so a picture
  // in the chain cannot use it for children of its own.
  ObjDataBase* last = nullptr;
  for (ObjDataBase* m = owner->m_pChild; m != nullptr; m = m->m_pChild) last = m;
  return last;
}

// Appends, so the chain stays in the order of creation. Both findOrCreate methods rely on that:
// the first match they meet is the oldest picture of its source.
void link(ObjDataBase* owner, ObjDataBase* picture) {
  ObjDataBase* last = chainEnd(owner);
  if (last != nullptr) {
    last->m_pChild = picture;
  } else {
    owner->m_pChild = picture;
  }
}

}  // namespace

void PictureSourceAttributes::set(uint32_t c, double a, double b, double cc, double d, int32_t e,
                                  int32_t f, int32_t g) {
  colour = c;
  cropA = a;
  cropB = b;
  cropC = cc;
  cropD = d;
  valueE = e;
  valueF = f;
  valueG = g;
}

// Exact comparison, doubles included, with no tolerance: a crop that differs in its last bit makes
// another picture, and a NaN crop matches nothing, not even itself.
bool PictureSourceAttributes::same(uint32_t c, double a, double b, double cc, double d, int32_t e,
                                   int32_t f, int32_t g) const {
  return colour == c && cropA == a && cropB == b && cropC == cc && cropD == d && valueE == e &&
         valueF == f && valueG == g;
}

void PictureSourceAttributes::getCrop(double* a, double* b, double* c, double* d) const {
  if (a != nullptr) *a = cropA;
  if (b != nullptr) *b = cropB;
  if (c != nullptr) *c = cropC;
  if (d != nullptr) *d = cropD;
}

// A zero valueE or valueF means "not given" and leaves what the attribute already holds. valueG is
// not passed on here; it only helps same() tell pictures apart.
void PictureSourceAttributes::applyTo(ObjDataAttr* attr) const {
  attr->setColor(colour);
  attr->setCrop(cropA, cropB, cropC, cropD);
  if (valueE != 0) {
    attr->m_nBlurRadius = static_cast<int16_t>(valueE);
    attr->m_nFlagsB = static_cast<uint8_t>(attr->m_nFlagsB | ObjDataAttr::kBlurSet);
  }
  if (valueF != 0) attr->setBrightness(static_cast<int16_t>(valueF));
}

// The raw values stay in m_shown for later comparison, while m_attr gets their translated form.
// m_pStream starts null, which makes stream() look the source up.
DocBlipData::DocBlipData(ObjDataBase* owner, int32_t source, int32_t offset, uint32_t colour,
                         double a, double b, double c, double d, int32_t e, int32_t f, int32_t g)
    : m_pStream(nullptr), m_nOffset(offset), m_pOwner(owner), m_nSource(source) {
  m_shown.set(colour, a, b, c, d, e, f, g);
  m_shown.applyTo(&m_attr);
}

// A stream set on the picture wins. Otherwise the source number is resolved through the current
// context at each call and not stored, so the answer follows the context. Null without a context
// or for a source other than 1 and 2.
KrStream* DocBlipData::stream() const {
  if (m_pStream != nullptr) return m_pStream;
  const KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return nullptr;
  if (m_nSource == 1) return ctx->m_docSources.pFirst;
  if (m_nSource == 2) return ctx->m_docSources.pSecond;
  return nullptr;
}

// Null means no owner, source 0 or no memory. Only the oldest picture with this source and offset
// is compared; if its attributes differ, the search ends and a new picture goes to the end of the
// chain.
DocBlipData* DocBlipData::findOrCreate(ObjDataBase* owner, int32_t source, int32_t offset,
                                       uint32_t colour, double a, double b, double c, double d,
                                       int32_t e, int32_t f, int32_t g) {
  if (owner == nullptr || source == 0) return nullptr;
  for (ObjDataBase* m = owner->m_pChild; m != nullptr; m = m->m_pChild) {
    auto* p = dynamic_cast<DocBlipData*>(m);
    // The same offset in the other source stream is another picture.
    if (p == nullptr || p->m_nSource != source || p->m_nOffset != offset) continue;
    if (p->sameAttributes(colour, a, b, c, d, e, f, g)) return p;
    break;  // the first picture of that offset differs: a new one
  }
  DocBlipData* made = nullptr;
  // Linking comes after construction, so a failed allocation leaves the chain as it was.
  try {
    made = new DocBlipData(owner, source, offset, colour, a, b, c, d, e, f, g);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  link(owner, made);
  return made;
}

// A new picture counts its file as temporary and will remove it on destruction unless m_bTemporary
// is cleared, as findOrCreate does for a path that already has an owner.
FilePictureData::FilePictureData(ObjDataBase* owner, const char* path, uint32_t colour, double a,
                                 double b, double c, double d, int32_t e, int32_t f, int32_t g)
    : m_strPath(path),
      m_bDecodeNow(false),
      m_bTemporary(true),
      m_bPixelData(true),
      m_pOwner(owner) {
  m_shown.set(colour, a, b, c, d, e, f, g);
  m_shown.applyTo(&m_attr);
}

FilePictureData::~FilePictureData() {
  // Only the temporary file made for this picture; a document's own picture
  // files stay.
  if (m_bTemporary && !m_strPath.isEmpty()) KrFileObject::remove(m_strPath);
  KrFree(m_pData);
  m_pData = nullptr;
}

// An empty path is refused like a null one. Paths are compared through KrString, and as with the
// stream pictures only the first one found for the path decides between reuse and a new picture.
FilePictureData* FilePictureData::findOrCreate(ObjDataBase* owner, const char* path,
                                               uint32_t colour, double a, double b, double c,
                                               double d, int32_t e, int32_t f, int32_t g) {
  if (owner == nullptr || path == nullptr || path[0] == 0) return nullptr;
  const KrString wanted(path);
  bool pathOwned = false;
  for (ObjDataBase* m = owner->m_pChild; m != nullptr; m = m->m_pChild) {
    auto* p = dynamic_cast<FilePictureData*>(m);
    if (p == nullptr || KrString::compare(p->m_strPath, wanted) != 0) continue;
    if (p->sameAttributes(colour, a, b, c, d, e, f, g)) return p;
    // Reached when the path is known but the attributes differ: the new picture shares the file,
    // so it must not remove it too.
    pathOwned = pathOwned || p->m_bTemporary;
    break;
  }
  FilePictureData* made = nullptr;
  // If the constructor throws, the destructor does not run, so a failed creation leaves the file
  // on disk.
  try {
    made = new FilePictureData(owner, path, colour, a, b, c, d, e, f, g);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // One picture of the chain removes the file: the first made for it.
  if (pathOwned) made->m_bTemporary = false;
  link(owner, made);
  return made;
}
