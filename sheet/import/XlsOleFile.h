// The compound-file signature test the workbook's load makes on a file's
// first bytes, and the built-in number formats of the input patterns the
// text parser recognises.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"

class FileStream;
class xlsBook;

class XlsOleFile {
 public:
  explicit XlsOleFile(FileStream* file);
  ~XlsOleFile();
  // True when the first n bytes match the start of either compound-file signature.
  static bool hasSignature(const uint8_t* bytes, int32_t n);
  bool isValid() const { return valid_; }
  void close();

 private:
  FileStream* file_;  // borrowed
  bool valid_ = false;
};

// The built-in number-format index of a recognised input pattern (the kind
// the text parser reports, 1..22), 0 outside and for a plain number.
int32_t builtInFormatForPattern(int32_t pattern);
