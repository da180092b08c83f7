#include "sheet/import/xlsCsvReader.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <initializer_list>
#include <system_error>

#include "common/context/KrFile.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
// Four bytes a unit cover any encoding of the longest cell text; what lies
// beyond is never shown, so it is not kept either.
constexpr size_t kMaxFieldBytes = 4 * static_cast<size_t>(xlsCsvReader::kMaxCellUnits);

// The bytes that end a run of field text outside quotes and inside them.
struct ByteSet {
  bool has[256] = {};
  ByteSet(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) has[b] = true;
  }
};
const ByteSet kPlainStops{',', '\n', '\r', '"', 0};
const ByteSet kQuotedStops{'"', '\n', 0};

bool isHighSurrogate(KrChar c) { return c.unicode() >= 0xD800 && c.unicode() <= 0xDBFF; }

// A text cut to the longest cell text, never between the halves of a
// surrogate pair.
KrString cutToCell(const KrString& text) {
  if (text.length() <= xlsCsvReader::kMaxCellUnits) return text;
  int32_t n = xlsCsvReader::kMaxCellUnits;
  if (isHighSurrogate(text.at(n - 1))) --n;
  return KrString(text.unicode(), static_cast<uint32_t>(n));
}

// The length of `bytes` without a UTF-8 sequence that the cut left
// incomplete at its end.
size_t withoutBrokenTail(const std::string& bytes) {
  size_t n = bytes.size();
  for (size_t back = 1; back <= 4 && back <= n; ++back) {
    const auto b = static_cast<uint8_t>(bytes[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return need > back ? n - back : n;
  }
  return n;
}

void storeCell(xlsSheet* sheet, int32_t row, int32_t col, const KrString& text) {
  // The row first: its array then grows by half at a time, where a cell
  // entry alone grows it by at most 1,024 slots, copying the whole array
  // each time on a long file.
  sheet->getOrCreateRow(row);
  sheet->setCellString(row, col, text);
}

// The most significant digits a number field may carry and still become a
// number: more (long account or card numbers) would lose digits in a
// double, so such a field stays text.
constexpr int32_t kMaxNumberDigits = 15;

// A field that is a plain decimal number, [+-]digits[.digits][(e|E)[+-]digits]
// without a leading zero before another digit
// (or with digits after the point only), its point '.' whatever the
// locale: the file's separator is the comma.
bool plainNumber(const std::string& field, double* out) {
  const char* p = field.c_str();
  const char* const end = p + field.size();
  if (p < end && (*p == '+' || *p == '-')) ++p;
  // A leading zero before more digits marks a code ("007", "000"), kept
  // as the text it is.
  if (end - p >= 2 && p[0] == '0' && p[1] >= '0' && p[1] <= '9') return false;
  int32_t digits = 0, significant = 0;
  auto digitRun = [&]() {
    while (p < end && *p >= '0' && *p <= '9') {
      if (significant > 0 || *p != '0') ++significant;
      ++digits;
      ++p;
    }
  };
  digitRun();
  if (p < end && *p == '.') {
    ++p;
    digitRun();
  }
  if (digits == 0 || significant > kMaxNumberDigits) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* exponent = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    if (p == exponent) return false;
  }
  if (p != end) return false;
  const char* first = field.c_str();
  if (*first == '+') ++first;  // from_chars takes a minus sign only
  double v = 0;
  const std::from_chars_result r = std::from_chars(first, end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool isAscii(const char* bytes, size_t n) {
  // Without an early exit, so that the loop runs in vector steps.
  uint8_t any = 0;
  for (size_t i = 0; i < n; ++i) any |= static_cast<uint8_t>(bytes[i]);
  return any < 0x80;
}

// Whether any of the eight bytes of `word` is `byte` (the classic test for
// a zero byte, on the word with `byte` xored out).
inline bool holdsByte(uint64_t word, uint8_t byte) {
  const uint64_t x = word ^ (0x0101010101010101ULL * byte);
  return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

}  // namespace

xlsCsvReader::xlsCsvReader(KrFile* file, Decoder decode) : file_(file), decode_(decode) {}

bool xlsCsvReader::fill() {
  if (eof_ || file_ == nullptr) return false;
  if (buffer_.empty()) buffer_.resize(kBufferBytes);
  const int32_t got = KrFileRead(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()));
  pos_ = 0;
  end_ = got > 0 ? static_cast<size_t>(got) : 0;
  if (end_ == 0) eof_ = true;
  return end_ > 0;
}

void xlsCsvReader::readMark() {
  started_ = true;
  if (peek() == 0xEF) {
    // Only a whole mark is skipped; anything else is text.
    if (end_ - pos_ >= 3 && buffer_[pos_ + 1] == 0xBB && buffer_[pos_ + 2] == 0xBF) pos_ += 3;
  } else if (peek() == 0xFF) {
    if (end_ - pos_ >= 2 && buffer_[pos_ + 1] == 0xFE) {
      pos_ += 2;
      utf16_ = true;
    }
  }
}

void xlsCsvReader::append(uint8_t byte) {
  if (byte == 0) return;
  if (field_.size() < kMaxFieldBytes) {
    field_.push_back(static_cast<char>(byte));
  } else {
    cut_ = true;
  }
}

bool xlsCsvReader::appendRun(const bool* stops) {
  size_t i = pos_;
  // Outside quotes, eight bytes at a time while none of them ends the run.
  if (stops == kPlainStops.has) {
    for (uint64_t w; i + 8 <= end_; i += 8) {
      std::memcpy(&w, &buffer_[i], sizeof w);
      if (holdsByte(w, ',') || holdsByte(w, '\n') || holdsByte(w, '\r') || holdsByte(w, '"') ||
          holdsByte(w, 0)) {
        break;
      }
    }
  }
  while (i < end_ && !stops[buffer_[i]]) ++i;
  if (i == pos_) return false;
  const size_t room = kMaxFieldBytes - field_.size();
  const size_t n = i - pos_;
  field_.append(reinterpret_cast<const char*>(&buffer_[pos_]), n < room ? n : room);
  if (n > room) cut_ = true;
  pos_ = i;
  return true;
}

void xlsCsvReader::endField(xlsSheet* sheet, int32_t row) {
  if (!field_.empty() && sheet != nullptr) {
    if (column_ > kLastColumn) {
      beyondGrid_ = true;
    } else {
      const size_t n = cut_ ? withoutBrokenTail(field_) : field_.size();
      double number = 0;
      if (!cut_ && plainNumber(field_, &number)) {
        if (xlsCellRecord* cell = sheet->getOrCreateCell(row, column_)) cell->setNumber(number);
      } else if (isAscii(field_.data(), n)) {
        // ASCII is its own UTF-16 and its units go into the cell as they are.
        const size_t units = n < static_cast<size_t>(kMaxCellUnits) ? n : static_cast<size_t>(kMaxCellUnits);
        if (xlsCellRecord* cell = sheet->getOrCreateCell(row, column_))
          cell->setBytes(field_.data(), static_cast<int32_t>(units));
      } else {
        const KrString text = decode_ != nullptr ? decode_(field_.data(), static_cast<int32_t>(n))
                                                 : KrString(field_.data(), static_cast<int32_t>(n));
        if (!text.isEmpty()) storeCell(sheet, row, column_, cutToCell(text));
      }
    }
  }
  field_.clear();
  cut_ = false;
}

int32_t xlsCsvReader::readUtf16Line(xlsSheet* sheet, int32_t row) {
  units_.clear();
  for (;;) {
    const int lo = next();
    if (lo < 0) break;
    const int hi = next();
    if (hi < 0) break;  // half a unit at the end: dropped
    const uint16_t unit = static_cast<uint16_t>(lo | (hi << 8));
    if (unit == 0x000A) {
      if (!units_.empty() && units_.back().unicode() == 0x000D) units_.pop_back();
      if (!units_.empty() && sheet != nullptr)
        storeCell(sheet, row, 0,
                  cutToCell(KrString(units_.data(), static_cast<uint32_t>(units_.size()))));
      return 1;
    }
    if (unit == 0) continue;
    if (units_.size() <= static_cast<size_t>(kMaxCellUnits)) units_.push_back(KrChar(unit));
  }
  if (!units_.empty() && units_.back().unicode() == 0x000D) units_.pop_back();
  if (!units_.empty() && sheet != nullptr)
    storeCell(sheet, row, 0,
              cutToCell(KrString(units_.data(), static_cast<uint32_t>(units_.size()))));
  return 0;
}

int32_t xlsCsvReader::readCsvLine(xlsSheet* sheet, int32_t row) {
  if (!started_) readMark();
  if (peek() < 0) return 0;
  if (row > kLastRow) {
    // The file goes on past the grid's last row: what was read stays.
    beyondGrid_ = true;
    return 0;
  }
  if (utf16_) return readUtf16Line(sheet, row);
  column_ = 0;
  field_.clear();
  cut_ = false;
  bool atStart = true;  // nothing of the field read yet
  bool quoted = false;  // inside a quoted field
  for (;;) {
    // Ordinary text goes in whole runs.
    if (quoted) {
      appendRun(kQuotedStops.has);
    } else if (appendRun(kPlainStops.has)) {
      atStart = false;
    }
    const int c = next();
    if (c < 0) break;
    if (quoted) {
      if (c == '"') {
        if (peek() == '"') {
          next();
          append('"');
        } else {
          quoted = false;
        }
      } else if (c == '\n') {
        // A line break in a field is LF whichever way the file ends its lines.
        if (!field_.empty() && field_.back() == '\r' && !cut_) field_.pop_back();
        append('\n');
      } else {
        append(static_cast<uint8_t>(c));
      }
      continue;
    }
    switch (c) {
      case ',':
        endField(sheet, row);
        if (column_ <= kLastColumn) ++column_;
        atStart = true;
        continue;
      case '\n':
        endField(sheet, row);
        return 1;
      case '\r':
        if (peek() == '\n') {
          next();
          endField(sheet, row);
          return 1;
        }
        continue;  // a lone CR is dropped
      case '"':
        if (atStart) {
          quoted = true;
          atStart = false;
          continue;
        }
        break;
      default:
        break;
    }
    atStart = false;
    append(static_cast<uint8_t>(c));
  }
  endField(sheet, row);
  return 0;
}
