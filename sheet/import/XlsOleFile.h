// The spreadsheet readers as far as the workbook's load needs them before
// they are built: the compound-file signature test, a compound-file reader
// that opens nothing, a BIFF reader that reads nothing, and the input
// pattern table that knows no pattern. The workbook's load then reports a
// compound file as "cannot be read" (status -4, result -1).
#pragma once

#include <cstdint>

#include "common/KrString.h"

class FileStream;
class xlsBook;

class XlsOleStream {
 public:
  virtual ~XlsOleStream() = default;
  // Reads length bytes at offset; false when they are not there.
  virtual bool read(void* buffer, int32_t offset, int32_t length, int32_t* count) = 0;
};

class XlsOleFile {
 public:
  explicit XlsOleFile(FileStream* file);
  ~XlsOleFile();
  // True when the first n bytes match the start of either compound-file signature.
  static bool hasSignature(const uint8_t* bytes, int32_t n);
  bool isValid() const { return valid_; }
  // A stream of the compound file (owned by the caller), or null.
  XlsOleStream* openStream(const char* name);
  void close();

 private:
  FileStream* file_;  // borrowed
  bool valid_ = false;
};

class XlsImport {
 public:
  XlsImport(xlsBook* book, XlsOleStream* stream, bool biff8, bool shortBof);
  // Reads the stream into the workbook; the 16-bit result of the load.
  int16_t readSheet(int32_t* status);

 private:
  xlsBook* book_;         // borrowed
  XlsOleStream* stream_;  // borrowed
};

// The built-in number-format index of a recognised input pattern (1..22), 0 outside.
int32_t builtInFormatForPattern(int32_t pattern);
