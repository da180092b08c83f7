/*
 * Encodes and decodes the bytes of a formula's tokens at a moving cursor. setMode picks the layout
 * and grid limits that the reference code relies on, so it has to run before writeRef, writeArea
 * or readRef, with the base cell and flags set as well. Writers reserve room with ensureCapacity
 * and then store bytes; readers bounds-check and set the overrun mark instead of failing. The row,
 * column and relative members act as the current reference: writeRef and writeArea load them for
 * writeFields, and readRef leaves its result there. Array constants collect in a second stream,
 * and jump distances are filled in once their target token is reached.
 */
#include "sheet/formula/biff/xlsFormulaStream.h"

#include <algorithm>
#include <cstring>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsNumericHelpers.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/ranges/xlsRange.h"

namespace {
// Payload bytes of each token code (BIFF8), 255 where the length varies.
const uint8_t kPayloadSizes[64] = {
    255, 4, 4, 0, 0, 0, 0, 0,   0,   0,   0,  0,  0, 0,  0, 0,  // 0x00-0x0F
    0,   0, 0, 0, 0, 0, 0, 255, 255, 255, 10, 4,  1, 1,  2, 8,  // 0x10-0x1F
    7,   2, 3, 4, 4, 8, 6, 6,   6,   2,   4,  8,  4, 8,  2, 2,  // 0x20-0x2F
    0,   0, 0, 0, 0, 0, 0, 0,   0,   6,   6,  10, 6, 10, 0, 0,  // 0x30-0x3F
};

// The BIFF codes of the error values #NULL! .. #NUM!; anything else is #N/A 0x2A.
const uint8_t kBiffErrors[6] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24};
}  // namespace

// Codes count from 1 while the table counts from 0, so code 3 gives entry 2, 0x0F; code 7 or 0
// falls to 0x2A.
uint8_t xlsFormulaStream::toBiffError(int32_t code) {
  return code >= 1 && code <= 6 ? kBiffErrors[code - 1] : 0x2A;
}

int32_t xlsFormulaStream::fromBiffError(uint8_t biff) {
  for (int32_t i = 0; i < 6; ++i) {
    if (kBiffErrors[i] == biff) return i + 1;
  }
  // 0x2A is not in the table, so it reaches this line along with every unknown byte.
  return 7;
}

void xlsFormulaStream::clearJumpFixups() {
  fixupTargets_.clear();
  fixupPositions_.clear();
  fixupDeltas_.clear();
}

xlsFormulaStream::xlsFormulaStream() : data_(&ownBuffer_) {}

// data_ is never null: without a caller's vector it points at this object's own buffer. The
// unique_ptr members rule out copying, which would otherwise leave the copy pointing into the
// source object.
xlsFormulaStream::xlsFormulaStream(std::vector<uint8_t>* data)
    : data_(data != nullptr ? data : &ownBuffer_) {}

xlsFormulaStream::~xlsFormulaStream() = default;

// Adding as size_t keeps a position near the int32_t limit from overflowing. A negative position
// fails here, so peeks and patches before the start of the buffer are refused too.
bool xlsFormulaStream::has(int32_t at, int32_t n) const {
  return at >= 0 && n >= 0 && static_cast<size_t>(at) + static_cast<size_t>(n) <= data_->size();
}

// The vector's size is reserved room, not the length written; the cursor marks that. With 128
// bytes and the cursor at 120, asking for 10 needs 130 and grows the buffer to 256. Growth may
// move the storage, so pointers into it do not survive this call.
void xlsFormulaStream::ensureCapacity(int32_t n) {
  if (n < 0 || cursor < 0) return;
  const size_t need = static_cast<size_t>(cursor) + static_cast<size_t>(n);
  if (data_->size() <= need) data_->resize(std::max(need, data_->size() * 2));
}

// The cursor advances even when the read fails, so a decoding loop still makes progress and has to
// look at isOverrun to know that the zeros are not data.
uint8_t xlsFormulaStream::readByte() {
  const uint8_t v = peekByte(0);
  cursor += 1;
  return v;
}

uint16_t xlsFormulaStream::readUInt16() {
  const uint16_t v = peekUInt16(0);
  cursor += 2;
  return v;
}

double xlsFormulaStream::readDouble() {
  double v = 0;
  if (has(cursor, 8)) {
    v = LoadDoubleBytes(data_->data() + cursor);
  } else {
    const_cast<xlsFormulaStream*>(this)->overrun_ = true;
  }
  cursor += 8;
  return v;
}

