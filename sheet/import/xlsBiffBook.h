// xlsBiffBook: a workbook read from an XLS file (a BIFF8 "Workbook" or
// BIFF5 "Book" stream in a compound file). The globals are read when the
// file is opened; each sheet is read on demand. The file stays open while
// the workbook lives.
#pragma once

#include <cstdint>
#include <memory>

#include "common/text/KrString.h"
#include "sheet/book/xlsBook.h"

class KrStorage;
class XlsFileSource;
class XlsByteSource;
class XlsCfbFile;
class XlsCfbStream;
class XlsImport;

class xlsBiffBook : public xlsBook {
 public:
  explicit xlsBiffBook(void* owner);
  ~xlsBiffBook() override;

  // Opens the file and reads the globals: 1, or 0 with *status (-4 not a
  // readable workbook, -5/-22/-25 from the decryption, -1 set-up failed).
  int32_t open(const KrString& path, int32_t* status);
  // The same over bytes in memory (borrowed; they must outlive the book).
  int32_t openBytes(const uint8_t* bytes, size_t n, int32_t* status);
  // 1 when the sheet is loaded (now or before), 0 otherwise; *status as
  // the sheet reader gives it.
  int32_t readSheet(int32_t index, int32_t* status = nullptr);
  XlsImport* importer() const { return import_.get(); }
  int32_t versionCode() const { return version_; }
  // The workbook's compound file as the engine's storage, where embedded
  // objects keep their own storages; opened on first use, null when it
  // cannot be.
  KrStorage* objectStorage();

 private:
  int32_t openSource(int32_t* status);

  std::unique_ptr<XlsFileSource> file_;
  std::unique_ptr<XlsByteSource> memory_;
  std::unique_ptr<XlsCfbFile> cfb_;
  std::unique_ptr<XlsCfbStream> stream_;
  std::unique_ptr<XlsImport> import_;
  int32_t version_ = 0;
  KrString path_;
  const uint8_t* bytes_ = nullptr;  // borrowed
  size_t byteCount_ = 0;
  KrStorage* objectStorage_ = nullptr;  // owned
  bool objectStorageTried_ = false;
};
