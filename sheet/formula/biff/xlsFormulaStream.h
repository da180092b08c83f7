// The byte form of a formula: a growable little-endian buffer with a cursor
// and the state that lays cell references out as the target file stores
// them (the formula token stream of the XLS format and its trailing extra
// data for array constants).
//
//   mode  layout         row field                 column field
//   1     BIFF5/BIFF7    16 bits, row in 14 bits   8 bits        (flags in the row field)
//   2     BIFF8          16 bits                   16 bits       (flags in the column field)
//   3     wide (ours)    32 bits, bit 31 relative  16 bits, bit 15 relative
//
// Flags of modes 1 and 2: bit 15 row relative, bit 14 column relative.
// Reads never leave the buffer: a read past its end answers 0 and marks the
// stream overrun, so a decoder can end the formula there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/base/xlsObj.h"

struct xlsOperand;

class xlsFormulaStream : public xlsObj {
 public:
  static constexpr int32_t kFlagAbsolute = 2;  // flags bit 1: references written absolute

  xlsFormulaStream();
  // A stream over the caller's bytes (borrowed).
  explicit xlsFormulaStream(std::vector<uint8_t>* data);
  ~xlsFormulaStream() override;
  const char* getClassName() const override { return "xlsFormulaStream"; }

  // Byte operations, little-endian; writes stay inside what ensureCapacity reserved.
  void ensureCapacity(int32_t n);
  uint8_t readByte();
  uint16_t readUInt16();
  int16_t readInt16() { return static_cast<int16_t>(readUInt16()); }
  double readDouble();
  uint8_t peekByte(int32_t off) const;
  uint16_t peekUInt16(int32_t off) const;
  int16_t peekInt16(int32_t off) const { return static_cast<int16_t>(peekUInt16(off)); }
  int32_t peekInt32(int32_t off) const;
  void skip(int32_t n) { cursor += n; }
  void writeByte(int32_t v);
  void writeUInt16(int32_t v);
  void writeInt32(int32_t v);
  void writeDouble(double v);
  void writeByteAt(int32_t v, int32_t off);
  void writeUInt16At(int32_t v, int32_t off);
  void writeZeros(int32_t n);
  void writeUInt16Array(const uint16_t* units, int32_t start, int32_t count);
  void appendBytes(const std::vector<uint8_t>& bytes, int32_t n);
  static int32_t getPayloadSize(int32_t code);

  // A string constant: in modes 2 and 3 a length (one byte, or two with
  // wideLength), the option byte 1 and the UTF-16 units; in mode 1 a
  // one-byte length and one byte per unit (0 for a unit above 0xFF). False
  // and nothing written for more than 255 units without wideLength, or more
  // than 65535 with it.
  bool writeString(const uint16_t* units, int32_t n, bool wideLength);
  // Reference fields at the cursor; a reference outside the target grid has
  // its token byte (at cursor + patchOffset) replaced by errorToken and sets
  // errorFlag, its fields still written. Rows and columns are positions when
  // absolute, offsets from the base cell when relative.
  void writeRef(int32_t row, int32_t col, bool rowRel, bool colRel, int32_t patchOffset,
                int32_t errorToken);
  void writeArea(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool row1Rel, bool col1Rel,
                 bool row2Rel, bool col2Rel, int32_t patchOffset, int32_t errorToken);
  // Reads reference fields at cursor + offset into the current reference
  // (no advance); the bytes they take.
  int32_t readRef(int32_t offset, bool isArea, bool isOffsetForm);
  // An array constant (rows x columns plain values, row by row) into the
  // extra stream, made on first use.
  void writeArrayConstant(const std::vector<xlsOperand>& items, int32_t rows, int32_t columns);
  // The 16-bit skip of an IF, CHOOSE or goto jump, reserved here and filled
  // in when the target token (by its position in the chain) is reached.
  void addJumpFixup(int32_t targetToken, int32_t delta);
  void resolveJumpFixups(int32_t nextToken);

  // Sets mode 1, 2 or 3 with the grid limits and offset sign masks of its format.
  void setMode(int32_t mode, bool bigGrid);
  // Reads and writes go to data (borrowed; decoding never writes), or back
  // to the stream's own buffer; the cursor is left where it was.
  void attach(std::vector<uint8_t>* data) { data_ = data != nullptr ? data : &ownBuffer_; }
  void useOwnBuffer() { data_ = &ownBuffer_; }
  void clearOverrun() { overrun_ = false; }
  void clearJumpFixups();
  // The BIFF byte of an error code (1-6; every other code is #N/A's) and back
  // (an unknown byte is #N/A).
  static uint8_t toBiffError(int32_t code);
  static int32_t fromBiffError(uint8_t biff);
  std::vector<uint8_t>* bytes() const { return data_; }
  xlsFormulaStream* extra() const { return extra_.get(); }
  bool isOverrun() const { return overrun_; }

  uint8_t errorFlag = 0;
  int32_t cursor = 0;
  uint8_t isUnicode = 1;
  uint8_t isWide = 1;
  int16_t mode = 0;
  int32_t flags = 0;
  int32_t maxRow = 0, maxCol = 0;
  int32_t minRowOffset = 0, minColOffset = 0;
  int32_t baseRow = 0, baseCol = 0;
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  int32_t parenCount = 0;
  uint8_t row1Rel = 0, col1Rel = 0, row2Rel = 0, col2Rel = 0;
  bool bigGrid = true;

 private:
  bool has(int32_t at, int32_t n) const;
  void writeFields(bool isArea, int32_t patchOffset, int32_t errorToken);

  std::vector<uint8_t>* data_;  // the caller's bytes (borrowed) or ownBuffer_
  std::vector<uint8_t> ownBuffer_;
  std::unique_ptr<xlsFormulaStream> extra_;  // owned
  std::unique_ptr<std::vector<uint8_t>> extraBytes_;
  std::vector<int32_t> fixupTargets_;
  std::vector<int16_t> fixupPositions_, fixupDeltas_;
  bool overrun_ = false;
};
