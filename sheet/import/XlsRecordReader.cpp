#include "sheet/import/XlsRecordReader.h"

int32_t XlsRecordReader::read(uint8_t* buffer, int32_t n) {
  (void)buffer, (void)n;
  return 0;
}
