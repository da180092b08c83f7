#include "sheet/import/XlsRecordReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/context/KrSetErrorCode.h"
#include "sheet/import/XlsCfbFile.h"

namespace {
// Record ids both modes know.
const uint16_t kCommonIds[] = {
    0x0100, 0x0201, 0x0802, 0x0203, 0x0204, 0x0005, 0x0006, 0x0207, 0x0208, 0x0809, 0x000A, 0x020B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0810, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x041E, 0x0221, 0x0022, 0x0023, 0x0225, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002F, 0x0031, 0x003C, 0x003D, 0x023E, 0x0040, 0x0041,
    0x0042, 0x004D, 0x0051, 0x0055, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005F, 0x0862, 0x0063,
    0x0864, 0x007D, 0x027E, 0x007F, 0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x008C,
    0x0090, 0x0092, 0x0293, 0x0094, 0x0895, 0x0099, 0x009B, 0x009C, 0x009D, 0x009E, 0x00A0, 0x00A1,
    0x00A9, 0x00AB, 0x00B0, 0x00B1, 0x00B2, 0x00B4, 0x00B5, 0x00B6, 0x01B8, 0x04BC, 0x00BD, 0x00BE,
    0x00C5, 0x00D5, 0x00D6, 0x00DD, 0x00E0, 0x00E3, 0x00E9, 0x00F1, 0x7EED, 0x7EEE, 0x7EEF, 0x7EF0,
    0x7EF2, 0x7EF3, 0x7EF4, 0x7EF5, 0x7EF6, 0x7EF7, 0x7EF9,
    // Ids sharing a low byte with one above, known to the header reader.
    0x0205, 0x087E, 0x087F, 0x01B0, 0x01B1, 0x01B6, 0x0200, 0x0800, 0x0002, 0x0010, 0x7EF1};
const uint16_t kBiff8Ids[] = {0x005E, 0x0879, 0x087A, 0x087B, 0x088D, 0x01AA, 0x01AE,
                              0x00E5, 0x00EB, 0x00EC, 0x7EF8, 0x7EFA, 0x7EFB, 0x00FC,
                              0x00FD, 0x008D, 0x01A9, 0x01AB, 0x00ED};
const uint16_t kBiff5Ids[] = {0x008D, 0x7EEC};

template <size_t N>
bool Contains(const uint16_t (&list)[N], uint16_t id) {
  return std::find(std::begin(list), std::end(list), id) != std::end(list);
}
}  // namespace

XlsRecordReader::XlsRecordReader(XlsByteStream* stream, bool biff8)
    : stream_(stream), biff8_(biff8) {
  data_.reserve(biff8 ? 8228 : 2084);
  incoming_.reserve(biff8 ? 8228 : 2084);
}

bool XlsRecordReader::isKnownId(uint16_t id) const {
  return Contains(kCommonIds, id) || (biff8_ ? Contains(kBiff8Ids, id) : Contains(kBiff5Ids, id));
}

int32_t XlsRecordReader::read(uint8_t* buffer, int32_t n) { return readRaw(buffer, n); }

int32_t XlsRecordReader::readHeader(bool checked) {
  if (stream_ == nullptr) return 0;
  const int64_t at = stream_->tell();
  // A refused header (cut short, too long, or its data cut short) leaves the
  // stream at that header and the current record as it was, so the caller
  // sees the same refusal again rather than reading from the middle of a
  // record.
  const auto refuse = [this, at]() {
    stream_->seek(at);
    return 0;
  };
  uint8_t h[4];
  if (stream_->read(h, 4) != 4) return refuse();
  const uint16_t id = static_cast<uint16_t>(h[0] | (h[1] << 8));
  const int32_t length = h[2] | (h[3] << 8);
  const int32_t capacity = biff8_ ? 8228 : 2084;
  if (length >= capacity - 3) return refuse();
  incoming_.resize(static_cast<size_t>(length));
  if (length > 0 && stream_->read(incoming_.data(), length) != length) return refuse();
  data_.swap(incoming_);
  headerPos_ = at;
  rawId_ = id;
  id_ = (!checked || isKnownId(id)) ? id : kUnknownId;
  length_ = length;
  offset_ = 0;
  return 1;
}

int32_t XlsRecordReader::nextRecord() { return readHeader(true); }

int32_t XlsRecordReader::nextRecordUnchecked() { return readHeader(false); }

bool XlsRecordReader::seekToRecord(int64_t headerPosition) {
  return stream_ != nullptr && stream_->seek(headerPosition);
}

bool XlsRecordReader::enterContinue() {
  // Only a CONTINUE record continues the data; anything else stays for the
  // main loop to read.
  if (stream_ == nullptr) return false;
  const int64_t at = stream_->tell();
  uint8_t h[2];
  if (stream_->read(h, 2) != 2) {
    stream_->seek(at);
    return false;
  }
  stream_->seek(at);
  if ((h[0] | (h[1] << 8)) != kContinue) return false;
  return nextRecord() == 1;
}

