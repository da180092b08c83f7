#include "sheet/import/xlsBiffBook.h"

#include <cstdint>

#include "common/context/KibTry.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsImport.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrStorage.h"

xlsBiffBook::xlsBiffBook(void* owner) : xlsBook(owner, false, false) {}

xlsBiffBook::~xlsBiffBook() {
  // Sheets go before the reader they were read with and the storage their
  // embedded objects name.
  clear();
  delete objectStorage_;
}

int32_t xlsBiffBook::open(const KrString& path, int32_t* status) {
  int32_t local = 0;
  if (status == nullptr) status = &local;
  file_.reset(new XlsFileSource());
  path_ = path;
  if (!file_->open(path)) {
    *status = -4;
    return 0;
  }
  return openSource(status);
}

int32_t xlsBiffBook::openBytes(const uint8_t* bytes, size_t n, int32_t* status) {
  int32_t local = 0;
  if (status == nullptr) status = &local;
  memory_.reset(new XlsMemorySource(bytes, n));
  bytes_ = bytes;
  byteCount_ = n;
  return openSource(status);
}

int32_t xlsBiffBook::openSource(int32_t* status) {
  XlsByteSource* source = file_ != nullptr ? static_cast<XlsByteSource*>(file_.get()) : memory_.get();
  cfb_.reset(new XlsCfbFile(source));
  *status = -4;
  if (!cfb_->isValid()) return 0;
  bool biff8 = true;
  stream_.reset(cfb_->openStream("Workbook"));
  if (stream_ == nullptr) {
    stream_.reset(cfb_->openStream("Book"));
    biff8 = false;
  }
  if (stream_ == nullptr) return 0;
  // The BOF's version word tells BIFF5 from BIFF8 whatever the stream's name.
  uint8_t head[6] = {0};
  if (stream_->read(head, 6) == 6 && head[0] == 0x09 && head[1] == 0x08)
    biff8 = (head[4] | (head[5] << 8)) == 0x0600;
  stream_->seek(0);
  clear();
  resetSettings();
  // resetSettings leaves one sheet: the file's sheets replace it.
  clear();
  delete objectStorage_;
  objectStorage_ = nullptr;
  objectStorageTried_ = false;
  import_.reset(new XlsImport(this, stream_.get(), biff8));
  import_->setObjectStorage([this] { return objectStorage(); });
  int32_t result = 0;
  loading = 1;
  int16_t version = -1;
  try {
    version = import_->readWorkbookGlobals(&result);
  } catch (...) {
    // Out of memory or cancelled: no half-read sheets stay.
    loading = 0;
    clear();
    *status = -1;
    return 0;
  }
  loading = 0;
  if (version <= 0) {
    *status = result < 0 ? result : -4;
    return 0;
  }
  version_ = version;
  if (getCount() == 0 || getVisibleCount() == 0) {
    *status = -4;
    return 0;
  }
  *status = 1;
  return 1;
}

int32_t xlsBiffBook::readSheet(int32_t index, int32_t* status) {
  int32_t local = 0;
  if (status == nullptr) status = &local;
  if (import_ == nullptr) return 0;
  // The sheet's formula cells keep the values the file stored.
  xlsBookLoading reading(this);
  try {
    return import_->readSheet(index, status);
  } catch (const KibUnwind&) {
    // The engine's own unwinds (a load cancelled during a time-slice
    // hand-over, memory exhausted) go on to their frames; the reader has
    // emptied the sheet already.
    throw;
  } catch (const KrRecoveryUnwind&) {
    throw;
  } catch (...) {
    // A sheet that failed half-way is emptied and read again from its
    // start next time.
    if (xlsSheet* sheet = getSheet(index)) {
      sheet->reset(false);
      sheet->loaded = 0;
    }
    *status = -1;
    return 0;
  }
}

KrStorage* xlsBiffBook::objectStorage() {
  if (objectStorageTried_) return objectStorage_;
  objectStorageTried_ = true;
  KrStorage* storage = new KrStorage();
  if (storage == nullptr) return nullptr;
  if (file_ != nullptr && !path_.isEmpty()) {
    storage->create(path_, 1);
  } else if (bytes_ != nullptr && byteCount_ > 0 && byteCount_ <= UINT32_MAX) {
    storage->attach(bytes_, static_cast<uint32_t>(byteCount_));
  } else {
    storage->setError(1);
  }
  if (storage->error() != 0) {
    delete storage;
    return nullptr;
  }
  objectStorage_ = storage;
  return objectStorage_;
}