uint8_t xlsFormulaStream::peekByte(int32_t off) const {
  if (!has(cursor + off, 1)) {
    const_cast<xlsFormulaStream*>(this)->overrun_ = true;
    return 0;
  }
  return (*data_)[static_cast<size_t>(cursor + off)];
}

uint16_t xlsFormulaStream::peekUInt16(int32_t off) const {
  if (!has(cursor + off, 2)) {
    const_cast<xlsFormulaStream*>(this)->overrun_ = true;
    return 0;
  }
  const size_t at = static_cast<size_t>(cursor + off);
  return static_cast<uint16_t>((*data_)[at] | ((*data_)[at + 1] << 8));
}

int32_t xlsFormulaStream::peekInt32(int32_t off) const {
  if (!has(cursor + off, 4)) {
    const_cast<xlsFormulaStream*>(this)->overrun_ = true;
    return 0;
  }
  const size_t at = static_cast<size_t>(cursor + off);
  return static_cast<int32_t>(static_cast<uint32_t>((*data_)[at]) |
                              (static_cast<uint32_t>((*data_)[at + 1]) << 8) |
                              (static_cast<uint32_t>((*data_)[at + 2]) << 16) |
                              (static_cast<uint32_t>((*data_)[at + 3]) << 24));
}

void xlsFormulaStream::writeByteAt(int32_t v, int32_t off) {
  if (!has(cursor + off, 1)) return;  // outside what was reserved: nothing written
  (*data_)[static_cast<size_t>(cursor + off)] = static_cast<uint8_t>(v);
}

// Each byte is checked separately, and the cursor stays put, which lets jump distances be patched
// behind it.
void xlsFormulaStream::writeUInt16At(int32_t v, int32_t off) {
  writeByteAt(v, off);
  writeByteAt(v >> 8, off + 1);
}

// Does not grow the buffer: without a prior ensureCapacity the byte is dropped while the cursor
// still moves. The same holds for the other cursor writers built on writeByteAt, including
// writeZeros, writeUInt16Array and appendBytes.
void xlsFormulaStream::writeByte(int32_t v) {
  writeByteAt(v, 0);
  cursor += 1;
}

void xlsFormulaStream::writeUInt16(int32_t v) {
  writeUInt16At(v, 0);
  cursor += 2;
}

void xlsFormulaStream::writeInt32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int32_t i = 0; i < 4; ++i) writeByteAt(static_cast<int32_t>((u >> (8 * i)) & 0xFF), i);
  cursor += 4;
}

void xlsFormulaStream::writeDouble(double v) {
  uint8_t bytes[8];
  StoreDoubleBytes(v, bytes);
  for (int32_t i = 0; i < 8; ++i) writeByteAt(bytes[i], i);
  cursor += 8;
}

void xlsFormulaStream::writeZeros(int32_t n) {
  for (int32_t i = 0; i < n; ++i) writeByte(0);
}

void xlsFormulaStream::writeUInt16Array(const uint16_t* units, int32_t start, int32_t count) {
  for (int32_t i = 0; i < count; ++i) writeUInt16(units[start + i]);
}

void xlsFormulaStream::appendBytes(const std::vector<uint8_t>& bytes, int32_t n) {
  const int32_t count = std::min<int32_t>(n, static_cast<int32_t>(bytes.size()));
  for (int32_t i = 0; i < count; ++i) writeByte(bytes[static_cast<size_t>(i)]);
}

// 255 is a marker and not a length to skip; codes outside 0 to 63 get it as well.
int32_t xlsFormulaStream::getPayloadSize(int32_t code) {
  return code >= 0 && code < 64 ? kPayloadSizes[code] : 255;
}

void xlsFormulaStream::setMode(int32_t m, bool big) {
  mode = static_cast<int16_t>(m);
  bigGrid = big;
  isUnicode = m >= 2 ? 1 : 0;
  isWide = m == 3 ? 1 : 0;
  // The minimum offsets double as sign masks: -8192 has bit 13 and everything above it set,
  // matching a 14-bit row, and -128 does the same for an 8-bit column. Mode 3 needs no sign
  // extension, so its masks are 0.
  if (m == 1) {
    maxRow = 0x3FFF, maxCol = 0xFF, minRowOffset = -8192, minColOffset = -128;
  } else if (m == 2) {
    maxRow = 0xFFFF, maxCol = 0xFF, minRowOffset = -32768, minColOffset = -128;
  } else {
    maxRow = big ? 0xFFFFF : 0xFFFF, maxCol = big ? 0x3FFF : 0xFF;
    minRowOffset = minColOffset = 0;
  }
}

