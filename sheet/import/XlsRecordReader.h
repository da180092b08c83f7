// The byte layer under the XLS workbook reader: the data of the current
// record, read in order and continued into CONTINUE records, and a one-byte
// push-back. The workbook stream reader is not built yet: this base reads
// nothing (every read answers 0 bytes), and readers over memory derive
// from it.
#pragma once

#include <cstdint>

#include "sheet/xlsObj.h"

class XlsRecordReader : public xlsObj {
 public:
  const char* getClassName() const override { return "XlsRecordReader"; }
  // Copies up to n bytes of record data into buffer; the number copied
  // (fewer at the end of the data).
  virtual int32_t read(uint8_t* buffer, int32_t n);
  // A byte given back to the reader; the next reader of a formula takes it
  // as its first token byte.
  void pushBack(uint8_t byte) {
    pushed_ = byte;
    hasPushed_ = true;
  }
  bool takePushedByte(uint8_t* out) {
    if (!hasPushed_) return false;
    *out = pushed_;
    hasPushed_ = false;
    return true;
  }

 private:
  uint8_t pushed_ = 0;
  bool hasPushed_ = false;
};
