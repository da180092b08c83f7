// Raw-text tokenizer for PostScript-style resource text (CMap files and
// streams): answers token text, not objects. A byte read as 255 ends input.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfTokenizer : public PdfHeapObject {
 public:
  // getc answers the byte at `pos` (a memory pointer or a stream). A memory
  // source passes advance = true and its length; a stream passes false, 0.
  using GetcFn = int (*)(void* pos);
  PdfTokenizer(GetcFn getc, void* pos, bool advance, int32_t length);

  int getChar();
  // A NUL-terminated token of at most size - 1 bytes; false at the end.
  bool getToken(char* buf, int size, int* len);

 private:
  GetcFn getc;
  void* pos;
  int pushback;
  bool advance;
  void* start;
  int32_t length;
};