bool xlsFormulaStream::writeString(const uint16_t* units, int32_t n, bool wideLength) {
  // A one-byte length holds 255 units; the stored form has no room for more.
  if (n < 0 || n > (wideLength && isUnicode ? 0xFFFF : 0xFF)) return false;
  // The worst case is two length bytes, the option byte and two bytes per unit.
  ensureCapacity(2 * n + 3);
  writeByte(n);
  if (isUnicode) {
    if (wideLength) writeByte(n >> 8);
    writeByte(1);
    writeUInt16Array(units, 0, n);
  } else {
    // The 8-bit form keeps Latin-1 units and writes 0 for the others.
    for (int32_t i = 0; i < n; ++i) writeByte(units[i] <= 0xFF ? units[i] : 0);
  }
  return true;
}

// Both corners get the same cell, so code that reads the current reference as an area sees a
// single-cell one.
void xlsFormulaStream::writeRef(int32_t row, int32_t col, bool rowRel, bool colRel,
                                int32_t patchOffset, int32_t errorToken) {
  row1 = row2 = row, col1 = col2 = col;
  row1Rel = row2Rel = rowRel ? 1 : 0;
  col1Rel = col2Rel = colRel ? 1 : 0;
  writeFields(false, patchOffset, errorToken);
}

void xlsFormulaStream::writeArea(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool r1Rel,
                                 bool c1Rel, bool r2Rel, bool c2Rel, int32_t patchOffset,
                                 int32_t errorToken) {
  row1 = r1, col1 = c1, row2 = r2, col2 = c2;
  row1Rel = r1Rel, col1Rel = c1Rel, row2Rel = r2Rel, col2Rel = c2Rel;
  writeFields(true, patchOffset, errorToken);
}

// Modes 1 and 2 store positions in absolute mode and, in relative mode, the
// offsets themselves (so that reading a ptgRefN/ptgAreaN field at any base
// gives back what was written); the range check is on the positions.
void xlsFormulaStream::writeFields(bool isArea, int32_t patchOffset, int32_t errorToken) {
  // The wide layout stores the members as they are, with neither base cell nor range check, so
  // errorToken goes unused. Rows come first and then columns; a row offset of -3 is kept as
  // 0x7FFFFFFD plus the relative bit.
  if (mode == 3) {
    ensureCapacity(isArea ? 12 : 6);
    writeInt32(static_cast<int32_t>((static_cast<uint32_t>(row1) & 0x7FFFFFFF) |
                                    (row1Rel ? 0x80000000u : 0)));
    if (isArea)
      writeInt32(static_cast<int32_t>((static_cast<uint32_t>(row2) & 0x7FFFFFFF) |
                                      (row2Rel ? 0x80000000u : 0)));
    writeUInt16((col1 & 0x7FFF) | (col1Rel ? 0x8000 : 0));
    if (isArea) writeUInt16((col2 & 0x7FFF) | (col2Rel ? 0x8000 : 0));
    return;
  }
  // A position before the first row or column wraps round the engine's
  // grid; one past the format's grid is written as an error reference,
  // never cut down to another cell.
  const bool engineBig = xlsIsLargeGrid() || bigGrid;
  const int32_t rowMask = engineBig ? 0xFFFFF : 0xFFFF, colMask = engineBig ? 0x3FFF : 0xFF;
  int32_t r[2] = {row1, row2}, c[2] = {col1, col2};
  const bool rr[2] = {row1Rel != 0, row2Rel != 0}, cr[2] = {col1Rel != 0, col2Rel != 0};
  const int32_t ends = isArea ? 2 : 1;
  bool outside = false;
  // Relative ends become positions first, because only a position can be compared with the grid.
  // On a large engine grid, row offset -1 from base row 0 wraps to 0xFFFFF, which is past the
  // 0xFFFF of mode 2 and so becomes an error reference; on a small grid it wraps to 0xFFFF and
  // fits.
  for (int32_t i = 0; i < ends; ++i) {
    if (rr[i]) r[i] += baseRow;
    if (cr[i]) c[i] += baseCol;
    if (r[i] < 0) r[i] &= rowMask;
    if (c[i] < 0) c[i] &= colMask;
    if (r[i] > maxRow || c[i] > maxCol) outside = true;
  }
  if (outside) {
    // patchOffset counts from the cursor, so the token has to be replaced before the field writes
    // below move it.
    writeByteAt(errorToken, patchOffset);
    errorFlag = 1;
  }
  // Turns positions back into offsets unless absolute output was asked for. In mode 2 with base
  // row 10, offset -3 passes the check as row 7, then returns to -3 and is stored as 0xFFFD.
  const bool relativeMode = (flags & kFlagAbsolute) == 0;
  for (int32_t i = 0; i < ends; ++i) {
    if (relativeMode && rr[i]) r[i] -= baseRow;
    if (relativeMode && cr[i]) c[i] -= baseCol;
    r[i] &= maxRow;
    c[i] &= maxCol;
  }
  // The flags cannot collide with the value: the masks above leave bits 14 and 15 clear in a mode
  // 1 row and in a mode 2 column.
  auto bits = [&](int32_t i) { return (rr[i] ? 0x8000 : 0) | (cr[i] ? 0x4000 : 0); };
  if (mode == 2) {
    ensureCapacity(isArea ? 8 : 4);
    for (int32_t i = 0; i < ends; ++i) writeUInt16(r[i]);
    for (int32_t i = 0; i < ends; ++i) writeUInt16(c[i] | bits(i));
  } else {
    ensureCapacity(isArea ? 6 : 3);
    for (int32_t i = 0; i < ends; ++i) writeUInt16(r[i] | bits(i));
    for (int32_t i = 0; i < ends; ++i) writeByte(c[i]);
  }
}

