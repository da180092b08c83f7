#include "officex/docx/DocxLoader.h"

#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrString.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpReaderHooks.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxPackage.h"
#include "officex/docx/DocxReader.h"
#include "storage/KrOffCrypt.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "xml_parser/OoxmlDocProperties.h"

DocxLoader::DocxLoader(KwpObject* package) : m_pPackage(static_cast<DocxPackage*>(package)) {}

DocxLoader::~DocxLoader() {
  // The converter reads through the reader: it goes first.
  m_conv.reset();
  m_reader.reset();
}

bool DocxLoader::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  (void)path;
  (void)pageSizeCode;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || m_pPackage == nullptr) return false;
  if (step(doc, pageLimit)) return true;
  // The document keeps the first failure the engine recorded (the package
  // and the XML reader record theirs in the engine's word only).
  if (doc->m_nLoadStatus == 1) {
    KrEngineContext* ctx = KrGetContext();
    const int32_t code = ctx != nullptr ? ctx->m_status.nStatus : 1;
    doc->m_nLoadStatus = code < 0 ? code : -4;
  }
  return false;
}

bool DocxLoader::step(KwpDoc* doc, int32_t pageLimit) {
  if (m_bFirstStep != 0) {
    m_bFirstStep = 0;
    if (m_pPackage->package.getDocumentKind() != 15) {
      doc->m_nLoadStatus = -4;
      return false;
    }
    // The document properties come first; a package without them opens too.
    DocAppReader properties;
    properties.read(&m_pPackage->package);
    m_reader = std::make_unique<DocxReader>(&m_pPackage->package, doc);
    if (!m_reader->load()) return false;
    if (const DocxSettings* settings = m_reader->settings()) applySettings(doc, *settings);
    m_conv = std::make_unique<DocxConv>(m_reader.get(), doc);
  }
  if (m_conv == nullptr) return false;
  return m_conv->loadNext(pageLimit);
}

void DocxLoader::applySettings(KwpDoc* doc, const DocxSettings& settings) const {
  // A package that was decrypted has been opened with its password: its
  // editing restriction is not applied again.
  if (settings.readOnlyProtection && !m_pPackage->decrypted) doc->m_bReadOnly = 1;
  if (settings.readOnlyRecommended) {
    doc->m_bReadOnlyRecommended = 1;
    doc->m_bReadOnly = 1;
  }
  if (settings.writeProtectionPassword) {
    doc->m_bPasswordProtected = 1;
    doc->m_bReadOnly = 1;
  }
  // Word 2007, 2010 and 2013 layouts; 13 and the unknown modes lay out as
  // before them.
  const int32_t mode = settings.compatibilityMode;
  if (mode != 0) doc->m_nCompatLevel = mode == 12 || mode == 14 || mode == 15 ? mode : 0;
}

KwpObject* DocxLoader::openPackage(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  DocxPackage* package = new DocxPackage();
  if (!package->package.open(KrString(path))) {
    delete package;
    return nullptr;
  }
  return package;
}

KwpObject* DocxLoader::openEncryptedPackage(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  KrStorage* storage = KrStorage::openDocument(KrString(path));
  if (storage == nullptr) return nullptr;
  KwpObject* result = nullptr;
  // The stream is the storage's own: it goes with the storage.
  KrStream* stream = storage->openStream("EncryptedPackage");
  if (stream != nullptr) {
    DocxPackage* package = new DocxPackage();
    if (KrOffCrypt::openEncryptedPackage(storage, &package->package)) {
      package->decrypted = true;
      result = package;
    } else {
      delete package;
    }
  } else {
    KrSetErrorCode(-4);
  }
  delete storage;
  return result;
}

namespace {

KwpObject* NewPackage() {
  try {
    return new DocxPackage();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
KwpObject* NewLoader(KwpObject* package) { return new DocxLoader(package); }
bool Load(KwpObject* loader, const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  return static_cast<DocxLoader*>(loader)->load(path, pageSizeCode, pageLimit);
}

bool OpenDecrypted(OoxmlPackage* package, const char* path) {
  return package->open(KrString(path));
}

}  // namespace

void DocxInstallReader() {
  KrOffCrypt::setPackageOpener(OpenDecrypted);
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.docxNewPackage = NewPackage;
  hooks.docxOpenPackage = DocxLoader::openPackage;
  hooks.docxOpenEncryptedPackage = DocxLoader::openEncryptedPackage;
  hooks.docxNewLoader = NewLoader;
  hooks.docxLoad = Load;
}
