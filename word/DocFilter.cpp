/*
 * Drives a load in steps through one method, load. The first call chooses the file to read, opens
 * it as storage, lets the importer parse the streams and the converter produce the first pages;
 * later calls only run the converter further. m_status stays 1 while all goes well, and any other
 * value ends the load for good. The storage is shared with the converter and dropped once the load
 * has failed or has finished without object frames. The hooks at the end give the engine access
 * through plain functions on a KwpObject.
 */
#include "word/DocFilter.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "common/context/KrFile.h"
#include "common/context/KrFileSystem.h"
#include "common/text/KrString.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpReaderHooks.h"
#include "storage/KrStorage.h"
#include "word/DocConverter.h"
#include "word/DocImporter.h"

namespace {

// Goes only into m_copyStatus; a failed copy does not fail the load.
constexpr int32_t kStatusCopyFailed = -17;
constexpr size_t kCopyBlock = 64 * 1024;

// Also runs when openDocument returns null, since a shared_ptr with a deleter calls it even then;
// deleting null does nothing.
void DeleteStorage(KrStorage* storage) { delete storage; }

}  // namespace

DocFilter::DocFilter() = default;

DocFilter::~DocFilter() {
  // The converter holds lines of the importer's text: it goes first.
  m_converter.reset();
  m_importer.reset();
  closeStorage();
  removeCopy();
}

bool DocFilter::isIdle() const {
  if (m_converter == nullptr) return true;
  return m_converter->done() && m_converter->objectFrames() == 0;
}

void DocFilter::closeStorage() {
  // The converter shares the file; embedded objects already made keep
  // their own hold on it.
  if (m_converter != nullptr) m_converter->setStorage(nullptr);
  m_storage.reset();
}

void DocFilter::removeCopy() {
  // m_workPath can be the user's own file, so only m_ownsCopy permits the deletion.
  if (m_ownsCopy && !m_workPath.empty()) unlink(m_workPath.c_str());
  m_ownsCopy = false;
}

bool DocFilter::makePrivateCopy(const char* path) {
  const char* dir = KrGetTempDir();
  if (dir == nullptr || *dir == '\0') return false;
  std::string name(dir);
  if (name.back() != '/') name.push_back('/');
  name += "docXXXXXX";
  // mkstemp writes the unique name over the X's, so it needs a writable, terminated buffer.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return false;
  bool ok = false;
  KrFile* source = KrFileOpen(path, "rb", 0, 0, 0);
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kCopyBlock]);
  if (source != nullptr && block != nullptr) {
    ok = true;
    for (;;) {
      const int32_t got = KrFileRead(source, block.get(), static_cast<int32_t>(kCopyBlock));
      if (got <= 0) break;
      // The whole block, or the copy is short.
      for (int32_t done = 0; done < got && ok;) {
        const ssize_t wrote = write(fd, block.get() + done, static_cast<size_t>(got - done));
        if (wrote <= 0) {
          ok = false;
        } else {
          done += static_cast<int32_t>(wrote);
        }
      }
      // A block that is not full is taken as the last: 150000 bytes are read as 65536, 65536 and
      // 18928.
      if (!ok || got < static_cast<int32_t>(kCopyBlock)) break;
    }
  }
  if (source != nullptr) KrFileClose(source);
  // A write error may show up only on closing, so a failed close also discards the copy.
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(buffer.data());
    return false;
  }
  m_workPath = buffer.data();
  m_ownsCopy = true;
  return true;
}