int32_t xlsFormulaStream::readRef(int32_t offset, bool isArea, bool isOffsetForm) {
  const int32_t ends = isArea ? 2 : 1;
  int32_t r[2] = {0, 0}, c[2] = {0, 0};
  bool rr[2] = {false, false}, cr[2] = {false, false};
  int32_t size = 0;
  if (mode == 3) {
    for (int32_t i = 0; i < ends; ++i) {
      const uint32_t v = static_cast<uint32_t>(peekInt32(offset + 4 * i));
      r[i] = static_cast<int32_t>(v & 0x7FFFFFFF);
      rr[i] = (v & 0x80000000u) != 0;
    }
    for (int32_t i = 0; i < ends; ++i) {
      const uint16_t v = peekUInt16(offset + 4 * ends + 2 * i);
      c[i] = v & 0x7FFF;
      cr[i] = (v & 0x8000) != 0;
    }
    size = 6 * ends;
  } else {
    for (int32_t i = 0; i < ends; ++i) {
      if (mode == 2) {
        r[i] = peekUInt16(offset + 2 * i);
        const uint16_t v = peekUInt16(offset + 2 * ends + 2 * i);
        // The flag bits are still in the value here; masking with maxCol further down removes
        // them, even after the base column has been added.
        c[i] = v;
        rr[i] = (v & 0x8000) != 0;
        cr[i] = (v & 0x4000) != 0;
      } else {
        const uint16_t v = peekUInt16(offset + 2 * i);
        r[i] = v;
        rr[i] = (v & 0x8000) != 0;
        cr[i] = (v & 0x4000) != 0;
        c[i] = peekByte(offset + 2 * ends + i);
      }
    }
    const bool relativeMode = (flags & kFlagAbsolute) == 0;
    // The order matters: add the base, cut to the field width, extend the sign, then subtract the
    // base. In mode 2 with base row 10, an offset field 0xFFFD becomes 0x10007, is cut to 7 and
    // ends as -3. Without the cut, the carry out of 16 bits would stay in the result.
    for (int32_t i = 0; i < ends; ++i) {
      if (isOffsetForm && rr[i]) r[i] += baseRow;
      if (isOffsetForm && cr[i]) c[i] += baseCol;
      r[i] &= maxRow;
      c[i] &= maxCol;
      if (relativeMode) {
        // If the top bit of the field is set, the value is taken as negative: 0xFFFF in mode 2, or
        // 0x3FFF in mode 1, becomes -1.
        if (rr[i] && (r[i] & minRowOffset) != 0) r[i] |= minRowOffset;
        if (cr[i] && (c[i] & minColOffset) != 0) c[i] |= minColOffset;
      }
      if (rr[i]) r[i] -= baseRow;
      if (cr[i]) c[i] -= baseCol;
    }
    size = (mode == 2 ? 4 : 3) * ends;
  }
  // Results are held modulo the grid chosen by bigGrid, not the file's own limits, so offset -3 is
  // left in row1 as 0xFFFFD on the large grid and 0xFFFD on the small one.
  const int32_t rowMask = bigGrid ? 0xFFFFF : 0xFFFF, colMask = bigGrid ? 0x3FFF : 0xFF;
  row1 = r[0] & rowMask, col1 = c[0] & colMask;
  row2 = (isArea ? r[1] : r[0]) & rowMask, col2 = (isArea ? c[1] : c[0]) & colMask;
  row1Rel = rr[0], col1Rel = cr[0];
  row2Rel = isArea ? rr[1] : rr[0], col2Rel = isArea ? cr[1] : cr[0];
  return size;
}