int32_t XlsRecordReader::readRaw(uint8_t* target, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    if (offset_ > length_) {
      KrSetErrorCode(-4);
      break;
    }
    const int32_t k = std::min(n - done, length_ - offset_);
    if (k > 0) {
      std::memcpy(target + done, data_.data() + offset_, static_cast<size_t>(k));
      offset_ += k;
      done += k;
    }
    if (done == n) break;
    if (!enterContinue()) {
      KrSetErrorCode(-4);
      break;
    }
  }
  return done;
}

void XlsRecordReader::skip(int32_t n) {
  while (n > 0) {
    const int32_t k = std::min(n, length_ - offset_);
    offset_ += k;
    n -= k;
    if (n > 0 && !enterContinue()) return;
  }
}

uint8_t XlsRecordReader::readU8() {
  uint8_t b[1] = {0};
  lastComplete_ = read(b, 1) == 1;
  return b[0];
}

uint16_t XlsRecordReader::readU16() {
  uint8_t b[2] = {0, 0};
  lastComplete_ = read(b, 2) == 2;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t XlsRecordReader::readU32() {
  uint8_t b[4] = {0, 0, 0, 0};
  lastComplete_ = read(b, 4) == 4;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

double XlsRecordReader::readDouble() {
  uint8_t b[8] = {0};
  lastComplete_ = read(b, 8) == 8;
  uint64_t bits = 0;
  for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double XlsRecordReader::rkToDouble(uint32_t rk) {
  double v = 0;
  if ((rk & 2) != 0) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) != 0 ? v / 100 : v;
}

double XlsRecordReader::readRk() { return rkToDouble(readU32()); }

KrString XlsRecordReader::readString(uint32_t count, bool withExtras, std::vector<uint32_t>* runs,
                                     uint32_t maxUnits) {
  if (!biff8_) {
    std::string bytes;
    bytes.reserve(std::min<uint32_t>(count, 4096));
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t b = 0;
      if (read(&b, 1) != 1) break;
      if (bytes.size() < maxUnits * 2u && b != 0) bytes.push_back(static_cast<char>(b));
    }
    // ASCII reads the same in every code page; other text goes through the
    // file's code page, Latin-1 when no converter takes it.
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    KrString text;
    if (!ascii) text = KrString::fromCodePage(codePage_, bytes.c_str());
    if (text.length() == 0 && !bytes.empty()) {
      std::u16string units(bytes.begin(), bytes.end());
      for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<unsigned char>(bytes[i]);
      text = KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(units.size()));
    }
    return text;
  }
  uint8_t option = 0;
  if (read(&option, 1) != 1) return KrString();
  uint32_t runCount = 0, extSize = 0;
  if (withExtras && (option & 8) != 0) runCount = readU16();
  if (withExtras && (option & 4) != 0) extSize = readU32();
  bool wide = (option & 1) != 0;
  std::u16string units;
  units.reserve(std::min<uint32_t>(count, 4096));
  for (uint32_t i = 0; i < count; ++i) {
    if (remaining() <= 0) {
      // The characters go on in a CONTINUE record, with an option byte of their own.
      if (!enterContinue()) {
        KrSetErrorCode(-4);
        break;
      }
      uint8_t o = 0;
      if (read(&o, 1) != 1) break;
      wide = (o & 1) != 0;
    }
    uint8_t b[2] = {0, 0};
    const int32_t w = wide ? 2 : 1;
    if (read(b, w) != w) break;
    const char16_t c = static_cast<char16_t>(wide ? (b[0] | (b[1] << 8)) : b[0]);
    if (units.size() < maxUnits) units.push_back(c);
  }
  for (uint32_t r = 0; r < runCount; ++r) {
    const uint16_t start = readU16();
    const uint16_t font = readU16();
    if (!lastComplete_) break;
    if (runs != nullptr && start <= units.size()) {
      runs->push_back(font);
      runs->push_back(start);
      runs->push_back(0);
    }
  }
  if (extSize > 0) skip(static_cast<int32_t>(std::min<uint32_t>(extSize, 0x7FFFFFFF)));
  return KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(units.size()));
}

KrString XlsRecordReader::readString16(std::vector<uint32_t>* runs) {
  const uint16_t n = readU16();
  return readString(n, runs != nullptr, runs);
}

KrString XlsRecordReader::readString8() {
  const uint8_t n = readU8();
  return readString(n, false);
}

void XlsRecordReader::skipSstString() {
  const uint16_t count = readU16();
  uint8_t option = 0;
  if (read(&option, 1) != 1) return;
  uint32_t runCount = 0, extSize = 0;
  if ((option & 8) != 0) runCount = readU16();
  if ((option & 4) != 0) extSize = readU32();
  bool wide = (option & 1) != 0;
  uint32_t left = count;
  while (left > 0) {
    if (remaining() <= 0) {
      if (!enterContinue()) return;
      uint8_t o = 0;
      if (read(&o, 1) != 1) return;
      wide = (o & 1) != 0;
    }
    const uint32_t fit = static_cast<uint32_t>(remaining()) / (wide ? 2 : 1);
    const uint32_t k = std::max<uint32_t>(1, std::min(left, fit));
    skip(static_cast<int32_t>(k * (wide ? 2 : 1)));
    left -= k;
  }
  skip(static_cast<int32_t>(std::min<uint64_t>(runCount * 4ull + extSize, 0x7FFFFFFF)));
}