// True means no failure so far, not that the document is whole; isIdle tells whether work is left.
// The document's load status is overwritten only while it is still 1, so a failure already
// recorded there is kept.
bool DocFilter::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  (void)pageSizeCode;
  KwpDoc* doc = KwpDoc::current();
  // After a failed first call every later call fails at once; after a good
  // one each call converts the next pages.
  if (m_started) {
    if (m_status != 1) return false;
    if (doc != nullptr && m_converter != nullptr && !m_converter->done() &&
        !convert(doc, pageLimit) && doc->m_nLoadStatus == 1) {
      doc->m_nLoadStatus = m_status;
    }
    releaseIfUnneeded();
    return m_status == 1;
  }
  m_started = true;
  if (path == nullptr || *path == 0) {
    m_status = DocImporter::kStatusBroken;
  } else {
    // The private copy; without one the file itself is read. A read-only
    // document is read in place.
    if (doc != nullptr && doc->m_bReadOnly != 0) {
      m_workPath = path;
    } else if (makePrivateCopy(path)) {
      m_copyStatus = 1;
    } else {
      m_copyStatus = kStatusCopyFailed;
      m_workPath = path;
    }
    m_storage.reset(KrStorage::openDocument(KrString(m_workPath.c_str())), DeleteStorage);
    m_importer.reset(new DocImporter());
    if (m_storage == nullptr) {
      m_status = DocImporter::kStatusBroken;
    } else {
      if (!m_importer->readStreams(m_storage.get())) {
        m_status = m_importer->status() < 0 ? m_importer->status() : DocImporter::kStatusBroken;
      }
      // Runs whether or not readStreams succeeded, so a document refused for its password still
      // gets its marks.
      if (doc != nullptr) copyProtection(doc);
    }
  }
  if (m_status == 1 && doc != nullptr && !convert(doc, pageLimit) && m_status == 1) {
    m_status = DocImporter::kStatusBroken;
  }
  if (doc != nullptr && m_status != 1 && doc->m_nLoadStatus == 1) doc->m_nLoadStatus = m_status;
  releaseIfUnneeded();
  return m_status == 1;
}

// The local DocFib only decodes the flag bits. Apart from m_bWriteReserved, marks are set but
// never cleared here, so a read-only mark set earlier survives.
void DocFilter::copyProtection(KwpDoc* doc) const {
  // An encrypted file is marked before its password is asked for.
  DocFib fib;
  fib.flags = m_importer->fibFlags();
  if (fib.encrypted()) {
    doc->m_bPasswordProtected = 1;
    doc->m_bReadOnly = 1;
  }
  if (fib.readOnlyRecommended()) {
    doc->m_bReadOnlyRecommended = 1;
    doc->m_bReadOnly = 1;
  }
  doc->m_bWriteReserved = fib.writeReservation() ? 1 : 0;
  if (fib.writeReservation()) doc->m_bReadOnly = 1;
  if (m_importer->dopReadOnly()) doc->m_bReadOnly = 1;
}

void DocFilter::releaseIfUnneeded() {
  // A failed load needs nothing more; a whole one only what its embedded
  // objects take out later.
  if (m_status != 1 ||
      (m_converter != nullptr && m_converter->done() && m_converter->objectFrames() == 0)) {
    closeStorage();
  }
}

bool DocFilter::convert(KwpDoc* doc, int32_t pageLimit) {
  // The converter is made once and kept, because each later run continues where the last one
  // stopped.
  if (m_converter == nullptr) {
    m_converter.reset(new DocConverter(m_importer.get(), doc));
    m_converter->setStorage(m_storage);
  }
  const int32_t status = m_converter->run(pageLimit);
  if (status == DocImporter::kStatusOk) return true;
  m_status = status;
  return false;
}

namespace {

KwpObject* New() { return new DocFilter(); }
// The casts here are unchecked: the hooks may be given only objects that New made.
bool Load(KwpObject* filter, const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  return static_cast<DocFilter*>(filter)->load(path, pageSizeCode, pageLimit);
}
bool IsIdle(const KwpObject* filter) { return static_cast<const DocFilter*>(filter)->isIdle(); }
void CloseStorage(KwpObject* filter) { static_cast<DocFilter*>(filter)->closeStorage(); }

}  // namespace

void DocInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.docNew = New;
  hooks.docLoad = Load;
  hooks.docIsIdle = IsIdle;
  hooks.docCloseStorage = CloseStorage;
}