void xlsFormulaStream::writeArrayConstant(const std::vector<xlsOperand>& items, int32_t rows,
                                          int32_t columns) {
  // An empty shape, or one with more cells than items, writes nothing; the product is taken in 64
  // bits so it cannot overflow.
  if (rows < 1 || columns < 1 ||
      static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns) > items.size())
    return;
  // Later constants append to the same stream, since its cursor is not reset here. It needs no
  // setMode, because the writers used on it look only at isUnicode.
  if (!extra_) {
    extraBytes_.reset(new std::vector<uint8_t>(128));
    extra_.reset(new xlsFormulaStream(extraBytes_.get()));
    extra_->isUnicode = isUnicode;
  }
  xlsFormulaStream& x = *extra_;
  x.ensureCapacity(3);
  // A 2-row, 3-column constant starts with 2, 1, 0 in the Unicode form, where counts are stored
  // less one, and with 3, 2, 0 in the 8-bit form.
  if (x.isUnicode) {
    x.writeByte(columns - 1);
    x.writeUInt16(rows - 1);
  } else {
    x.writeByte(columns);
    x.writeUInt16(rows);
  }
  for (size_t i = 0; i < static_cast<size_t>(rows) * static_cast<size_t>(columns); ++i) {
    const xlsOperand& v = items[i];
    if (v.type == xlsOperand::kText) {
      const std::vector<uint16_t> units = utf8ToUnits(v.text);
      // Longer texts are cut to what the length field holds.
      const int32_t n =
          static_cast<int32_t>(std::min<size_t>(units.size(), x.isUnicode ? 0xFFFF : 0xFF));
      // One type byte, two length bytes, the option byte and the units. The cut above keeps n
      // within writeString's limit, so a type byte is not left without its text.
      x.ensureCapacity(1 + 2 * n + 3);
      x.writeByte(0x02);
      x.writeString(units.data(), n, true);
      continue;
    }
    // Every value other than text takes 9 bytes, a type byte and 8 of data, which is why booleans
    // and errors are padded with 7 zeros.
    x.ensureCapacity(9);
    if (v.type == xlsOperand::kBoolean) {
      x.writeByte(0x04);
      x.writeByte(v.number != 0 ? 1 : 0);
      x.writeZeros(7);
    } else if (v.type == xlsOperand::kError) {
      x.writeByte(0x10);
      x.writeByte(toBiffError(static_cast<int32_t>(v.number)));
      x.writeZeros(7);
    } else {
      // Operands of any remaining type are stored as the number 0.
      x.writeByte(0x01);
      x.writeDouble(v.type == xlsOperand::kNumber ? v.number : 0);
    }
  }
}

// The three vectors run in parallel, one entry per pending jump. The two bytes are only stepped
// over, neither written nor reserved, so the caller has to have made room for them.
void xlsFormulaStream::addJumpFixup(int32_t targetToken, int32_t delta) {
  fixupTargets_.push_back(targetToken);
  fixupPositions_.push_back(static_cast<int16_t>(cursor));
  fixupDeltas_.push_back(static_cast<int16_t>(delta));
  cursor += 2;
}

// Call with the cursor at the place where the target token will start, before writing it. Several
// jumps may share one target.
void xlsFormulaStream::resolveJumpFixups(int32_t nextToken) {
  // Walking backwards lets an entry be erased without shifting those still to be visited.
  for (size_t i = fixupTargets_.size(); i-- > 0;) {
    if (fixupTargets_[i] != nextToken) continue;
    const int32_t position = fixupPositions_[i];
    // The distance counts from the end of the 2-byte field: a field at 10 with the target at 25
    // gives 13, if delta and parenCount are 0. A parenCount of 1 makes it 12.
    const int32_t value = cursor - position + fixupDeltas_[i] - 2 - parenCount;
    writeUInt16At(value, position - cursor);
    fixupTargets_.erase(fixupTargets_.begin() + static_cast<std::ptrdiff_t>(i));
    fixupPositions_.erase(fixupPositions_.begin() + static_cast<std::ptrdiff_t>(i));
    fixupDeltas_.erase(fixupDeltas_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Cleared even if no jump matched, so the count covers only the stretch since the previous call.
  parenCount = 0;
}
