// The byte layer under the XLS workbook reader: the records of a workbook
// stream (16-bit id, 16-bit length, data), the data of the current record
// read in order and continued into CONTINUE records only, typed reads,
// strings split over CONTINUE records (each continuation starts with its own
// option byte), and a one-byte push-back for the formula codec. A reader
// without a stream reads nothing (every read answers 0 bytes); readers over
// memory derive from it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class XlsByteStream;

class XlsRecordReader : public xlsObj {
 public:
  static constexpr uint16_t kContinue = 0x003C;
  static constexpr uint16_t kUnknownId = 0xFFFF;

  XlsRecordReader() = default;
  // Reads the records of `stream` (borrowed).
  XlsRecordReader(XlsByteStream* stream, bool biff8);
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

  // The next record: 1 when read, 0 at the end of the stream or on a bad
  // header (short header, length at or above the buffer's limit, short data).
  // A refused header leaves the stream at that header and the current record
  // as it was.
  int32_t nextRecord();
  // The id as written (no table) for readers of other substreams.
  int32_t nextRecordUnchecked();
  // Positions the stream so that the next nextRecord reads the record whose
  // header starts at `headerPosition`.
  bool seekToRecord(int64_t headerPosition);
  // True when `id` is one of the ids the reader knows in its mode.
  bool isKnownId(uint16_t id) const;

  uint16_t recordId() const { return id_; }
  uint16_t rawId() const { return rawId_; }
  int32_t recordLength() const { return length_; }
  int32_t offset() const { return offset_; }
  int32_t remaining() const { return length_ - offset_; }
  const std::vector<uint8_t>& recordData() const { return data_; }
  // Stream position of the current record's header and of its data.
  int64_t headerPosition() const { return headerPos_; }
  int64_t dataPosition() const { return headerPos_ + 4; }
  // Stream position of the next unread byte of the current record.
  int64_t tell() const { return dataPosition() + offset_; }
  bool isBiff8() const { return biff8_; }
  // Moves within the current record's data (0..length).
  void setOffset(int32_t offset) { offset_ = offset < 0 ? 0 : (offset > length_ ? length_ : offset); }
  XlsByteStream* stream() const { return stream_; }
  // Moves the reader to another stream (the same layout, e.g. a deciphered
  // copy); the current record is kept.
  void setStream(XlsByteStream* stream) { stream_ = stream; }

  // Reads n record bytes into target, entering CONTINUE records as needed;
  // the bytes read. A read past the record's end without a CONTINUE after
  // it stops short and sets the engine error word to -4; the next record
  // stays for the caller.
  int32_t readRaw(uint8_t* target, int32_t n);
  void skip(int32_t n);
  uint8_t readU8();
  uint16_t readU16();
  uint32_t readU32();
  double readDouble();
  double readRk();
  static double rkToDouble(uint32_t rk);
  // True when the last typed read got all its bytes.
  bool lastReadComplete() const { return lastComplete_; }

  // Characters of a string body: in BIFF8 the option byte first (then the
  // rich-run count and the phonetic size when `withExtras` and the option
  // bits say so); characters continue across CONTINUE records with a new
  // option byte there. BIFF5 bytes are read through `codePage`. The text is
  // cut at `maxUnits`; runs (font, start) pairs are appended to `runs` when
  // given, else skipped with the phonetic block.
  KrString readString(uint32_t count, bool withExtras, std::vector<uint32_t>* runs = nullptr,
                      uint32_t maxUnits = 32767);
  // The common string forms: a 16-bit or 8-bit character count, then the body.
  KrString readString16(std::vector<uint32_t>* runs = nullptr);
  KrString readString8();
  // Reads past a string (16-bit count, BIFF8 rich form) as the SST holds it.
  void skipSstString();
  void setCodePage(int32_t codePage) { codePage_ = codePage; }
  int32_t codePage() const { return codePage_; }

 protected:
  XlsByteStream* stream_ = nullptr;  // borrowed
  bool biff8_ = true;

 private:
  bool enterContinue();
  int32_t readHeader(bool checked);

  std::vector<uint8_t> data_;
  std::vector<uint8_t> incoming_;  // the next record's data until its header is accepted
  uint16_t id_ = kUnknownId;
  uint16_t rawId_ = 0;
  int32_t length_ = 0;
  int32_t offset_ = 0;
  int64_t headerPos_ = 0;
  bool lastComplete_ = true;
  int32_t codePage_ = 949;
  uint8_t pushed_ = 0;
  bool hasPushed_ = false;
};
