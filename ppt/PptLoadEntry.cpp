#include "ppt/PptLoadEntry.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "equation/OmmlEquation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpReaderHooks.h"
#include "officex/docx/DocxLoader.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/model/QbShape.h"
#include "ppt/pptx/PptxLoader.h"
#include "storage/KrStorage.h"

namespace {

bool isCompoundFile(const char* path) {
  static const uint8_t kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  uint8_t head[8] = {};
  KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
  if (file == nullptr) return false;
  const int32_t got = KrFileRead(file, head, sizeof head);
  KrFileClose(file);
  return got == 8 && std::memcmp(head, kCompound, 8) == 0;
}

KwpObject* openHook(const char* path, int32_t* status) {
  // A .ppt name goes to the PPT entry first, which hands a non-PPT file on.
  const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
  if (dot != nullptr && (std::strcmp(dot, ".ppt") == 0 || std::strcmp(dot, ".PPT") == 0 ||
                         std::strcmp(dot, ".pps") == 0 || std::strcmp(dot, ".pot") == 0)) {
    uint16_t jobType = kPptJobType;
    int32_t code = -4;
    PresentationLoader* loader = LoadPptDocument(path, &jobType, &code);
    if (loader != nullptr || jobType != kPptxJobType) {
      if (status != nullptr) *status = code;
      return loader;
    }
  }
  return LoadPptxDocument(path, status);
}
bool loadHook(KwpObject* loader, KwpDoc* doc, int32_t pageLimit) {
  return LoadPptxPages(static_cast<PresentationLoader*>(loader), doc, pageLimit);
}
bool completeHook(const KwpObject* loader) {
  return static_cast<const PresentationLoader*>(loader)->isComplete();
}

}  // namespace

PresentationLoader* LoadPptDocument(const char* path, uint16_t* jobType, int32_t* status) {
  int32_t code = -4;
  PresentationLoader* loader = nullptr;
  if (path != nullptr && *path != 0) {
    code = -4;
    if (isCompoundFile(path)) {
      loader = new PresentationLoader();
      code = loader->openPpt(path);
      if (code != 1) {
        delete loader;
        loader = nullptr;
      }
    }
    if (code == -4) {
      // Not a PPT document: the caller retries the job as PPTX.
      if (jobType != nullptr) *jobType = kPptxJobType;
      code = 1;
    }
  }
  if (status != nullptr) *status = code;
  return loader;
}

PresentationLoader* LoadPptxDocument(const char* path, int32_t* status) {
  int32_t code = -4;
  PresentationLoader* loader = nullptr;
  if (path != nullptr && *path != 0) {
    loader = new PresentationLoader();
    if (isCompoundFile(path)) {
      code = loader->openEncrypted(path);
    } else {
      code = loader->open(path);
    }
    if (code != 1) {
      delete loader;
      loader = nullptr;
    }
  }
  if (status != nullptr) *status = code;
  return loader;
}

bool LoadPptxPages(PresentationLoader* loader, KwpDoc* doc, int32_t pageLimit) {
  if (loader == nullptr || doc == nullptr || (loader->pptx() == nullptr && loader->ppt() == nullptr)) return false;
  const int32_t count = loader->slideCount();
  doc->m_nSlideW = loader->slideWidth();
  doc->m_nSlideH = loader->slideHeight();
  doc->m_view.setDefaultPageSize(doc->m_nSlideW, doc->m_nSlideH);
  // Write protection and a decrypted source mark the document modify-
  // protected (load state 0x20), resp. encrypted (0x40), and protected.
  if (loader->modifyProtected()) {
    doc->m_state[0] |= 0x20;
    doc->m_flags[1] |= 0x08;
  }
  if (loader->encryptedSource()) {
    doc->m_state[0] |= 0x40;
    doc->m_flags[1] |= 0x08;
  }
  doc->m_bUseTimings = loader->useTimings() ? 1 : 0;
  if (count == 0) {
    // A deck without slides shows one empty page of the slide size.
    if (KwpPage* page = doc->m_pages.getAt(1)) {
      page->m_size.width = doc->m_nSlideW;
      page->m_size.height = doc->m_nSlideH;
    }
    loader->markComplete();
    return true;
  }
  if (pageLimit > count) pageLimit = count;
  if (pageLimit < 1) pageLimit = 1;
  return loader->loadUpTo(doc, pageLimit);
}

int32_t CountPptxPages(const char* path) {
  PptxLoader reader;
  const int32_t status = reader.open(path);
  if (status != 1) {
    // Why the package did not open (-2 a presentation part that does not
    // parse, -4 no presentation), for the caller as for the engine.
    const int32_t code = status < 0 ? status : -4;
    if (KrEngineContext* ctx = KrGetContext()) ctx->m_status.nStatus = code;
    return code;
  }
  return reader.slideCount();
}

void ReleasePptxLoader(PresentationLoader* loader) { delete loader; }

void ReleasePptLoader(PresentationLoader* loader) { delete loader; }

namespace {

// An equation's slide object: a type-29 object of the binary presentation's
// store holding its own copy of the equation (the slide records share it).
void* makeEquationObject(void* store, int32_t slide, const KrRect& rect,
                         const OmmlEquation& equation) {
  auto* importer = static_cast<PptImporter*>(store);
  QbShape* object = importer->createObject(29, slide, rect.left, rect.top, rect.right, rect.bottom);
  if (object == nullptr) return nullptr;
  OmmlEquation* copy = equation.clone();
  if (copy == nullptr) return nullptr;
  object->objectFlags = static_cast<uint8_t>((object->objectFlags & ~0x03) | 0x01);
  object->equation.reset(copy);
  return object;
}

}  // namespace

void PptInstallReader() {
  OmmlEquation::setSlideObjectMaker(makeEquationObject);
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.presentationOpen = openHook;
  hooks.presentationLoad = loadHook;
  hooks.presentationIsComplete = completeHook;
}
