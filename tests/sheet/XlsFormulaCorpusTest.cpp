// Formulas of XLS workbooks: the Workbook stream's records walked here (the
// workbook reader is not built yet), the link tables and defined names fed
// to the codec, every formula cell's token stream decoded, evaluated alone
// (the other formula cells hold their cached values) and compared with
// Excel's cached result, then encoded and decoded again: the copy renders
// and computes alike. Hostile workbooks and every cut of every token stream
// decode without a read outside their bytes.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {
// The payload excludes the four header bytes, so the offsets used on data below count from the
// first byte after the record's length field.
struct Record {
  uint16_t id = 0;
  std::vector<uint8_t> data;
};

// Reads past the end give 0 instead of failing, so a truncated record shows up as zero fields.
// Callers that must tell a missing field from a zero one check data.size() themselves. The bytes
// 0x34 0x12 give 0x1234.
uint16_t u16(const std::vector<uint8_t>& d, size_t at) {
  return at + 2 <= d.size() ? static_cast<uint16_t>(d[at] | (d[at + 1] << 8)) : 0;
}
// The whole field must be present: with three bytes left the result is 0, not a partial value,
// although u16 could still read the low half.
uint32_t u32(const std::vector<uint8_t>& d, size_t at) {
  return at + 4 <= d.size()
             ? static_cast<uint32_t>(u16(d, at)) | (static_cast<uint32_t>(u16(d, at + 2)) << 16)
             : 0;
}
// The bits are gathered from the highest byte down and then copied into the double, so the result
// does not depend on the host's byte order and the buffer needs no alignment.
double f64(const std::vector<uint8_t>& d, size_t at) {
  double v = 0;
  if (at + 8 > d.size()) return 0;
  uint64_t bits = 0;
  for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | d[at + static_cast<size_t>(i)];
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
// The two low bits are flags: bit 1 selects a signed 30-bit integer over the top 30 bits of a
// double, bit 0 asks for a division by 100. So 0x192 (402) is 402 >> 2 = 100, and 0x193 is 100 /
// 100 = 1.
double rkValue(uint32_t rk) {
  double v = 0;
  if (rk & 2) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    // The flag bits are masked off before the word becomes the high half of the double, otherwise
    // they would leak into the mantissa. 0x3FF00000 becomes 1.0, and 0x3FF00001 becomes 1.0 and
    // then 0.01.
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

// A string of n characters at *at (option byte first unless biff5), read
// across the given piece boundaries (each continuation starts with a new
// option byte). Rich-text runs and extended data are skipped.
std::string readChars(const std::vector<uint8_t>& d, size_t* at, size_t n, bool biff8,
                      const std::vector<size_t>& breaks, bool withHeader) {
  // Characters are collected as 16-bit units and converted to UTF-8 once at the end, because the
  // width can change in the middle of a string and a surrogate pair spans two units.
  std::vector<uint16_t> units;
  size_t runs = 0, ext = 0;
  bool wide = false;
  if (biff8) {
    const uint8_t opt = *at < d.size() ? d[*at] : 0;
    ++*at;
    wide = (opt & 1) != 0;
    // Both counts sit between the option byte and the characters, the run count first, so they
    // have to be consumed here in this order even though the data they describe follows the
    // characters and is stepped over after the loop.
    if (withHeader && (opt & 8)) {
      runs = u16(d, *at);
      *at += 2;
    }
    if (withHeader && (opt & 4)) {
      ext = u32(d, *at);
      *at += 4;
    }
  }
  // The claimed length n is an upper limit. When the data ends first the string is simply shorter,
  // so a false length cannot drive the loop past the buffer.
  while (units.size() < n && *at < d.size()) {
    // At a join the next byte is a fresh option byte, not a character. With n = 3, narrow "ab", a
    // join, then 01 63 00, the loop switches to wide and reads "c", giving "abc". The test for
    // empty units keeps a string that has read nothing yet from taking its first character for an
    // option byte.
    if (biff8 && std::find(breaks.begin(), breaks.end(), *at) != breaks.end() && !units.empty()) {
      wide = (d[*at] & 1) != 0;
      ++*at;
      continue;
    }
    if (wide) {
      units.push_back(u16(d, *at));
      *at += 2;
    } else {
      // A narrow character is one byte and widens to a unit with a zero high byte, so 0xE9 becomes
      // U+00E9.
      units.push_back(d[*at]);
      *at += 1;
    }
  }
  *at += runs * 4 + ext;
  std::string out;
  appendUtf8(out, units.data(), static_cast<int32_t>(units.size()));
  return out;
}

struct FormulaCell {
  int32_t sheet = 0, row = 0, col = 0;
  std::vector<uint8_t> bytes;  // token stream and extra data
  // The token length as the record states it. It may exceed bytes.size(), so it is clamped with
  // std::min before each decode; whatever lies beyond it in bytes is the extra data.
  int32_t cce = 0;
  char type = 'n';  // cached result: n number, s text, b boolean, e error, z empty
  double number = 0;
  std::string text;
};

// A shared formula (SHRFMLA) or an array formula (ARRAY) over its block.
struct SharedFormula {
  // The bounds are zero-based and inclusive at both ends, as the block test in runWorkbook reads
  // them.
  int32_t sheet = 0, row1 = 0, row2 = 0, col1 = 0, col2 = 0;
  std::vector<uint8_t> bytes;
  int32_t cce = 0;
  bool array = false;
  // The cell whose FORMULA record the host follows: the cells of the block
  // name it (not always the block's first cell).
  int32_t anchorRow = -1, anchorCol = -1;
};

// Each formula cell adds to exactly one of matched, unsupported, listed and failed. The round-trip
// and full recalculation counts cover a smaller set: cells decoded from unsupported formulas and
// cells computed through the matrix path never reach those steps.
struct Counts {
  int32_t matched = 0, unsupported = 0, listed = 0, failed = 0, roundTrips = 0,
          roundTripUnwritable = 0, roundTripFailed = 0, fullMatched = 0, fullFailed = 0;
};

// Returns false when the file cannot be read as a storage or holds neither stream name. A true
// result still allows an empty or shortened record list, which is why runWorkbook checks for the
// first record itself.
bool readWorkbookStream(const std::string& path, std::vector<Record>* records) {
  // The file's bytes are declared before the storage, so they outlive the storage that is handed a
  // pointer to them.
  const std::string file = KrReadFile(path);
  if (file.empty()) return false;
  std::unique_ptr<KrStorage> storage(new KrStorage());
  storage->attach(reinterpret_cast<const uint8_t*>(file.data()),
                  static_cast<uint32_t>(file.size()));
  if (storage->error() != 0) return false;
  KrStream* stream = storage->openStream("Workbook");
  if (stream == nullptr) stream = storage->openStream("Book");
  if (stream == nullptr) return false;
  std::vector<uint8_t> bytes(stream->size());
  // The buffer shrinks to the count actually read, so the record walk does not take unread zero
  // bytes for records.
  if (!bytes.empty()) bytes.resize(stream->read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  for (size_t at = 0; at + 4 <= bytes.size();) {
    Record r;
    r.id = u16(bytes, at);
    const size_t len = u16(bytes, at + 2);
    at += 4;
    // A record that claims more bytes than remain ends the walk, and the complete records before
    // it are kept. Each turn moves on by at least the four header bytes, so the loop ends even on
    // records of length 0.
    if (at + len > bytes.size()) break;
    r.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
    records->push_back(std::move(r));
  }
  return true;
}

// Types must agree as well as values: a cached number never matches a boolean or a text that looks
// like it. For the type 'z' the calculator has to give a text of length 0, not an empty operand.
bool sameResult(const FormulaCell& c, const xlsOperand& r) {
  switch (c.type) {
    case 'n': {
      if (r.type != xlsOperand::kNumber) return false;
      const double diff = std::fabs(c.number - r.number);
      // The tolerance is relative, so a cached 1000 accepts a difference of about 1e-6. Around a
      // cached 0 a relative bound would shrink with the result itself, hence the fixed 1e-15.
      return c.number == 0 ? std::fabs(r.number) <= 1e-15
                           : diff <= 1e-9 * std::max(std::fabs(c.number), std::fabs(r.number));
    }
    case 's':
      return r.type == xlsOperand::kText && r.text == c.text;
    case 'b':
      return r.type == xlsOperand::kBoolean && (r.number != 0) == (c.number != 0);
    case 'e': {
      const int32_t code = r.type == xlsOperand::kError ? static_cast<int32_t>(r.number) : 0;
      // The match is one-sided: a computed code 8 is accepted where 7 was cached, but a cached 8
      // needs a computed 8. A result that is no error enters the comparison as code 0.
      return code == static_cast<int32_t>(c.number) || (code == 8 && c.number == 7);
    }
    default:
      return r.type == xlsOperand::kText && r.text.empty();
  }
}

// The functions whose result is a matrix: an array formula calling one of
// them outermost is computed as a whole and each cell takes its place.
bool returnsMatrix(const xlsFormula& f) {
  // Tokens are in postfix order, so the last one is the outermost operation. TRANSPOSE nested
  // inside SUM ends in SUM and returns false here.
  if (f.tokens.empty() || f.tokens.back().code != kPtgFuncVar) return false;
  switch (f.tokens.back().function) {
    case 49: case 50: case 51: case 52:  // LINEST, TREND, LOGEST, GROWTH
    case 83: case 164: case 165:         // TRANSPOSE, MINVERSE, MMULT
    case 252:                            // FREQUENCY
      return true;
    default:
      return false;
  }
}

// An array formula of one cell over single values computes as any formula.
bool isPlainArrayFormula(const SharedFormula& sf, const xlsFormula& f) {
  // Such a cell skips the matrix path in runWorkbook and is evaluated at its own position, and so
  // it also takes part in the round trip and the full recalculation. A range, a constant array or
  // a name could stand for several values, so any of them rules this out.
  if (sf.row1 != sf.row2 || sf.col1 != sf.col2) return false;
  for (const xlsToken& t : f.tokens) {
    if (t.code == kPtgArea || t.code == kPtgArea3d || t.code == kPtgArray || t.code == kPtgName ||
        t.code == kPtgUnion || t.code == kPtgRange)
      return false;
  }
  return true;
}

// An array formula the calculator spreads: operators and IF place by place
// and the aggregates over the matrices they make (other functions would
// read their arguments as single values).
bool isSpreadArrayFormula(const xlsFormula& f) {
  for (const xlsToken& t : f.tokens) {
    // A name or union is refused because its shape cannot be told from the token itself. Tokens
    // that are not function calls pass, which is what lets operators through.
    if (t.code == kPtgName || t.code == kPtgUnion) return false;
    if (t.code != kPtgFuncVar) continue;
    switch (t.function) {
      case 0: case 1: case 4: case 5: case 6: case 7:  // COUNT, IF, SUM, AVERAGE, MIN, MAX
      case 183: case 325: case 326:                    // PRODUCT, LARGE, SMALL
        break;
      default:
        return false;
    }
  }
  return true;
}

bool usesUnsupported(const xlsFormula& f) {
  for (const xlsToken& t : f.tokens) {
    // A single call the calculator lacks is enough to set the whole formula aside, since its
    // result would make every enclosing operation differ too.
    if (t.code == kPtgFuncVar && !xlsCalculator::isImplemented(t)) return true;
    if ((t.code == kPtgRef3d || t.code == kPtgArea3d) && t.sheet1 < 0)
      return true;  // another workbook
    if (t.code == kPtgName && t.text.find('!') != std::string::npos) return true;
  }
  return false;
}

// Walks one workbook; with expectations off (hostile files) it only runs.
Counts runWorkbook(const std::string& path, const std::string& file,
                   const std::set<std::string>& listed, std::vector<std::string>* failures,
                   std::vector<std::vector<uint8_t>>* streams) {
  // Works in passes that depend on one another: the globals are scanned for names and strings, the
  // link tables and defined names go to the codec, the sheets fill the book with cached values,
  // each formula is computed alone and round-tripped, and finally the supported ones are
  // recalculated together. The failures vector must not be null; streams may be.
  Counts counts;
  std::vector<Record> records;
  if (!readWorkbookStream(path, &records) || records.empty() || records[0].id != 0x0809)
    return counts;
  const bool biff8 = u16(records[0].data, 0) == 0x0600;
  const int32_t mode = biff8 ? 2 : 1;
  // Globals first: sheet names, shared strings, the date system.
  std::vector<std::string> sheetNames, sst;
  bool date1904 = false;
  size_t end = 0;
  // This first scan finishes before the codec sees anything, because the codec needs a book whose
  // sheets already exist and BIFF5 sheet links are resolved by name against the full list.
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (r.id == 0x002F) return counts;  // encrypted
    if (r.id == 0x000A) {
      end = i;
      break;
    }
    if (r.id == 0x0085) {
      size_t at = 6;
      const size_t n = r.data.size() > at ? r.data[at] : 0;
      ++at;
      sheetNames.push_back(readChars(r.data, &at, n, biff8, {}, false));
    } else if (r.id == 0x0022) {
      date1904 = u16(r.data, 0) != 0;
    } else if (r.id == 0x00FC && biff8) {
      std::vector<uint8_t> d = r.data;
      std::vector<size_t> breaks;
      // The pieces are joined into one buffer and each join's offset is remembered. readChars
      // needs those offsets to recognise the option byte that opens every continuation in the
      // middle of a string.
      for (size_t k = i + 1; k < records.size() && records[k].id == 0x003C; ++k) {
        breaks.push_back(d.size());
        d.insert(d.end(), records[k].data.begin(), records[k].data.end());
      }
      const uint32_t unique = u32(d, 4);
      size_t at = 8;
      // The string count comes from the file, so the remaining bytes and a cap of one million
      // bound the loop as well. Each string needs at least three bytes, two for the length and one
      // for the options.
      for (uint32_t s = 0; s < unique && at + 3 <= d.size() && s < 1000000; ++s) {
        const size_t n = u16(d, at);
        at += 2;
        sst.push_back(readChars(d, &at, n, true, breaks, true));
      }
    }
  }
  // The early returns all lie above this allocation, so the delete at the end of the function is
  // reached on every return path that has a book.
  xlsBook* book = new xlsBook(nullptr, false, false);
  book->reset(true);
  // The book gets at least one sheet per name, so sheet i of the file is sheet i of the book. The
  // codec's sheet numbers and the cell loops below count on that.
  while (book->getCount() < static_cast<int32_t>(sheetNames.size()))
    book->addSheet(book->getCount());
  for (size_t i = 0; i < sheetNames.size(); ++i)
    book->getSheet(static_cast<int32_t>(i))
        ->setName(utf8ToKrString(sheetNames[i].data(), sheetNames[i].size()));
  xlsFormulaManager* manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  xlsBiffFormula codec(manager, book, mode);
  // The index is the one-character code a built-in name stores instead of its text: code 6 gives
  // Print_Area. Codes from 14 up get a made-up name such as Builtin14.
  static const char* const kBuiltIn[] = {
      "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
      "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
      "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};
  int32_t biff5Id = 0;
  for (size_t i = 0; i < end; ++i) {
    const Record& r = records[i];
    const std::vector<uint8_t>& d = r.data;
    if (r.id == 0x01AE) {  // SUPBOOK
      // The second word is either a marker or a length: 0x0401 stands for this workbook, 0x3A01
      // for add-in functions, and other values count the characters of the linked file's name.
      // Blocks are added in stream order because the XTI entries refer to them by position.
      const int32_t ctab = u16(d, 0), cch = u16(d, 2);
      if (cch == 0x0401) {
        codec.addSupBook(true, 0, std::string(), {});
      } else if (cch == 0x3A01) {
        codec.addSupBook(false, 1, std::string(), {});
      } else {
        size_t at = 4;
        const std::string name = readChars(d, &at, static_cast<size_t>(cch), true, {}, false);
        std::vector<std::string> sheets;
        for (int32_t s = 0; s < ctab && at + 3 <= d.size(); ++s) {
          const size_t n = u16(d, at);
          at += 2;
          sheets.push_back(readChars(d, &at, n, true, {}, false));
        }
        codec.addSupBook(false, 0, name, sheets);
      }
    } else if (r.id == 0x0017 && biff8) {  // EXTERNSHEET: the XTI table
      const int32_t n = u16(d, 0);
      // Entry k occupies bytes 2 + 6k to 2 + 6k + 5, so entry 0 needs a record of eight bytes. The
      // two sheet numbers are sign-extended because negative values are special marks: 0xFFFE must
      // arrive as -2, not as 65534.
      for (int32_t k = 0; k < n && static_cast<size_t>(2 + 6 * k + 6) <= d.size(); ++k)
        codec.addExternSheet(k, u16(d, 2 + 6 * k), static_cast<int16_t>(u16(d, 4 + 6 * k)),
                             static_cast<int16_t>(u16(d, 6 + 6 * k)));
    } else if (r.id == 0x0017) {  // BIFF5 EXTERNSHEET
      xlsBiff5ExternSheet e;
      const size_t n = d.empty() ? 0 : d[0];
      const uint8_t type = d.size() > 1 ? d[1] : 0;
      size_t at = 2;
      const std::string rest = readChars(d, &at, n > 0 ? n - 1 : 0, false, {}, false);
      int32_t sheet = -2;
      if (type == 2 || type == 3) {
        e.kind = 2;
        for (size_t s = 0; s < sheetNames.size(); ++s) {
          if (sheetNames[s] == rest) sheet = static_cast<int32_t>(s);
        }
      } else if (type == 4) {
        e.kind = 4;
      } else if (type == 0x3A) {
        e.kind = 0x3A;
      } else {
        e.kind = 1;
        e.fileName = rest;
      }
      codec.addBiff5ExternSheet(biff5Id, sheet, e);
    } else if (r.id == 0x0023) {  // EXTERNNAME
      size_t at = 6;
      const size_t n = d.size() > at ? d[at] : 0;
      ++at;
      codec.addExternName(readChars(d, &at, n, biff8, {}, false), u16(d, 0), nullptr);
    } else if (r.id == 0x0018) {  // NAME
      const uint16_t grbit = u16(d, 0);
      const size_t cch = d.size() > 3 ? d[3] : 0;
      const int32_t cce = u16(d, 4), itab = u16(d, 8);
      size_t at = 14;
      std::string text;
      if ((grbit & 0x20) != 0) {
        const size_t skipOpt = biff8 ? 1 : 0;
        // A code that lies past the end of the record becomes 0xFF, which is outside the table and
        // so gets a made-up name.
        const uint8_t code = at + skipOpt < d.size() ? d[at + skipOpt] : 0xFF;
        at += skipOpt + (biff8 && at < d.size() && (d[at] & 1) ? 2 : 1) * cch;
        text = code < 14 ? kBuiltIn[code] : "Builtin" + std::to_string(code);
      } else {
        text = readChars(d, &at, cch, biff8, {}, false);
      }
      // The name joins the book even when its definition is cut off or does not decode, because
      // formulas refer to names by number and a gap would shift every later one.
      xlsName* name = new xlsName(book);
      name->setName(utf8ToKrString(text.data(), text.size()));
      name->setScope(itab);
      book->addName(name);
      if (at <= d.size()) {
        const xlsFormula* f =
            codec.decode(d, static_cast<int32_t>(at),
                         std::min<int32_t>(cce, static_cast<int32_t>(d.size() - at)), 0, 0, 0);
        // The name receives its own copy, separate from the formula object the codec returned.
        if (f != nullptr) name->setFormula(new xlsFormula(*f));
      }
    }
  }
  // The sheets: values of every cell, formula cells with their cached results.
  std::vector<FormulaCell> formulas;
  std::vector<SharedFormula> shared;
  int32_t sheet = -1;
  for (size_t i = end + 1; i < records.size(); ++i) {
    const Record& r = records[i];
    const std::vector<uint8_t>& d = r.data;
    if (r.id == 0x0809) {
      ++sheet;
      continue;
    }
    xlsSheet* s = book->getSheet(sheet);
    // Records that fall outside the book's sheets are passed over, which also covers a stream with
    // more substreams than sheet names.
    if (s == nullptr) continue;
    const int32_t row = u16(d, 0), col = u16(d, 2);
    auto cellAt = [&](int32_t rr, int32_t cc) -> xlsCellRecord* {
      // A row read from 16 bits always fits, but a column word can exceed 255 and a run of RK
      // cells can step past it. Callers test for null and drop such cells.
      if (rr > 65535 || cc > 255) return nullptr;
      s->ensureCells(rr, cc, rr, cc, xlsCellRecord::kDefaultFormat);
      return s->getOrCreateCell(rr, cc);
    };
    if (r.id == 0x0203 && d.size() >= 14) {
      if (xlsCellRecord* c = cellAt(row, col)) c->setNumber(f64(d, 6));
    } else if (r.id == 0x027E && d.size() >= 10) {
      if (xlsCellRecord* c = cellAt(row, col)) c->setNumber(rkValue(u32(d, 6)));
    } else if (r.id == 0x00BD && d.size() >= 6) {
      // The last two bytes hold the run's last column, not a cell, so they are kept out of the
      // loop. A record for two cells has 4 + 12 + 2 = 18 bytes: the steps at 4 and 10 end at or
      // before 16, the one at 16 does not. The size test above keeps the subtraction from
      // wrapping.
      for (size_t at = 4, cc = static_cast<size_t>(col); at + 6 <= d.size() - 2; at += 6, ++cc) {
        if (xlsCellRecord* c = cellAt(row, static_cast<int32_t>(cc)))
          c->setNumber(rkValue(u32(d, at + 2)));
      }
    } else if (r.id == 0x00FD && d.size() >= 10) {
      const uint32_t k = u32(d, 6);
      if (xlsCellRecord* c = cellAt(row, col)) {
        // The conditional yields a temporary in both cases, and binding it to the const reference
        // keeps it alive to the end of the block. An index past the table gives an empty text.
        const std::string& t = k < sst.size() ? sst[k] : std::string();
        c->setString(utf8ToKrString(t.data(), t.size()));
      }
    } else if (r.id == 0x0204 && d.size() >= 8) {
      size_t at = 8;
      const std::string t = readChars(d, &at, u16(d, 6), biff8, {}, false);
      if (xlsCellRecord* c = cellAt(row, col)) c->setString(utf8ToKrString(t.data(), t.size()));
    } else if (r.id == 0x0205 && d.size() >= 8) {
      if (xlsCellRecord* c = cellAt(row, col)) {
        if (d[7] != 0)
          c->setError(xlsFormulaStream::fromBiffError(d[6]));
        else
          c->setBool(d[6] != 0);
      }
    } else if (r.id == 0x0006 && d.size() >= 22) {
      FormulaCell f;
      f.sheet = sheet, f.row = row, f.col = col;
      f.cce = u16(d, 20);
      f.bytes.assign(d.begin() + 22, d.end());
      // The cached result fills bytes 6 to 13. With 0xFFFF in the top two it would be a NaN as a
      // double, so that pattern marks a result that is not a number: byte 6 then gives its kind
      // and byte 8 the boolean or error value.
      if (u16(d, 12) == 0xFFFF) {
        const uint8_t kind = d[6];
        if (kind == 0) {
          f.type = 's';
          // A text result is stored in a separate record after the formula. The search covers the
          // next three records because a shared or array formula record can stand between the two.
          for (size_t k = i + 1; k < records.size() && k < i + 4; ++k) {
            if (records[k].id != 0x0207) continue;
            size_t at = biff8 ? 2 : 2;
            f.text = readChars(records[k].data, &at, u16(records[k].data, 0), biff8, {}, false);
            break;
          }
        } else if (kind == 1) {
          f.type = 'b', f.number = d[8] != 0;
        } else if (kind == 2) {
          f.type = 'e', f.number = xlsFormulaStream::fromBiffError(d[8]);
        } else {
          f.type = 'z';
        }
      } else {
        f.number = f64(d, 6);
      }
      xlsCellRecord* c = cellAt(row, col);
      if (c != nullptr) {
        if (f.type == 'n')
          c->setNumber(f.number);
        else if (f.type == 's')
          c->setString(utf8ToKrString(f.text.data(), f.text.size()));
        else if (f.type == 'b')
          c->setBool(f.number != 0);
        else if (f.type == 'e')
          c->setError(static_cast<int32_t>(f.number));
        else
          c->setString(KrString(""));  // an empty text result
      }
      formulas.push_back(std::move(f));
    } else if (r.id == 0x04BC && d.size() >= 10) {
      SharedFormula sf;
      sf.sheet = sheet, sf.row1 = u16(d, 0), sf.row2 = u16(d, 2), sf.col1 = d[4], sf.col2 = d[5];
      sf.cce = u16(d, 8);
      sf.bytes.assign(d.begin() + 10, d.end());
      // The formula record that precedes this one was pushed last, so formulas.back() is the host
      // cell. This depends on the records being handled in stream order. Tokens of the block's
      // cells carry that position, and the lookup below compares against it.
      if (!formulas.empty()) sf.anchorRow = formulas.back().row, sf.anchorCol = formulas.back().col;
      shared.push_back(std::move(sf));
    } else if (r.id == 0x0221 && d.size() >= 14) {
      SharedFormula sf;
      sf.sheet = sheet, sf.row1 = u16(d, 0), sf.row2 = u16(d, 2), sf.col1 = d[4], sf.col2 = d[5];
      // The array record keeps its token length at byte 12 and its tokens from 14, four bytes
      // later than the shared formula record does.
      sf.cce = u16(d, 12);
      sf.bytes.assign(d.begin() + 14, d.end());
      sf.array = true;
      if (!formulas.empty()) sf.anchorRow = formulas.back().row, sf.anchorCol = formulas.back().col;
      shared.push_back(std::move(sf));
    }
  }
  // Each formula alone, then its encoded copy.
  std::vector<std::pair<const FormulaCell*, const xlsFormula*>> supported;
  for (const FormulaCell& c : formulas) {
    if (streams != nullptr) streams->push_back(c.bytes);
    if (!c.bytes.empty() && c.bytes[0] == 0x02) {  // a cell of a data table
      ++counts.unsupported;
      continue;
    }
    std::string a1;
    appendA1CellRef(a1, c.row, c.col, false, false);
    // The key has the form file, tab, sheet!A1 and must match the entries of the known deviations
    // exactly. The same form is rebuilt after the full recalculation, so one entry covers both
    // comparisons.
    const std::string key = file + "\t" +
                            (c.sheet < static_cast<int32_t>(sheetNames.size())
                                 ? sheetNames[static_cast<size_t>(c.sheet)]
                                 : "?") +
                            "!" + a1;
    const xlsFormula* f =
        codec.decode(c.bytes, 0, std::min<int32_t>(c.cce, static_cast<int32_t>(c.bytes.size())),
                     c.row, c.col, xlsBiffFormulaReader::kDecodeAbsolute);
    const SharedFormula* host = nullptr;
    // A null result with isShared() set means the cell's tokens merely name a host cell. That
    // position is copied out first, because the next decode call goes through the same codec.
    if (f == nullptr && codec.isShared()) {
      const int32_t anchorRow = codec.getSharedRow(), anchorCol = codec.getSharedCol();
      for (const SharedFormula& sf : shared) {
        // The host position alone is not enough: the sheet must agree, since another sheet can
        // have a host at the same address, and the cell must lie inside the block.
        if (sf.sheet == c.sheet && sf.anchorRow == anchorRow && sf.anchorCol == anchorCol &&
            c.row >= sf.row1 && c.row <= sf.row2 && c.col >= sf.col1 && c.col <= sf.col2) {
          // An array formula's references are positions, a shared formula's offsets.
          f = sf.array ? codec.decode(sf.bytes, 0,
                                      std::min<int32_t>(sf.cce, static_cast<int32_t>(sf.bytes.size())),
                                      sf.row1, sf.col1, xlsBiffFormulaReader::kDecodeAbsolute)
                       : codec.decode(sf.bytes, 0,
                                      std::min<int32_t>(sf.cce, static_cast<int32_t>(sf.bytes.size())),
                                      c.row, c.col, 0);
          host = &sf;
          break;
        }
      }
      if (f == nullptr) {  // a data table, or a host that decodes to nothing
        ++counts.unsupported;
        continue;
      }
    }
    if (host != nullptr && host->array && !isPlainArrayFormula(*host, *f)) {
      // A matrix result: this cell's place of it (#N/A past its size).
      if ((!returnsMatrix(*f) && !isSpreadArrayFormula(*f)) || usesUnsupported(*f)) {
        ++counts.unsupported;
        continue;
      }
      xlsSheetCellSource source(book, c.sheet);
      xlsCalculator calc(&source);
      calc.setDate1904(date1904);
      xlsOperand whole, element;
      // The formula is computed from the block's first cell, whichever cell is being checked, so
      // that every cell of the block sees the same matrix and differs just in the place it takes.
      calc.evaluateArray(*f, host->row1, host->col1, &whole);
      // Items lie row by row. For a block starting at row 2, column 1, the cell at row 3, column 2
      // has i = 1 and j = 1, and in a matrix three columns wide it takes item 1 * 3 + 1 = 4. A
      // result that is a single value goes to every cell of the block.
      const int32_t i = c.row - host->row1, j = c.col - host->col1;
      if (whole.type != xlsOperand::kArray)
        element = whole;
      else if (i < whole.arrayRows && j < whole.arrayColumns)
        element = whole.items[static_cast<size_t>(i) * whole.arrayColumns + j];
      else
        element.setError(7);
      if (sameResult(c, element)) {
        ++counts.matched;
      } else if (listed.count(key) != 0) {
        ++counts.listed;
      } else {
        ++counts.failed;
        failures->push_back(key + "	{" + f->toText(host->row1, host->col1) + "}\twant " +
                            std::string(1, c.type) + ":" +
                            (c.type == 's' ? c.text : numberText(c.number)) + " got " +
                            SheetResultText(element));
      }
      continue;
    }
    if (f == nullptr || usesUnsupported(*f)) {
      ++counts.unsupported;
      continue;
    }
    const std::string text = f->toText(c.row, c.col);
    // The cell is entered before the comparisons, so a mismatch or an unwritable formula still
    // takes part in the full recalculation. The formula pointers are used again there, so they
    // have to stay valid through the decode calls that follow.
    supported.emplace_back(&c, f);
    xlsSheetCellSource source(book, c.sheet);
    xlsCalculator calc(&source);
    calc.setDate1904(date1904);
    xlsOperand r;
    calc.evaluate(*f, c.row, c.col, &r);
    const bool isVolatile = f->isVolatile();
    // A volatile formula cannot reproduce its cached value, so just the type is checked: where a
    // number was cached, a number must come out.
    const bool ok = isVolatile ? r.type == xlsOperand::kNumber || c.type != 'n' : sameResult(c, r);
    if (ok) {
      ++counts.matched;
    } else if (listed.count(key) != 0) {
      ++counts.listed;
    } else {
      ++counts.failed;
      failures->push_back(key + "\t" + text + "\twant " + std::string(1, c.type) + ":" +
                          (c.type == 's' ? c.text : numberText(c.number)) + " got " +
                          SheetResultText(r));
    }
    // The encoded copy renders and computes alike.
    if (codec.encode(f, c.row, c.col, xlsFormulaStream::kFlagAbsolute, 0) == 2) {
      ++counts.roundTripUnwritable;
      continue;
    }
    // The encoded bytes are copied out of the codec before it is asked to decode again. The full
    // size includes the extra data after the tokens, while getTokenSize() tells decode where the
    // tokens end.
    const std::vector<uint8_t> bytes(codec.getBytes()->begin(),
                                     codec.getBytes()->begin() + codec.getTotalSize());
    const xlsFormula* g = codec.decode(bytes, 0, codec.getTokenSize(), c.row, c.col,
                                       xlsBiffFormulaReader::kDecodeAbsolute);
    xlsOperand r2;
    if (g != nullptr) calc.evaluate(*g, c.row, c.col, &r2);
    // Counted before the copy is examined, so a copy that does not decode appears both as a round
    // trip and as a failed one.
    ++counts.roundTrips;
    // A volatile formula (RAND) computes anew each time: its text must agree.
    const bool sameResult = g != nullptr && (g->isVolatile() || SheetResultText(r2) == SheetResultText(r));
    if (g == nullptr || g->toText(c.row, c.col) != text || !sameResult) {
      ++counts.roundTripFailed;
      failures->push_back(key + "\tround trip: " + text + " -> " +
                          (g ? g->toText(c.row, c.col) : "<null>"));
    }
  }
  // The whole workbook recalculated: the supported formulas become formula
  // cells (stored last to first, so the order of filling cannot matter),
  // their results cleared, and every cell computed in dependency order.
  for (size_t k = supported.size(); k-- > 0;) {
    // The pointer leads into the formulas vector, which no longer grows at this point, so it
    // remains valid.
    const FormulaCell& c = *supported[k].first;
    xlsSheet* s = book->getSheet(c.sheet);
    xlsCellRecord* old = s->getCell(c.row, c.col);
    if (old == nullptr) continue;
    xlsFormulaCell* cell =
        static_cast<xlsFormulaCell*>(manager->createFormulaCell(s, c.row, c.col));
    // The format is taken over while the old cell is still held; that cell is released after the
    // new one has taken its place in the sheet.
    cell->setFormatIndex(old->getFormatIndex());
    cell->swapFormula(supported[k].second);
    cell->setNumber(0);
    s->setCellAt(c.row, c.col, cell);
    old->release();
  }
  // Marking has to come before recalculation. The cells hold 0 at this point, so a cell that was
  // not recomputed fails the comparison below unless 0 is its expected number.
  manager->markBookDirty(book);
  manager->recalcGroup(book, true);
  for (const auto& entry : supported) {
    const FormulaCell& c = *entry.first;
    std::string a1;
    appendA1CellRef(a1, c.row, c.col, false, false);
    const std::string key = file + "\t" + sheetNames[static_cast<size_t>(c.sheet)] + "!" + a1;
    xlsSheetCellSource source(book, c.sheet);
    xlsOperand r;
    source.readCell(c.sheet, c.row, c.col, &r);
    // The cell source may report an empty text result as an empty cell, while sameResult asks for
    // a text in the 'z' case, so the operand is turned into an empty text first.
    if (r.type == xlsOperand::kEmpty && c.type == 'z') r.setText(std::string());
    if (entry.second->isVolatile() || sameResult(c, r)) {
      ++counts.fullMatched;
    } else if (listed.count(key) == 0) {
      // A mismatch on a listed cell is neither counted nor reported in this pass.
      ++counts.fullFailed;
      failures->push_back(key + "\tfull recalculation: " + entry.second->toText(c.row, c.col) +
                          "\twant " + std::string(1, c.type) + ":" +
                          (c.type == 's' ? c.text : numberText(c.number)) + " got " +
                          SheetResultText(r));
    }
  }
  delete book;
  return counts;
}

// A directory that cannot be opened gives an empty list, on which the tests skip. Names are
// matched by a lower-case .xls ending, and subdirectories are not entered. Sorting makes the run
// order independent of the order readdir happens to give.
std::vector<std::string> xlsFiles(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".xls") == 0) out.push_back(n);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

TEST(XlsFormulaCorpus, DecodedFormulasMatchCachedResultsAndRoundTrip) {
  const std::string dir = KrCorpusDir() + "/xls";
  const std::vector<std::string> files = xlsFiles(dir);
  if (files.empty()) GTEST_SKIP() << "no XLS corpus in " << dir;
  const std::set<std::string> listed = SheetKnownDeviations(KR_XLS_FORMULA_DEVIATIONS);
  Counts total;
  std::vector<std::string> failures;
  std::vector<std::vector<uint8_t>> streams;
  for (const std::string& f : files) {
    const Counts c = runWorkbook(dir + "/" + f, f, listed, &failures, &streams);
    // Workbooks without a classified formula cell print no line. Nothing is lost from the totals,
    // since the other counts can be nonzero only after one of these four.
    if (c.matched + c.unsupported + c.listed + c.failed == 0) continue;
    std::printf(
        "%-40s matched %5d  unsupported %4d  listed %3d  failed %3d  round trips %5d "
        "(unwritable %d, failed %d)  full recalculation %5d (failed %d)\n",
        f.c_str(), c.matched, c.unsupported, c.listed, c.failed, c.roundTrips,
        c.roundTripUnwritable, c.roundTripFailed, c.fullMatched, c.fullFailed);
    total.fullMatched += c.fullMatched;
    total.fullFailed += c.fullFailed;
    total.matched += c.matched;
    total.unsupported += c.unsupported;
    total.listed += c.listed;
    total.failed += c.failed;
    total.roundTrips += c.roundTrips;
    total.roundTripFailed += c.roundTripFailed;
  }
  std::printf(
      "total: matched %d, unsupported %d, listed %d, failed %d, round trips %d, failed %d, "
      "full recalculation %d, failed %d\n",
      total.matched, total.unsupported, total.listed, total.failed, total.roundTrips,
      total.roundTripFailed, total.fullMatched, total.fullFailed);
  for (size_t i = 0; i < failures.size() && i < 300; ++i)
    std::printf("FAIL %s\n", failures[i].c_str());
  // The two lower bounds stop the test from passing when nothing was compared at all, for example
  // if every formula came out as unsupported.
  EXPECT_GT(total.matched, 0);
  EXPECT_EQ(total.failed, 0);
  EXPECT_EQ(total.roundTripFailed, 0);
  EXPECT_GT(total.fullMatched, 0);
  EXPECT_EQ(total.fullFailed, 0);

  // Every cut of every token stream (within the tokens and within the array
  // data after them) stays inside its bytes.
  xlsBiffFormula codec(nullptr, nullptr, 2);
  size_t decoded = 0;
  for (const std::vector<uint8_t>& s : streams) {
    // The cut lengths run from 0 to one less than the stream's size, at most 63. A stream of 22
    // bytes gives 22 cuts, 0 to 21, and the complete stream is not among them.
    for (size_t n = 0; n < s.size() && n < 64; ++n) {
      // Each cut is a vector of its own, exactly n bytes long, so a read beyond the cut leaves the
      // vector instead of landing unnoticed in the rest of the stream.
      const std::vector<uint8_t> cut(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
      codec.decode(cut, 0, static_cast<int32_t>(n), 3, 3, 2);
      if (++decoded > 40000) break;
    }
    // The break above leaves just the inner loop, so the limit is tested again here to end the
    // outer one.
    if (decoded > 40000) break;
  }
}

TEST(XlsFormulaCorpus, HostileWorkbooksDecodeWithinTheirBytes) {
  const std::string dir = KrCorpusDir() + "/xls/hostile";
  const std::vector<std::string> files = xlsFiles(dir);
  if (files.empty()) GTEST_SKIP() << "no hostile XLS files in " << dir;
  std::vector<std::string> failures;
  // The counts and failures are ignored because cached results in these files prove nothing. The
  // test is that each walk returns.
  for (const std::string& f : files) runWorkbook(dir + "/" + f, f, {}, &failures, nullptr);
  SUCCEED() << files.size() << " hostile workbooks walked";
}

// The XLS reader keeps the formulas of shared blocks whose cells name a host
// cell other than the block's first: every formula cell of the workbook
// becomes a formula cell of the model, and recalculation gives the values
// the file saved.
TEST(XlsFormulaCorpus, ReaderKeepsSharedFormulasOfEveryHost) {
  const std::string path = KrCorpusDir() + "/xls/54686_fraction_formats.xls";
  if (!std::ifstream(path).good()) GTEST_SKIP() << "no " << path;
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(path.c_str()), &status), 1) << status;
  ASSERT_EQ(book.readSheet(0, &status), 1);
  const xlsSheet* sheet = book.getSheet(0);
  int32_t formulas = 0;
  // The number is copied before recalculation and the cell pointer is kept, so the later
  // comparison reads the recomputed value from the same cell objects.
  std::vector<std::pair<const xlsCellRecord*, double>> saved;
  for (int32_t r = 0; r < sheet->getCount(); ++r) {
    for (int32_t c = 0; c < 256; ++c) {
      const xlsCellRecord* cell = sheet->getCell(r, c);
      if (cell == nullptr || !cell->isFormula()) continue;
      ++formulas;
      // Formulas with text, boolean or error results count towards the total but are not compared
      // here.
      if (cell->getType() == xlsValue::kNumber) saved.push_back({cell, cell->getNumber()});
    }
  }
  // G43 follows the host J42 of the block G42:L84.
  ASSERT_NE(sheet->getCell(42, 6), nullptr);
  // Row and column are zero-based: row 42 is the 43rd and column 6 is G.
  EXPECT_TRUE(sheet->getCell(42, 6)->isFormula());
  EXPECT_EQ(formulas, 4245);
  static_cast<xlsFormulaManager*>(book.getFormulaContext())->markBookDirty(&book);
  static_cast<xlsFormulaManager*>(book.getFormulaContext())->recalcGroup(&book, true);
  int32_t same = 0;
  // The comparison is exact, without a tolerance, so every recomputed number must equal the saved
  // one bit for bit apart from the sign of zero.
  for (const auto& s : saved) same += s.first->getNumber() == s.second ? 1 : 0;
  EXPECT_EQ(same, static_cast<int32_t>(saved.size()));
}

// Array formulas of an XLS workbook become formula cells that take their
// places of the formula's matrix, and recalculation gives what Excel saved.
TEST(XlsFormulaCorpus, ReaderKeepsArrayFormulasLive) {
  struct Case {
    const char* file;
    int32_t arrays;  // cells of array formulas, at least
  };
  for (const Case& k : {Case{"IfFunctionTestCaseData.xls", 30}, Case{"testArraysAndTables.xls", 25}}) {
    const std::string path = KrCorpusDir() + "/xls/" + k.file;
    // An absent file moves on to the next case instead of skipping the whole test.
    if (!std::ifstream(path).good()) continue;
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    ASSERT_EQ(book.open(KrString(path.c_str()), &status), 1) << k.file;
    struct Saved {
      xlsCellRecord* cell;
      int16_t type;
      double number;
      std::string text;
    };
    std::vector<Saved> saved;
    int32_t arrays = 0;
    // All sheets are read before anything is recalculated, since a formula may refer to a sheet
    // that comes later.
    for (int32_t i = 0; i < book.getCount(); ++i) {
      ASSERT_EQ(book.readSheet(i, &status), 1) << k.file;
      xlsSheet* sheet = book.getSheet(i);
      for (int32_t r = 0; r < sheet->getCount(); ++r) {
        for (int32_t c = 0; c < 256; ++c) {
          xlsCellRecord* cell = sheet->getCell(r, c);
          if (cell == nullptr || !cell->isFormula()) continue;
          // The cast relies on the isFormula() test just above it.
          if (static_cast<xlsFormulaCell*>(cell)->isArrayCell()) ++arrays;
          // Type, number and text are all copied now, because recalculation overwrites them in the
          // cell.
          saved.push_back({cell, cell->getType(), cell->getNumber(),
                           cell->getText() != nullptr ? SheetUtf8(*cell->getText()) : std::string()});
        }
      }
    }
    EXPECT_GE(arrays, k.arrays) << k.file;
    auto* manager = static_cast<xlsFormulaManager*>(book.getFormulaContext());
    manager->markBookDirty(&book);
    manager->recalcGroup(&book, true);
    for (const Saved& s : saved) {
      EXPECT_EQ(s.cell->getType(), s.type) << k.file;
      // Booleans and errors are held in the number too, so they are compared here. The tolerance
      // is 1e-9 for values up to 1 in size and grows with them beyond that: 5000 allows 5e-6.
      if (s.type == xlsValue::kNumber || s.type == xlsValue::kBoolean || s.type == xlsValue::kError)
        EXPECT_NEAR(s.cell->getNumber(), s.number, 1e-9 * std::max(1.0, std::fabs(s.number))) << k.file;
      else
        EXPECT_EQ(s.cell->getText() != nullptr ? SheetUtf8(*s.cell->getText()) : std::string(), s.text)
            << k.file;
    }
  }
}
