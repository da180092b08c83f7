// What the workbook writer sees of the formula codec: one formula encoded
// at a time into the codec's buffer, read back before the next encode.
#pragma once

#include <cstdint>
#include <vector>

class xlsFormula;

class xlsBiffFormulaWriter {
 public:
  // Results of encode.
  static constexpr int32_t kWritten = 0;
  static constexpr int32_t kWrittenMasked = 1;    // uses a function of a masked group
  static constexpr int32_t kWrittenFallback = 2;  // replaced by the constant #N/A

  virtual ~xlsBiffFormulaWriter() = default;
  // The bytes of the last formula: the token stream, then its extra data.
  virtual const std::vector<uint8_t>* getBytes() const { return nullptr; }
  virtual int32_t getTokenSize() const { return -1; }
  virtual int32_t getTotalSize() const { return -1; }
  virtual bool hasRangeError() const { return false; }
  virtual int32_t encode(const xlsFormula* formula, int32_t baseRow, int32_t baseCol, int32_t flags,
                         uint32_t formatMask) {
    (void)formula, (void)baseRow, (void)baseCol, (void)flags, (void)formatMask;
    return -1;
  }
};
