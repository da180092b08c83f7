/*
 * Reads a BIFF5 or BIFF8 workbook stream, record by record, into an xlsBook. The globals come
 * first and leave the tables that the sheets rely on: fonts, cell formats, names, strings,
 * pictures, links to other workbooks and the stream position of each sheet. A sheet's cells are
 * read later, one sheet at a time, by readSheet, which seeks to the kept position. Inside a sheet
 * much state passes from one record to the next (lastFormula_ to a STRING, condFmtBlock_ to its
 * rules, frozen_ to PANE), so the order of records matters. A damaged record mostly costs only
 * itself and sets a warning bit, while an exception first undoes the half-read globals or sheet
 * and then goes on to the caller.
 */
#include "sheet/import/XlsImport.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrKscText.h"
#include "common/text/KrUtf8.h"
#include "image/PictureCache.h"
#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/biff/xlsFormulaStream.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/import/ChartSheetPage.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsDecrypt.h"
#include "sheet/import/XlsImageData.h"
#include "sheet/import/SheetTimeSlice.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsCFRuleRecord.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsName.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/import/XlsCondFormat.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetMemory.h"
#include "sheet/book/xlsSheetObj.h"
#include "storage/KrContainerTimeCheck.h"

namespace {
// The two record loops switch on recordId() but compare BOF, EOF, CONTINUE and TABLE with rawId()
// in places, and the chart reader uses rawId() alone because chart ids are not in the reader's
// table. A new case has to choose between the two with the same care.
enum : uint16_t {
  kBof = 0x0809,
  kMsoDrawingGroup = 0x00EB,
  kMsoDrawing = 0x00EC,
  kObj = 0x005D,
  kTxo = 0x01B6,
  kImData = 0x007F,
  kCondFmt = 0x01B0,
  kCf = 0x01B1,
  kCondFmt12 = 0x0879,
  kCf12 = 0x087A,
  kCfEx = 0x087B,
  kAutoFilterInfo = 0x009D,
  kAutoFilter = 0x009E,
  kNote = 0x001C,
  kHlink = 0x01B8,
  kHlinkTooltip = 0x0800,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kBoundSheet = 0x0085,
  kSst = 0x00FC,
  kFont = 0x0031,
  kXf = 0x00E0,
  kFormat = 0x041E,
  kPalette = 0x0092,
  kName = 0x0018,
  kSupBook = 0x01AE,
  kExternSheet = 0x0017,
  kExternName = 0x0023,
  kXct = 0x0059,
  kCrn = 0x005A,
  kDate1904 = 0x0022,
  kCodePage = 0x0042,
  kCalcMode = 0x000D,
  kCalcCount = 0x000C,
  kCalcIter = 0x0011,
  kCalcDelta = 0x0010,
  kPrecision = 0x000E,
  kUncalced = 0x005E,
  kWindow1 = 0x003D,
  kCalcSaveRecalc = 0x005F,
  kBuiltInFnGroupCount = 0x009C,
  kCountry = 0x008C,
  kWriteProt = 0x0086,
  kFileSharing = 0x005B,
  kProducer = 0x7EEE,
  kDimensions = 0x0200,
  kRow = 0x0208,
  kNumber = 0x0203,
  kRk = 0x027E,
  kMulRk = 0x00BD,
  kBlank = 0x0201,
  kMulBlank = 0x00BE,
  kBoolErr = 0x0205,
  kLabel = 0x0204,
  kRString = 0x00D6,
  kLabelSst = 0x00FD,
  kFormula = 0x0006,
  kString = 0x0207,
  kShrFmla = 0x04BC,
  kArray = 0x0221,
  kTable = 0x0236,
  kColInfo = 0x007D,
  kDefColWidth = 0x0055,
  kStdWidth = 0x0099,
  kDefaultRowHeight = 0x0225,
  kMergeCells = 0x00E5,
  kWindow2 = 0x023E,
  kPane = 0x0041,
  kSelection = 0x001D,
  kScl = 0x00A0,
  kLeftMargin = 0x0026,
  kRightMargin = 0x0027,
  kTopMargin = 0x0028,
  kBottomMargin = 0x0029,
  kSetup = 0x00A1,
  kPrintGrid = 0x002B,
  kPrintHeaders = 0x002A,
  kHCenter = 0x0083,
  kVCenter = 0x0084,
  kWsBool = 0x0081,
  kHorizontalBreaks = 0x001B,
  kVerticalBreaks = 0x001A,
  kProtect = 0x0012,
  kObjProtect = 0x0063,
  kScenProtect = 0x00DD,
  kPassword = 0x0013,
  kFilterMode = 0x009B,
  kHeader = 0x0014,
  kFooter = 0x0015,
};

// Indexed by the one-character code that stands in a built-in NAME record: code 6 gives
// Print_Area, code 13 _FilterDatabase. readName tests the code against 14, so that bound has to
// change together with this list.
const char* const kBuiltInNames[] = {
    "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
    "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};

// The formula codec takes its paths and sheet names as UTF-8, and BIFF5 sheet references are
// compared with the sheets' names in this form too.
std::string Utf8Of(const KrString& s) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  return out;
}

// Each U+00A0 is replaced by one plain space, so the length stays the same and the character
// positions of the string's formatting runs still fit. A string without any comes back as it was,
// with nothing rebuilt from the copy.
KrString ReplaceNoBreakSpaces(const KrString& s) {
  std::u16string u(reinterpret_cast<const char16_t*>(s.unicode()), s.length());
  bool changed = false;
  for (char16_t& c : u) {
    if (c == 0x00A0) c = 0x20, changed = true;
  }
  return changed ? KrString(reinterpret_cast<const KrChar*>(u.data()), static_cast<uint32_t>(u.size())) : s;
}
}  // namespace

// A null book is accepted here: the codec then gets no formula manager, and readWorkbookGlobals
// and readSheet refuse to run.
XlsImport::XlsImport(xlsBook* book, XlsByteStream* stream, bool biff8)
    : XlsRecordReader(stream, biff8), book_(book) {
  // Starting codes only: a PRODUCER record may change them to 5, 12 or 13. The final value is what
  // readWorkbookGlobals returns on success.
  version_ = biff8 ? 11 : 4;
  // The limits are the last valid zero-based indexes, not counts: 65,536 rows in BIFF8, 16,384 in
  // BIFF5, and 256 columns in both.
  maxRow_ = biff8 ? 65535 : 16383;
  maxColumn_ = 255;
  xlsFormulaManager* manager =
      book_ != nullptr ? static_cast<xlsFormulaManager*>(book_->getFormulaContext()) : nullptr;
  codec_.reset(new xlsBiffFormula(manager, book_, biff8 ? 2 : 1));
}

XlsImport::~XlsImport() = default;

// Gives -1 for an index outside the list. The type is first the one derived from BOUNDSHEET and
// later the one the sheet's own BOF states, so the answer can change once the BOF has been read.
int32_t XlsImport::sheetType(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(sheets_.size()) ? sheets_[static_cast<size_t>(index)].type
                                                                     : -1;
}

// ---------------------------------------------------------------- globals

int16_t XlsImport::readWorkbookGlobals(int32_t* status) {
  // The readers called from here write through status without testing it, so a caller that passes
  // none gets a local to write to.
  int32_t dummy = 0;
  if (status == nullptr) status = &dummy;
  if (book_ == nullptr) return -1;
  try {
    return readGlobalRecords(status);
  } catch (...) {
    // Out of memory, or the open cancelled during a time-slice hand-over:
    // no sheet of the half-read globals stays.
    for (int32_t i = book_->getCount(); i-- > 0;) book_->deleteAt(i);
    // The sheets were deleted from the last to the first, so every index still named its own
    // sheet. The book and sheets_ are emptied together because readSheet uses one index for both.
    book_->setCount(0);
    sheets_.clear();
    throw;
  }
}

// Runs to the EOF of the globals and returns the version code, or -1 when the stream ends early,
// does not open with BOF or holds a FILEPASS or SST that cannot be read.
int16_t XlsImport::readGlobalRecords(int32_t* status) {
  bool first = true;
  // A CONTINUE record does not say what it continues. This flag remembers that the record before
  // it carried picture data.
  bool inDrawingGroup = false;
  // The time slice is checked after a growing number of records.
  SheetTimeSlicePeriod slice(50);
  int64_t records = 0;
  while (true) {
    if (nextRecord() != 1) return -1;
    if (slice.checkBefore(++records)) KrContainerTimeCheck();
    const uint16_t id = recordId();
    // The workbook's pictures: MSODRAWINGGROUP and the CONTINUE records after it.
    if (biff8_ && (id == kMsoDrawingGroup || (inDrawingGroup && rawId() == kContinue))) {
      inDrawingGroup = true;
      // A record that would take the gathered data past 64 MB (67,108,864 bytes) is left out
      // whole, which bounds the memory the pictures can take before they are read.
      if (drawingGroup_.size() + recordData().size() <= XlsDrawingReader::kMaxBytes) {
        drawingGroup_.insert(drawingGroup_.end(), recordData().begin(), recordData().end());
      }
      continue;
    }
    // Any other record ends the run, so that a CONTINUE belonging to something else is not
    // appended to the pictures.
    inDrawingGroup = false;
    if (first) {
      first = false;
      if (rawId() != kBof) return -1;
      continue;
    }
    switch (id) {
      case kBof:
        // A substream nested in the globals is passed over whole; otherwise its EOF would be taken
        // for the end of the globals.
        if (!skipSubstream()) return -1;
        break;
      case kEof:
        // This needs all the globals at hand: it seeks to the sheets' own BOF records, decodes the
        // waiting names and reads the gathered pictures.
        finishGlobals();
        // The character width is measured once, with the fonts, for every
        // sheet read later.
        columnUnits();
        return static_cast<int16_t>(version_);
      case kFilePass:
        // On success stream_ has been exchanged for a deciphered copy standing at the next record,
        // so this loop goes on without knowing of it.
        if (!readFilePass(status)) return -1;
        break;
      case kBoundSheet:
        readBoundSheet();
        break;
      case kSst:
        // Only BIFF8 keeps its cell texts in a shared table; BIFF5 cells carry theirs in LABEL and
        // RSTRING records.
        if (biff8_ && !readSst(status)) return -1;
        break;
      case kFont:
        readFont();
        break;
      case kXf:
        readXf();
        break;
      case kFormat:
        readFormat();
        break;
      case kPalette:
        readPalette();
        break;
      case kName:
        readName();
        break;
      case kSupBook:
      case kExternSheet:
      case kExternName:
      case kXct:
      case kCrn:
        readLinkRecord();
        break;
      case kDate1904:
        book_->date1904 = readU16() != 0 ? 1 : 0;
        // The number formats work from their own context, so the date system has to be set there
        // as well as in the book.
        book_->getNumFormatContext()->date1904 = book_->date1904 != 0;
        break;
      case kCodePage: {
        // Text of BIFF5 files follows the file's code page; 949 when it has none.
        const uint16_t cp = readU16();
        // 1200 stands for UTF-16, which is no code page for 8-bit text, so it is ignored like 0.
        // The value 0x8000 is turned into 10000, the number Windows uses for Macintosh Roman.
        if (!biff8_ && cp != 0 && cp != 1200) setCodePage(cp == 0x8000 ? 10000 : cp);
        break;
      }
      case kCalcMode:
        book_->automaticCalculation = readU16() != 0 ? 1 : 0;
        break;
      case kCalcCount:
        book_->iterationCount = readU16();
        break;
      case kCalcIter:
        book_->iterationEnabled = readU16() != 0 ? 1 : 0;
        break;
      case kCalcDelta:
        book_->maxChange = readDouble();
        break;
      case kPrecision:
        // The record holds 1 for full precision, so the flag is turned round: a stored 0 means
        // that values count as displayed.
        book_->precisionAsDisplayed = readU16() == 0 ? 1 : 0;
        break;
      case kUncalced:
        // Only noted here; finishGlobals asks for the recalculation once the workbook's tables are
        // complete.
        uncalced_ = true;
        break;
      case kWindow1:
        readWindow1();
        break;
      case kCalcSaveRecalc:
        book_->recalcBeforeSave = readU16() != 0 ? 1 : 0;
        break;
      case kBuiltInFnGroupCount:
        book_->builtInFunctionGroups = readU16();
        break;
      case kCountry: {
        const int16_t own = static_cast<int16_t>(readU16());
        const int16_t system = static_cast<int16_t>(readU16());
        // The two country codes are taken together or not at all, so a record cut after the first
        // leaves both as they were.
        if (lastReadComplete()) {
          book_->getNumFormatContext()->countryDefault = own;
          book_->getNumFormatContext()->countryWinIni = system;
        }
        break;
      }
      case kWriteProt:
        book_->fileFlags |= xlsBook::kFileWriteProtected;
        break;
      case kFileSharing:
        if (readU16() == 1) book_->fileFlags |= xlsBook::kFileReadOnlyRecommended;
        break;
      case kProducer: {
        const uint32_t v = readU32();
        // For example 0x7A0 gives 13 and 0x650 gives 12; anything below 0x600 gives 12 in BIFF8
        // and 5 in BIFF5. readXf looks at version_ while it reads, so the code only affects the
        // cell formats that come after this record.
        version_ = v >= 0x700 ? 13 : v >= 0x600 ? 12 : (biff8_ ? 12 : 5);
        break;
      }
      default:
        break;
    }
  }
}

// Expects the substream's BOF to have just been read, hence the starting depth of 1. It consumes
// everything up to the matching EOF, nested substreams included, and returns false when the stream
// ends first.
bool XlsImport::skipSubstream() {
  int32_t depth = 1;
  while (depth > 0) {
    if (nextRecord() != 1) return false;
    if (rawId() == kBof) ++depth;
    if (rawId() == kEof) --depth;
  }
  return true;
}

// Expects the chart's BOF to have just been read. The font tables are filled first, then the
// records up to the matching EOF are handed to the chart stream. On false the stream ended early:
// what was gathered stays in out, but complete is not set.
bool XlsImport::readChartSubstream(xlsChartStream* out) {
  out->biff8 = biff8_ ? 1 : 0;
  out->codePage = codePage();
  out->functionGroups = book_->builtInFunctionGroups;
  // Font 4 is not written: index 4 reads as font 1 and later ones shift by one.
  for (size_t i = 0; i <= fontMap_.size() && i < 4096; ++i) {
    // With five fonts read (entries 0 to 4), i runs from 0 to 5: 3 gives entry 3, 4 gives entry 1
    // and 5 gives entry 4. The skipped number is why the loop runs one step past the size of
    // fontMap_.
    const size_t file = i == 4 ? 1 : i > 4 ? i - 1 : i;
    const xlsFont* f = file < fontMap_.size() ? book_->getFontAt(fontMap_[file]) : nullptr;
    // A missing font still adds an entry to each list (200 twips, not bold, no face), so that the
    // heights, weights and faces stay in step under one index.
    out->fontHeights.push_back(f != nullptr ? f->height : 200);
    out->fontBold.push_back(f != nullptr && f->bold != 0 ? 1 : 0);
    std::string face;
    if (f != nullptr && f->faceName.length() > 0)
      KrAppendUtf16AsUtf8(&face, reinterpret_cast<const uint16_t*>(f->faceName.unicode()),
                          static_cast<size_t>(f->faceName.length()));
    out->fontFaces.push_back(std::move(face));
  }
  int32_t depth = 1;
  while (depth > 0) {
    // The chart's record ids are not in the workbook reader's table.
    if (nextRecordUnchecked() != 1) return false;
    const uint16_t id = rawId();
    if (id == kBof) ++depth;
    if (id == kEof) --depth;
    // Records inside a nested substream stand at depth 2 or more and are passed over. The chart's
    // own EOF brings the depth to 0, which ends the loop without adding it.
    if (depth != 1 || id == kBof) continue;
    const std::vector<uint8_t>& d = recordData();
    if (!out->add(id, d.data(), d.size())) continue;
    // The formula of a series reference record as reference text.
    if (id == 0x1051 && out->references.size() < xlsChartStream::kMaxReferences) {
      std::string text;
      // The length of the formula stands at bytes 6 and 7 and its tokens start at byte 8. A length
      // of 7 therefore needs a record of at least 15 bytes; a longer claim is not decoded.
      const int32_t cce = d.size() >= 8 ? (d[6] | (d[7] << 8)) : 0;
      if (cce > 0 && static_cast<size_t>(cce) <= d.size() - 8) {
        const xlsFormula* f = codec_->decode(d, 8, cce, 0, 0, xlsBiffFormulaReader::kDecodeAbsolute);
        if (f != nullptr) text = f->toText();
      }
      // An entry is added even when the formula is empty or does not decode. The n-th text thus
      // belongs to the n-th reference record the stream took, up to kMaxReferences.
      out->references.push_back(std::move(text));
    }
    // The number format of an axis as its code.
    if (id == 0x104E && out->formats.size() < xlsChartStream::kMaxReferences) {
      std::string code;
      const xlsNumFormat* f = d.size() >= 2 ? book_->getNumberFormatAt(d[0] | (d[1] << 8)) : nullptr;
      if (f != nullptr) {
        xlsTextBuffer text;
        f->writeCode(book_->getNumFormatContext(), &text, 0);
        code = Utf8Of(text.toString());
      }
      // As with the references, an unknown format adds an empty code, so that the position in the
      // list follows the order of the records.
      out->formats.push_back(std::move(code));
    }
  }
  out->complete = 1;
  return true;
}

// Builds a sheet that consists of one chart frame. The result of reading the substream is not
// looked at, so a chart cut short is still shown with the records it has. The page setup is then
// taken from a second walk over those same records.
void XlsImport::readChartSheet(xlsSheet* sheet) {
  auto frame = std::make_unique<xlsChartFrame>(sheet);
  frame->chartStream = std::make_unique<xlsChartStream>();
  frame->chartStream->chartSheet = 1;
  readChartSubstream(frame->chartStream.get());
  // Its own page setup is kept among the chart's records.
  xlsPageSetup* setup = sheet->getPageSetup();
  // The defaults have to go in before the walk, because the records below overwrite only the
  // fields they give.
  ChartSheetPageDefaults(setup);
  const std::vector<uint8_t>& records = frame->chartStream->records;
  // Reads two bytes without a bounds test. The loop condition covers the header, and the size
  // tests below cover each body that is read.
  auto u16 = [&records](size_t at) { return static_cast<uint16_t>(records[at] | (records[at + 1] << 8)); };
  for (size_t at = 0; at + 4 <= records.size();) {
    // The records are packed end to end as id (2), size (2) and body. One at 0 with size 8 has its
    // body at 4 and is followed by the next at 12. The position moves on before the body is looked
    // at, so each continue below goes to the next record.
    const uint16_t id = u16(at), size = u16(at + 2);
    const size_t body = at + 4;
    at = body + size;
    if (at > records.size()) break;
    if ((id == kLeftMargin || id == kRightMargin || id == kTopMargin || id == kBottomMargin) && size >= 8) {
      double inches = 0;
      uint64_t bits = 0;
      // The little-endian number is put together from its highest byte down, so the result does
      // not depend on the byte order of the machine.
      for (int k = 7; k >= 0; --k) bits = (bits << 8) | records[body + static_cast<size_t>(k)];
      std::memcpy(&inches, &bits, sizeof inches);
      // Written as a negated test so that a NaN, which fails both comparisons, is refused too. An
      // accepted 0.5 inch becomes 720 twips.
      if (!(inches >= 0 && inches <= 20)) continue;
      double* field = id == kLeftMargin ? &setup->m_dLeft
                      : id == kRightMargin ? &setup->m_dRight
                      : id == kTopMargin   ? &setup->m_dTop
                                           : &setup->m_dBottom;
      *field = inches * 1440;
    } else if (id == kSetup && size >= 12) {
      const uint16_t paper = u16(body), options = u16(body + 10);
      // Bit 4 says that the record carries no printer settings, so its paper means nothing then
      // and the default stays. A paper number of 0 or above 0x7FFF is replaced by 9.
      if ((options & 4) == 0) {
        setup->m_nPaper = static_cast<int16_t>(paper > 0 && paper <= 0x7FFF ? paper : 9);
        setup->m_bNoPrinterSettings = 0;
      }
      // A chart sheet's orientation holds without printer settings, while
      // the record does not say it is unset.
      if ((options & 0x40) == 0) setup->m_bLandscape = (options & 2) == 0 ? 1 : 0;
      if ((options & 4) == 0) SheetUnrotatePaper(setup);
    }
  }
  ChartSheetFillPage(sheet, frame.get());
  // The object list takes the frame over here. ChartSheetFillPage comes before this, while the
  // frame is still held by the local pointer.
  sheet->getObjects()->add(frame.release());
}

// Gathers the parameters of the encryption and then deciphers the whole stream at once. In BIFF8
// the first word chooses the method (0 XOR, 1 the form with salt and verifier); BIFF5 knows XOR
// only. *status becomes -25 for a form that is not handled, -4 for missing bytes, or else the code
// the deciphering returned.
bool XlsImport::readFilePass(int32_t* status) {
  XlsFilePass params;
  if (biff8_) {
    const uint16_t type = readU16();
    if (type == 0) {
      params.method = 1;
      params.xorKey = readU16();
      params.xorVerifier = readU16();
    } else if (type == 1) {
      const uint16_t major = readU16();
      const uint16_t minor = readU16();
      (void)major;
      if (minor != 1) {
        // The CryptoAPI form is not handled.
        *status = -25;
        KrSetErrorCode(-25);
        return false;
      }
      params.method = 2;
      readRaw(params.salt, 16);
      readRaw(params.verifier, 16);
      if (readRaw(params.verifierHash, 16) != 16) {
        *status = -4;
        return false;
      }
    } else {
      *status = -25;
      KrSetErrorCode(-25);
      return false;
    }
  } else {
    params.method = 1;
    params.xorKey = readU16();
    params.xorVerifier = readU16();
  }
  if (!lastReadComplete()) {
    *status = -4;
    return false;
  }
  // Decipher the whole stream once; reading goes on in the plain copy at
  // the record after FILEPASS.
  XlsByteStream* raw = stream_;
  // Taken before the rewind to 0. It is used again in the deciphered copy, which has to keep the
  // layout of the original: the sheet positions that BOUNDSHEET gives are offsets into the same
  // stream.
  const int64_t resume = raw->tell();
  std::vector<uint8_t> bytes(static_cast<size_t>(raw->size()));
  if (!raw->seek(0) || (raw->size() > 0 && raw->read(bytes.data(), static_cast<int32_t>(bytes.size())) !=
                                                static_cast<int32_t>(bytes.size()))) {
    *status = -4;
    return false;
  }
  const int32_t result = XlsDecipherStream(&bytes, biff8_, params);
  if (result != 1) {
    *status = result;
    KrSetErrorCode(result);
    return false;
  }
  // plain_ owns the copy while the record reader gets only a bare pointer to it, so it has to live
  // as long as records are read. A plain_ that is set also makes readSst read all strings at once.
  plain_.reset(new XlsMemoryStream(std::move(bytes)));
  plain_->seek(resume);
  setStream(plain_.get());
  book_->fileFlags |= xlsBook::kFileEncrypted;
  return true;
}

void XlsImport::readWindow1() {
  // The position is read as signed, since a window may lie partly to the left of or above the
  // origin.
  const int16_t x = static_cast<int16_t>(readU16());
  const int16_t y = static_cast<int16_t>(readU16());
  const uint16_t width = readU16();
  const uint16_t height = readU16();
  const uint16_t options = readU16();
  const uint16_t active = readU16();
  // A record cut short keeps what it gives in full.
  if (!lastReadComplete()) return;
  const uint16_t firstTab = readU16();
  const uint16_t selectedTabs = readU16();
  const uint16_t tabRatio = readU16();
  xlsBookWindow& w = book_->window;
  w.rect[0] = x;
  w.rect[1] = y;
  // The rectangle holds edges, not sizes: x -5 with a width of 100 gives a right edge of 95.
  w.rect[2] = x + width;
  w.rect[3] = y + height;
  w.windowHidden = (options & 0x01) != 0 ? 1 : 0;
  w.tabsShown = (options & 0x20) != 0 ? 1 : 0;
  // The sheets may not have been read yet, so the index is not tested here; finishGlobals sets it
  // to 0 when no sheet has it.
  w.setActiveSheet(active);
  // The first six words have already been stored by now. A record that ends before the tab fields
  // thus still sets the window and the active sheet.
  if (!lastReadComplete()) return;
  w.firstVisibleTab = firstTab;
  w.selectedTabCount = selectedTabs;
  w.tabRatio = tabRatio;
}

// Creates an empty, named sheet with loaded at 0 and remembers where its records start. The book
// and sheets_ grow by one entry each, which keeps their indexes equal.
void XlsImport::readBoundSheet() {
  SheetEntry entry;
  entry.position = readU32();
  const uint8_t state = readU8();
  const uint8_t type = readU8();
  const KrString name = readString8();
  // A name that is cut short is accepted as far as it goes; a cut record without any name adds no
  // sheet.
  if (!lastReadComplete() && name.isEmpty()) return;
  const int32_t index = book_->getCount();
  if (index >= 65535) return;
  book_->setCount(index + 1);
  xlsSheet* sheet = book_->createSheet(index);
  book_->setAt(index, sheet);
  sheet->setSheetIndex(index);
  sheet->setName(name);
  // The two low bits hold the visibility: 0 visible, 1 hidden, 2 hidden so that the user cannot
  // unhide it from the menu.
  sheet->hidden = static_cast<uint8_t>(state & 3);
  sheet->loaded = 0;
  // BOUNDSHEET and BOF number the sheet types differently. The byte is turned into the BOF's code
  // (0x10 worksheet, 0x20 chart, 0x40 macro sheet, 0x06 module), and finishGlobals replaces it
  // with the BOF's own value where that can be read.
  entry.type = type == 2 ? 0x20 : type == 1 ? 0x40 : type == 6 ? 0x06 : 0x10;
  sheets_.push_back(entry);
}

// Reads the shared strings in one of two ways. A small table, or one from a deciphered stream, is
// loaded whole into strings_ and stringRuns_. A larger one is only walked, keeping the place of
// every perBlock_-th string, and getSstString reads the text when a cell asks for it.
bool XlsImport::readSst(int32_t* status) {
  readU32();  // total count: not used
  const uint32_t unique = readU32();
  // A string takes at least 3 bytes: the count cannot exceed what the
  // record and its continuations hold.
  int64_t held = remaining();
  {
    // Only the four-byte headers of the following CONTINUE records are read and their bodies are
    // jumped over. The stream has to return to this place afterwards, since the strings are read
    // from here.
    const int64_t back = stream_->tell();
    uint8_t h[4];
    while (stream_->read(h, 4) == 4 && (h[0] | (h[1] << 8)) == kContinue) {
      const int32_t n = h[2] | (h[3] << 8);
      held += n;
      if (!stream_->seek(stream_->tell() + n)) break;
    }
    stream_->seek(back);
  }
  // The announced count is not relied on: 1,000 strings with only 600 bytes held become 200. This
  // bounds the two reservations below by the real size of the data.
  const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(unique, held / 3));
  if (count < unique) warnings_ |= kWarningDropped;
  sstCount_ = count;
  // The time slice is checked after a growing number of strings.
  SheetTimeSlicePeriod slice(100);
  if (count < eagerLimit_ || plain_ != nullptr) {
    strings_.reserve(count);
    stringRuns_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      std::vector<uint32_t> runs;
      // The text and its runs are stored under the same index, so one entry goes into each list
      // for every string, even when it has no runs.
      strings_.push_back(ReplaceNoBreakSpaces(readString16(&runs)));
      stringRuns_.push_back(std::move(runs));
      if (slice.checkBefore(int64_t{i} + 1)) KrContainerTimeCheck();
    }
    return true;
  }
  lazy_ = true;
  int32_t blocks = static_cast<int32_t>(count);
  if (count > static_cast<uint32_t>(kMaxBlocks)) {
    // Looks for the smallest divisor that brings the blocks under the limit. With a limit of 1,000
    // and 2,500 strings, 2 gives 1,250 and 3 gives 833, so blocks is 833 and perBlock_ is 2,500 /
    // 833 = 3.
    uint32_t d = 2;
    while (count / d >= static_cast<uint32_t>(kMaxBlocks)) ++d;
    blocks = static_cast<int32_t>(count / d);
  }
  perBlock_ = static_cast<int32_t>(count / static_cast<uint32_t>(blocks));
  if (perBlock_ < 1) perBlock_ = 1;
  blocks_.reserve(static_cast<size_t>(count / static_cast<uint32_t>(perBlock_) + 1));
  for (uint32_t i = 0; i < count; ++i) {
    // The place is taken before the string is skipped. It needs both numbers because a string may
    // start in a CONTINUE record: the header position finds the record and the offset finds the
    // string inside it.
    if (i % static_cast<uint32_t>(perBlock_) == 0) blocks_.push_back(Block{headerPosition(), offset()});
    skipSstString();
    // An offset past the record's end means that the string ran off the data. The whole globals
    // read fails then, as the places of the later strings would be wrong.
    if (offset() > recordLength()) {
      *status = -4;
      KrSetErrorCode(-4);
      return false;
    }
    if (slice.checkBefore(int64_t{i} + 1)) KrContainerTimeCheck();
  }
  return true;
}

// The runs are cleared before anything else, so a caller that reuses its vector never keeps those
// of an earlier string. An index past the table gives an empty string.
KrString XlsImport::getSstString(uint32_t index, std::vector<uint32_t>* runs) {
  if (runs != nullptr) runs->clear();
  if (index >= sstCount_) return KrString();
  if (!lazy_) {
    if (index >= strings_.size()) return KrString();
    if (runs != nullptr) *runs = stringRuns_[index];
    return strings_[index];
  }
  // With perBlock_ 3, index 7 lies in block 2, which starts at string 6, so one string is skipped
  // before the wanted one is read.
  const size_t b = index / static_cast<uint32_t>(perBlock_);
  if (b >= blocks_.size()) return KrString();
  // Read the block's strings up to the one wanted from a reader of its own,
  // so the sheet's record stays where it is.
  if (sstReader_ == nullptr || sstReader_->stream() != stream_) sstReader_.reset(new XlsRecordReader(stream_, biff8_));
  XlsRecordReader& reader = *sstReader_;
  reader.setCodePage(codePage());
  // sstReader_ works on the same stream as the sheet's reader. The position is put back at the end
  // so that the sheet goes on with its next record.
  const int64_t back = stream_->tell();
  KrString text;
  // The record holding the block's start is read again only when the
  // reader is elsewhere.
  // The stream then stands after that record, where its continuations start.
  const bool here = reader.recordLength() > 0 && reader.headerPosition() == blocks_[b].header &&
                    stream_->seek(reader.dataPosition() + reader.recordLength());
  if (here || (reader.seekToRecord(blocks_[b].header) && reader.nextRecord() == 1)) {
    // The reader may have been left anywhere in the record by the call before, so the offset is
    // set even when the record was not read again.
    reader.setOffset(blocks_[b].offset);
    for (uint32_t i = static_cast<uint32_t>(b) * static_cast<uint32_t>(perBlock_); i < index; ++i)
      reader.skipSstString();
    text = reader.readString16(runs != nullptr ? runs : nullptr);
  } else {
    KrSetErrorCode(kStatusMemory);
  }
  stream_->seek(back);
  return text;
}

// Adds one font and appends its index in the book to fontMap_. A record cut short still adds its
// font, because the file counts fonts by their records and a gap would shift all later indexes.
void XlsImport::readFont() {
  xlsFont* font = new xlsFont();
  const uint16_t height = readU16();
  const uint16_t grbit = readU16();
  const uint16_t icv = readU16();
  const uint16_t bls = readU16();
  const uint16_t sss = readU16();
  const uint8_t uls = readU8();
  font->family[0] = readU8();
  font->family[1] = readU8();
  readU8();
  KrString name = readString8();
  if (name.length() > 32) name = KrString(name.unicode(), 32);
  font->heightValue = height;
  // Superscript and subscript text is drawn at half size: 220 twips become 110. heightValue keeps
  // the height the file gave.
  font->height = sss != 0 ? height / 2 : height;
  font->italic = (grbit & 0x02) != 0 ? 1 : 0;
  font->strikeout = (grbit & 0x08) != 0 ? 1 : 0;
  font->style3 = (grbit & 0x10) != 0 ? 1 : 0;  // outline
  font->extraWord = (grbit & 0x20) != 0 ? 0 : -1;  // shadow
  // The file gives a weight, normally 400 or 700, of which only the distinction between bold and
  // not bold is kept.
  font->bold = bls >= 700 ? 1 : 0;
  // Only palette slots 8 to 63 are kept as colours; any other index, such as those of the system
  // colours, becomes 0 for automatic.
  font->colourIndex = static_cast<uint16_t>(icv >= 8 && icv <= 63 ? icv : 0);
  // The file's codes 0x21 and 0x22 are the accounting forms of single and double underline; they
  // become 3 and 4, and an unknown code means no underline.
  font->underline = uls == 0x01 ? 1 : uls == 0x02 ? 2 : uls == 0x21 ? 3 : uls == 0x22 ? 4 : 0;
  font->script = static_cast<int16_t>(sss == 1 || sss == 2 ? sss : 0);
  font->faceName = name;
  fontMap_.push_back(book_->addFont(font));
}

// Gives equal fills one shared id. The three values are packed into a key, so pattern 1 with
// colours 10 and 0 gives 0x1000A0000, and a fill goes into the book only when its key is new.
int32_t XlsImport::fillIndex(int32_t pattern, int32_t fore, int32_t back) {
  const uint64_t key = (static_cast<uint64_t>(pattern & 0xFF) << 32) |
                       (static_cast<uint64_t>(fore & 0xFFFF) << 16) | static_cast<uint64_t>(back & 0xFFFF);
  for (size_t i = 0; i < fillKeys_.size(); ++i) {
    if (fillKeys_[i] == key) return fillIds_[i];
  }
  const int32_t id = book_->addFill(pattern, fore, back);
  fillKeys_.push_back(key);
  fillIds_.push_back(id);
  return id;
}

// Does the same for borders. The kind, five styles of 4 bits and five colours of 7 bits take at
// most 8 + 20 + 35 = 63 bits, so two different borders cannot meet in one key. Styles and colours
// have to be within these widths, which readXf's masks and range check ensure.
int32_t XlsImport::borderIndex(const uint8_t s[5], const uint16_t c[5], uint8_t kind) {
  uint64_t key = kind;
  for (int32_t i = 0; i < 5; ++i) key = key * 16 + (s[i] & 15);
  for (int32_t i = 0; i < 5; ++i) key = key * 128 + (c[i] & 127);
  for (size_t i = 0; i < borderKeys_.size(); ++i) {
    if (borderKeys_[i] == key) return borderIds_[i];
  }
  const int32_t id = book_->addBorder(s[0], s[1], s[2], s[3], s[4], c[0], c[1], c[2], c[3], c[4], kind);
  borderKeys_.push_back(key);
  borderIds_.push_back(id);
  return id;
}

// The BIFF8 and BIFF5 layouts are decoded into the same locals, and the checks and the building of
// the format below serve both. The format's index is its position among the accepted XF records,
// which is how cells, rows and columns refer to it.
void XlsImport::readXf() {
  uint16_t font = readU16();
  const uint16_t format = readU16();
  const uint16_t prot = readU16();
  const uint16_t align = readU16();
  uint16_t rotation = 0, indent = 0, order = 0, used = 0;
  uint8_t shrink = 0;
  int32_t pattern = 0, fore = 64, back = 65;
  uint8_t styles[5] = {0, 0, 0, 0, 0};  // left, top, right, bottom, diagonal
  uint16_t colours[5] = {0, 0, 0, 0, 0};
  uint8_t diagKind = 0;
  if (biff8_) {
    // In BIFF8 the upper byte of the alignment word is the rotation itself, while BIFF5 keeps only
    // a two-bit orientation there.
    rotation = static_cast<uint16_t>(align >> 8);
    const uint16_t ind = readU16();
    const uint16_t borderStyles = readU16();
    const uint16_t borderColours = readU16();
    const uint32_t more = readU32();
    const uint16_t fill = readU16();
    indent = ind & 15;
    shrink = (ind & 0x10) != 0 ? 1 : 0;
    order = (ind >> 6) & 3;
    used = static_cast<uint16_t>(ind >> 10);
    styles[0] = borderStyles & 15;
    styles[2] = (borderStyles >> 4) & 15;
    styles[1] = (borderStyles >> 8) & 15;
    styles[3] = (borderStyles >> 12) & 15;
    colours[0] = borderColours & 127;
    colours[2] = (borderColours >> 7) & 127;
    diagKind = static_cast<uint8_t>(borderColours >> 14);
    colours[1] = more & 127;
    colours[3] = (more >> 7) & 127;
    colours[4] = (more >> 14) & 127;
    styles[4] = (more >> 21) & 15;
    pattern = static_cast<int32_t>(more >> 26);
    fore = fill & 127;
    back = (fill >> 7) & 127;
    // The colours of patterns 2 to 60 change places; those of a solid fill (1) do not. Files with
    // version code 13 are left as written, whereas the BIFF5 branch swaps without looking at the
    // version.
    if (version_ != 13 && pattern >= 2 && pattern <= 60) std::swap(fore, back);
  } else {
    const uint32_t fillWord = readU32();
    const uint32_t borderWord = readU32();
    used = static_cast<uint16_t>(align >> 10);
    // Orientation: 1 stacked, 2 turned counter-clockwise, 3 clockwise.
    const uint16_t orientation = (align >> 8) & 3;
    // The orientation is turned into BIFF8's rotation values: 255 is stacked, 90 is a quarter turn
    // counter-clockwise, and values above 90 turn clockwise, so 180 is the clockwise quarter turn.
    rotation = orientation == 1 ? 255 : orientation == 2 ? 90 : orientation == 3 ? 180 : 0;
    fore = fillWord & 127;
    back = (fillWord >> 7) & 63;
    pattern = static_cast<int32_t>((fillWord >> 16) & 63);
    // BIFF5 packs the bottom border into the fill's double word and the other three edges into the
    // next one. Its styles have 3 bits and there is no diagonal, so styles[4] keeps its 0.
    styles[3] = (fillWord >> 22) & 7;
    colours[3] = (fillWord >> 25) & 127;
    styles[1] = borderWord & 7;
    styles[0] = (borderWord >> 3) & 7;
    styles[2] = (borderWord >> 6) & 7;
    colours[1] = (borderWord >> 9) & 127;
    colours[0] = (borderWord >> 16) & 127;
    colours[2] = (borderWord >> 23) & 127;
    if (pattern >= 2 && pattern <= 60) std::swap(fore, back);
  }
  if (!lastReadComplete()) return;
  // At most 4,095 formats are kept, with indexes 0 to 4094. cellFor compares with the same bound.
  if (xfCount_ >= 4095) return;
  // Font 4 does not exist: it reads as font 1; an index past the fonts read is the last font.
  if (font == 4) font = 1;
  int32_t mapped = 0;
  if (!fontMap_.empty()) {
    // With five fonts read, index 5 names entry 4, and index 9 would be entry 8 but is held to
    // entry 4.
    const size_t fileIndex = font > 4 ? font - 1u : font;
    mapped = fontMap_[std::min(fileIndex, fontMap_.size() - 1)];
  }
  // The starting values 64 and 65 are system colours outside the palette range, so without other
  // colours the pair ends as 1 and 0. This comes before fillIndex, so that fills differing only in
  // such indexes share one entry.
  if (fore < 8 || fore > 63) fore = 1;
  if (back < 8 || back > 63) back = 0;
  for (uint16_t& c : colours) {
    if (c < 8 || c > 63) c = 0;
  }
  xlsCellFormat* xf = new xlsCellFormat();
  xf->fontIndex = static_cast<uint16_t>(mapped);
  xf->formatIndex = format;
  xf->locked = prot & 1;
  xf->hidden = (prot >> 1) & 1;
  xf->isStyle = (prot >> 2) & 1;
  xf->prefix = (prot >> 3) & 1;
  xf->parent = static_cast<uint16_t>(prot >> 4);
  xf->hAlign = align & 7;
  xf->wrap = (align >> 3) & 1;
  const uint16_t v = (align >> 4) & 7;
  xf->vAlign = v;
  // Values from 181 to 254 name no rotation and are read as 0.
  xf->alignWord1 = static_cast<uint16_t>(rotation <= 180 || rotation == 255 ? rotation : 0);
  xf->alignWord2 = indent;
  xf->alignWord3 = order;
  xf->numberUsed = used & 1;
  xf->fontUsed = (used >> 1) & 1;
  xf->alignmentUsed = (used >> 2) & 1;
  xf->borderUsed = (used >> 3) & 1;
  xf->patternUsed = (used >> 4) & 1;
  xf->protectionUsed = (used >> 5) & 1;
  xf->optionByte = shrink;
  xf->fillIndex = fillIndex(pattern, fore, back);
  xf->borderIndex = borderIndex(styles, colours, diagKind);
  book_->cellFormatList()->ensureCount(xfCount_ + 1);
  // The book may already hold a format in this slot. It is deleted first because setAt puts the
  // new pointer in its place.
  delete book_->getCellFormatAt(xfCount_);
  book_->cellFormatList()->setAt(xfCount_, xf);
  ++xfCount_;
}

// A format code that cannot be parsed is kept as text, so the slot is filled in either case. The
// id is the file's own and may leave gaps, which is why the list is grown to id + 1 first.
void XlsImport::readFormat() {
  const uint16_t id = readU16();
  const KrString text = biff8_ ? readString16() : readString8();
  if (!lastReadComplete() && text.isEmpty()) return;
  xlsNumFormat* format = new xlsNumFormat(0, id);
  if (!format->parse(book_->getNumFormatContext(), text, nullptr, 0x300)) format->setUnparsed(text);
  book_->ensureNumberFormatCount(id + 1);
  book_->setNumberFormatAt(id, format);
}

// Entry i of the file goes to slot 8 + i, as the first eight colours are fixed; the usual 56
// entries fill slots 8 to 63. The loop ends at the first entry that is not complete, so a count
// that is too high does no harm to the colours already set.
void XlsImport::readPalette() {
  const uint16_t n = readU16();
  xlsPalette* palette = book_->getPalette();
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t r = readU8(), g = readU8(), b = readU8();
    readU8();
    if (!lastReadComplete()) break;
    // Entries past the palette's end have no slot: they are dropped.
    if (8 + static_cast<int32_t>(i) < palette->getCount()) palette->setColorRGB(8 + static_cast<int32_t>(i), r, g, b);
  }
}

void XlsImport::readName() {
  const uint16_t grbit = readU16();
  readU8();  // keyboard shortcut
  const uint8_t cch = readU8();
  const uint16_t cce = readU16();
  readU16();
  const uint16_t itab = readU16();
  skip(4);
  KrString text;
  if ((grbit & 0x20) != 0) {
    // A built-in name: one character code.
    const KrString code = readString(cch, false);
    // A record without the character reads as code 255 and gets the name Builtin255; a code such
    // as 20, past the table, becomes Builtin20.
    const uint32_t c = code.length() > 0 ? code.unicode()[0].unicode() : 0xFF;
    text = c < 14 ? KrString::fromCodePage(65001, kBuiltInNames[c])
                  : KrString::fromCodePage(65001, ("Builtin" + std::to_string(c)).c_str());
  } else {
    text = readString(cch, false);
  }
  xlsName* name = new xlsName(book_);
  name->setName(text);
  name->setScope(itab);
  name->setOptions(static_cast<uint16_t>(grbit & 0x0FFF));
  // The name enters the book before its formula is looked at. Formulas refer to names by number,
  // so one whose formula does not decode still has to hold its place.
  book_->addName(name);
  ++nameCount_;
  const std::vector<uint8_t>& d = recordData();
  const int32_t at = offset();
  if (at <= static_cast<int32_t>(d.size()) && cce > 0) {
    // The formula is limited to the bytes the record really has left, whatever length it
    // announces.
    const int32_t length = std::min<int32_t>(cce, static_cast<int32_t>(d.size()) - at);
    if (!biff8_) {
      // The tokens are copied because the record's buffer is filled anew by the next record, and
      // they wait until finishGlobals has settled the list of sheets.
      pendingNames_.push_back({name, std::vector<uint8_t>(d.begin() + at, d.begin() + at + length)});
      return;
    }
    const xlsFormula* f = codec_->decode(d, at, length, 0, 0, 0);
    // decode gives a pointer to a const formula, so the name is given a copy of its own.
    if (f != nullptr) name->setFormula(new xlsFormula(*f));
  }
}

// The names themselves already belong to the book; only the tokens were waiting. A formula that
// does not decode leaves its name without one.
void XlsImport::decodePendingNames() {
  for (const PendingName& p : pendingNames_) {
    const xlsFormula* f = codec_->decode(p.bytes, 0, static_cast<int32_t>(p.bytes.size()), 0, 0, 0);
    if (f != nullptr) p.name->setFormula(new xlsFormula(*f));
  }
  pendingNames_.clear();
  pendingNames_.shrink_to_fit();
}

// Passes the records on links to the codec, which uses them to resolve the sheet references of
// formulas. They have to arrive in file order: a cached sheet (XCT) and its values (CRN) belong to
// the workbook that came before them.
void XlsImport::readLinkRecord() {
  switch (recordId()) {
    case kSupBook: {
      const uint16_t ctab = readU16();
      const uint16_t cch = readU16();
      // The length word doubles as a marker: 0x0401 stands for this workbook itself and 0x3A01 for
      // add-in functions. Any other value is the length of the encoded path that follows.
      if (cch == 0x0401) {
        codec_->addSupBook(true, 0, std::string(), {});
      } else if (cch == 0x3A01) {
        codec_->addSupBook(false, 1, std::string(), {});
      } else {
        const std::string path = Utf8Of(XlsDecodeSupBookPath(readString(cch, false)));
        std::vector<std::string> names;
        // A sheet name takes at least 3 bytes (a two-byte length and a flag byte), so the loop
        // ends with the record even when ctab claims more names.
        for (uint32_t i = 0; i < ctab && remaining() >= 3; ++i) names.push_back(Utf8Of(readString16()));
        codec_->addSupBook(false, 0, path, names);
      }
      break;
    }
    case kExternSheet:
      if (biff8_) {
        const uint16_t n = readU16();
        // Each entry takes 6 bytes, and its position k is the number by which formulas refer to
        // it.
        for (int32_t k = 0; k < n && remaining() >= 6; ++k) {
          const uint16_t book = readU16();
          const int16_t first = static_cast<int16_t>(readU16());
          const int16_t last = static_cast<int16_t>(readU16());
          codec_->addExternSheet(k, book, first, last);
        }
      } else {
        xlsBiff5ExternSheet e;
        const uint8_t n = readU8();
        const uint8_t type = readU8();
        std::string rest;
        for (int32_t i = 1; i < n && remaining() > 0; ++i) rest.push_back(static_cast<char>(readU8()));
        // The value -2 stays when no sheet has the name and for the types that name no sheet of
        // this workbook.
        int32_t sheet = -2;
        if (type == 2 || type == 3) {
          e.kind = 2;
          for (int32_t s = 0; s < book_->getCount(); ++s) {
            if (Utf8Of(book_->getSheet(s)->getName()) == rest) sheet = s;
          }
        } else if (type == 4) {
          e.kind = 4;
        } else if (type == 0x3A) {
          e.kind = 0x3A;
        } else {
          e.kind = 1;
          e.fileName = rest;
          book_->hasExternalReferences = 1;
        }
        // BIFF5 formulas refer to these records by their order, so the counter moves on for each
        // record, whatever its type.
        codec_->addBiff5ExternSheet(biff5ExternId_++, sheet, e);
      }
      break;
    case kXct: {  // the cached cells of one sheet of the last other workbook follow
      const int16_t count = static_cast<int16_t>(readU16());
      // BIFF8 adds a second word with the sheet's index; BIFF5 has none and passes 0.
      codec_->setCachedSheet(count, biff8_ ? readU16() : 0);
      break;
    }
    case kCrn:
      codec_->readCachedValues(this);
      break;
    case kExternName: {
      const uint16_t options = readU16();
      skip(4);
      const uint8_t n = readU8();
      codec_->addExternName(Utf8Of(readString(n, false)), options, nullptr);
      break;
    }
    default:
      break;
  }
}

void XlsImport::finishGlobals() {
  // Macro sheets and modules have no place among the sheets: they leave the
  // workbook, and the references read so far to the sheets after them
  // follow (a workbook keeps one sheet at least). The time slice is checked
  // at every fifth sheet of the walk.
  for (int32_t i = static_cast<int32_t>(sheets_.size()); i-- > 0;) {
    // The walk goes from the last sheet to the first, so removing a sheet does not shift the
    // indexes still to come.
    if (i % 5 == 0) KrContainerTimeCheck();
    SheetEntry& e = sheets_[static_cast<size_t>(i)];
    // A sheet whose BOF cannot be reached stays in the workbook with the type BOUNDSHEET gave; the
    // failure shows when the sheet is read.
    if (e.position <= 0 || !seekToRecord(e.position) || nextRecord() != 1 || rawId() != kBof) continue;
    readU16();
    e.type = readU16();
    if ((e.type == 0x06 || e.type == 0x40) && i < book_->getCount() && book_->getCount() > 1) removeSheet(i);
  }
  // BIFF5 names, read now that the sheets they refer to are known.
  decodePendingNames();
  if (!drawingGroup_.empty()) {
    blips_ = XlsReadBlipStore(drawingGroup_.data(), drawingGroup_.size(), book_);
    // The gathered bytes are released as soon as the pictures are in the cache, as they may be up
    // to 64 MB.
    drawingGroup_.clear();
    drawingGroup_.shrink_to_fit();
  }
  book_->completeDefaults();
  // Cell formats the file did not define read as the default.
  for (int32_t i = 0; i < book_->getCellFormatCount(); ++i) {
    // Each gap gets a clone of its own and not a shared pointer, because the list's formats are
    // deleted one by one, as readXf does.
    if (book_->getCellFormatAt(i) == nullptr && book_->getCellFormatAt(15) != nullptr)
      book_->cellFormatList()->setAt(i, book_->getCellFormatAt(15)->clone(nullptr));
  }
  if (book_->window.getActiveSheet() >= book_->getCount()) book_->window.setActiveSheet(0);
  book_->rebuildVisibleList(false);
  // Saved without recalculating: the cached values may be stale.
  if (uncalced_) book_->requestRecalc();
}

// Three places count the sheets and have to change together: the book, sheets_ and the codec's
// references. The book goes first because it may refuse, and then nothing else is touched. With
// sheet 3 active, removing sheet 1 makes 2 the active one; when the active sheet itself goes, the
// number stays and names the sheet after it.
void XlsImport::removeSheet(int32_t index) {
  if (book_->removeSheet(index) != 1) return;
  sheets_.erase(sheets_.begin() + index);
  codec_->ownSheetRemoved(index);
  const int32_t active = book_->window.getActiveSheet();
  if (active > index) book_->window.setActiveSheet(active - 1);
}

// ---------------------------------------------------------------- sheets

int64_t XlsImport::memoryReserve(int64_t freeBytes, int32_t width, int32_t height, int32_t bitsPerPixel) {
  // The bytes that a sheet's cells may take. With 100,000,000 bytes free and a 1000 x 1000 screen
  // at 32 bits, one screen is 4,000,000; 88,000,000 are left after three of them, and four fifths
  // of that is 70,400,000. On small screens 524,288 bytes replace the first two. The result is
  // negative when little memory is free, and cellFor then stops at its first check.
  const int64_t bytes = std::max<int64_t>(bitsPerPixel, 8) / 8;
  const int64_t screen = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0) * bytes;
  const int64_t left = freeBytes - std::max<int64_t>(2 * screen, 524288) - screen;
  return left / 5 * 4;
}

// Returns 0 when there is no such sheet or its records cannot be reached, and 1 at once for a
// sheet already loaded. A return of 1 can still come with a code in *status, for a sheet that was
// read only in part.
int32_t XlsImport::readSheet(int32_t index, int32_t* status) {
  int32_t dummy = 0;
  if (status == nullptr) status = &dummy;
  if (book_ == nullptr || index < 0 || index >= book_->getCount() ||
      index >= static_cast<int32_t>(sheets_.size()))
    return 0;
  xlsSheet* sheet = book_->getSheet(index);
  if (sheet == nullptr) return 0;
  if (sheet->loaded != 0) return 1;
  try {
    return readSheetRecords(sheet, index, status);
  } catch (...) {
    // Out of memory, or the load cancelled during a time-slice hand-over:
    // what was read of the sheet goes, and it is read from its start the
    // next time it is needed.
    sheet->reset(false);
    // With loaded back at 0 the next call reads the sheet again instead of returning early with an
    // emptied one.
    sheet->loaded = 0;
    throw;
  }
}

// readRow passes 100 instead of its own row number to get the check each time.
void XlsImport::yieldAtRow(int32_t row) {
  if (row % 100 == 0) KrContainerTimeCheck();
}

// Reads the sheet from its BOF to its EOF. Records that need their neighbours (drawings, BIFF5
// pictures and notes, nested charts) are dealt with ahead of the switch, and the rest in it. A
// stream that ends without EOF keeps what was read and reports kStatusNoEof unless an earlier
// status is set.
int32_t XlsImport::readSheetRecords(xlsSheet* sheet, int32_t index, int32_t* status) {
  const SheetEntry& entry = sheets_[static_cast<size_t>(index)];
  sheet->getPageSetup()->m_sHeader = KrString();
  sheet->getPageSetup()->m_sFooter = KrString();
  if (entry.position <= 0 || !seekToRecord(entry.position) || nextRecord() != 1) {
    *status = -4;
    return 0;
  }
  if (rawId() != kBof) {
    *status = kStatusNoEof;
    return 1;
  }
  readU16();
  const uint16_t type = readU16();
  sheets_[static_cast<size_t>(index)].type = type;
  if (type == 0x20) {
    readChartSheet(sheet);
    sheet->loaded = 1;
    return 1;
  }
  if (type != 0x10) {
    showUnsupported(sheet, type);
    sheet->loaded = 1;
    return 1;
  }
  // One importer reads many sheets, so everything that passes between records starts afresh here.
  // Otherwise a shared formula or a default height of the sheet before could reach this one.
  frozen_ = false;
  outOfMemory_ = false;
  // Conditional formats and the filter are added to by their records, so anything left on the
  // sheet goes first and a second reading does not double it.
  sheet->dropCondFormatBlocks();
  sheet->setAutoFilter(nullptr);
  if (xlsCondFormatHolder* held = sheet->peekCondFormatHolder()) held->getList()->removeAll();
  condFmtBlock_ = nullptr;
  // The baseline for the memory check: cellFor compares the fall of the free heap since this point
  // with reserve_.
  heapAtStart_ = KrHeapFreeTotal();
  {
    const KrEngineContext* ctx = KrGetContext();
    reserve_ = memoryReserve(heapAtStart_, ctx != nullptr ? ctx->m_nCurScreenWidth : 0,
                             ctx != nullptr ? ctx->m_nCurScreenHeight : 0,
                             ctx != nullptr ? ctx->m_nColorDepth : 16);
  }
  nextCheckRow_ = 50;
  sharedFormulas_.clear();
  cellsStored_ = 0;
  sheetStatus_ = 0;
  lastFormula_ = nullptr;
  defaultRowHeight_ = 255;
  defaultSynced_ = true;
  standardWidthRead_ = false;
  // A BOF directly after the sheet's own is passed over as a single record; a later one opens a
  // nested substream.
  bool firstAfterBof = true;
  // Equal plain cells of the sheet are kept once.
  cache_ = sheet->getCacheManager();
  // Clears cache_ on every way out, exceptions included. It points into the sheet being read, and
  // shareCell takes null to mean that there is nothing to share with.
  struct Reset {
    xlsCacheManager** p;
    ~Reset() { *p = nullptr; }
  } reset{&cache_};
  // The drawing records of the sheet, turned into objects at its end.
  XlsDrawingReader drawing;
  bool inDrawing = false;
  // A BIFF5 note whose text goes on in the NOTE records after it.
  Note5 note5;
  // BIFF5 objects: a picture's OBJ waits for its IMDATA and CONTINUE records.
  XlsBiff5Object picture5;
  bool picturePending = false;
  XlsImageDataReader imageData;
  // Called when the picture's data are complete and also when they break off; finish() then
  // returns false. Each failure on the way leaves id at 0 or o null, and ends in a warning without
  // a picture.
  auto finishPicture = [&]() {
    std::vector<uint8_t> file;
    const bool ok = imageData.finish(&file);
    picturePending = false;
    uint32_t id = 0;
    if (ok) {
      auto* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(file.size())));
      if (bytes != nullptr) {
        std::memcpy(bytes, file.data(), file.size());
        id = book_->getPictures()->addPictureBytes(bytes, static_cast<uint32_t>(file.size()));
      }
    }
    xlsSheetObj* o = id != 0 ? XlsMakeBiff5Object(picture5, sheet, id) : nullptr;
    if (o == nullptr) {
      warnings_ |= kWarningDropped;
    } else if (!sheet->getObjects()->add(o)) {
      warnings_ |= kWarningDropped;
    }
  };
  // Turns the gathered drawing records into objects, once, at the sheet's EOF or at a premature
  // end. The font tables are built under the indexes the records use, so the text runs can look
  // them up without any shifting.
  auto finishDrawing = [&]() {
    // The weight and slant of the file's fonts for the text runs (font 4
    // is not written: index 4 reads as font 1 and later ones shift by one).
    std::vector<uint8_t> styles;
    std::vector<XlsDrawingReader::RunFont> looks;
    const xlsPalette* palette = book_->getPalette();
    for (size_t i = 0; i <= fontMap_.size() && i < 4096; ++i) {
      const size_t file = i == 4 ? 1 : i > 4 ? i - 1 : i;
      const xlsFont* f = file < fontMap_.size() ? book_->getFontAt(fontMap_[file]) : nullptr;
      styles.push_back(static_cast<uint8_t>(f == nullptr ? 0 : (f->bold != 0 ? 1 : 0) | (f->italic != 0 ? 2 : 0)));
      XlsDrawingReader::RunFont look;
      if (f != nullptr) {
        // A height outside 1 to 8,191 twips becomes 0, which lets the run take its default height.
        look.height = f->height > 0 && f->height <= 8191 ? f->height : 0;
        KrAppendUtf16AsUtf8(&look.face, reinterpret_cast<const uint16_t*>(f->faceName.unicode()),
                            static_cast<size_t>(f->faceName.length()));
        look.underline = f->underline != 0 ? 1 : 0;
        // Palette slots 8-63 are colours; 0 and the system slots are automatic.
        if (palette != nullptr && f->colourIndex >= 8 && f->colourIndex < 64) {
          // The palette keeps red in the high byte and the runs keep it in the low one: 0x00FF8000
          // becomes 0x000080FF.
          const uint32_t rgb = palette->getColor(f->colourIndex);
          look.hasColour = 1;
          look.colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        }
      }
      looks.push_back(std::move(look));
    }
    // The source of the object storages has to be in place before finish(), which is where
    // embedded objects ask for it.
    drawing.setObjectStorage(objectStorage_);
    drawing.finish(sheet, blips_, styles, &looks);
    if (drawing.truncated()) warnings_ |= kWarningDropped;
  };
  // BIFF5 charts: the chart OBJ's frame (by its identifier on the sheet)
  // takes the chart substream that follows it.
  uint32_t chart5 = 0;
  // A chart substream that cannot be read to its end ends the sheet there
  // too: what follows the unreadable record is not read as records.
  bool cut = false;
  // The time slice is checked after a growing number of records.
  SheetTimeSlicePeriod slice(50);
  int64_t records = 0;
  while (true) {
    if (cut || nextRecord() != 1) {
      if (biff8_) finishDrawing();
      sheet->rebuildMergedCells();
      *status = sheetStatus_ != 0 ? sheetStatus_ : kStatusNoEof;
      sheet->loaded = 1;
      return 1;
    }
    if (slice.checkBefore(++records)) KrContainerTimeCheck();
    const uint16_t id = recordId();
    // A text result's STRING record follows its FORMULA, after the shared or
    // array formula's own record when the cell is the block's host, or the
    // TABLE record when the cell is a data table's first.
    if (id != kString && id != kFormula && id != kShrFmla && id != kArray && rawId() != kTable)
      lastFormula_ = nullptr;
    if (id == kBof) {
      const std::vector<uint8_t>& bof = recordData();
      // Bytes 2 and 3 of the BOF hold the type of the substream. 0x20 is a chart inside the sheet;
      // any other nested type is skipped.
      if (!firstAfterBof && bof.size() >= 4 && (bof[2] | (bof[3] << 8)) == 0x20) {
        // The chart of the OBJ record before it; a substream cut short ends
        // the chart there (and the sheet with the stream).
        auto chart = std::make_unique<xlsChartStream>();
        cut = !readChartSubstream(chart.get());
        if (biff8_) {
          drawing.addChart(std::move(chart));
        } else if (chart5 != 0) {
          // The frame is looked up again by its identifier and its kind is tested before the cast,
          // as the object list has held it since its OBJ record.
          xlsSheetObj* owner = sheet->getObjects()->findById(chart5);
          if (owner != nullptr && owner->isChart()) static_cast<xlsChartFrame*>(owner)->chartStream = std::move(chart);
          chart5 = 0;
        }
      } else if (!firstAfterBof && !skipSubstream()) {
        return 0;
      }
      firstAfterBof = false;
      continue;
    }
    firstAfterBof = false;
    if (!biff8_) {
      const std::vector<uint8_t>& data = recordData();
      // While a picture is being gathered, CONTINUE records belong to it alone. The first record
      // of another kind ends the picture and is then handled in its usual way.
      if (imageData.active()) {
        if (rawId() == kContinue) {
          imageData.addContinue(data.data(), data.size());
          if (imageData.complete()) finishPicture();
          continue;
        }
        // The picture's data end short: it is left out.
        finishPicture();
      }
      if (picturePending && id != kImData) {
        // A picture without its data is dropped; the record is read as usual.
        picturePending = false;
        warnings_ |= kWarningDropped;
      }
      if (id == kImData && picturePending) {
        if (!imageData.begin(data.data(), data.size())) {
          picturePending = false;
          warnings_ |= kWarningDropped;
        } else if (imageData.complete()) {
          finishPicture();
        }
        continue;
      }
      if (id == kNote) {
        readNote5(sheet, &note5);
        continue;
      }
      if (id == kObj) {
        XlsBiff5Object o;
        if (XlsReadBiff5Object(data.data(), data.size(), &o)) {
          o.version = version_;
          if (o.kind() == 8) {
            // The object is built only when its data have arrived, since XlsMakeBiff5Object
            // refuses a picture without an id in the picture cache.
            picture5 = o;
            picturePending = true;
          } else if (o.kind() == 5) {
            // A chart over its anchor; its chart substream comes next.
            auto* frame = new xlsChartFrame(sheet);
            // The first 4 bytes, the object count, are passed over. XlsReadBiff5Object has
            // succeeded by now, so the record is known to be longer than that.
            xlsObjectRecordReader reader(data.data() + 4, data.size() - 4, false);
            reader.version = version_;
            reader.codePage = codePage();
            frame->readObjectRecord(reader);
            xlsSheetObjList* list = sheet->getObjects();
            const uint16_t wanted = o.common.id;
            // The file's identifier is kept when it is set and still free, otherwise the list
            // gives a new one. It has to be unique, or the chart substream could land in another
            // object.
            frame->setId(wanted != 0 && list->findById(wanted) == nullptr ? wanted : list->nextFreeId());
            // Read before the frame is handed to the list, as the frame is not touched again after
            // add().
            const uint32_t frameId = frame->getId();
            chart5 = list->add(frame) ? frameId : 0;
            if (chart5 == 0) warnings_ |= kWarningDropped;
          } else if (xlsSheetObj* shape = XlsMakeBiff5Object(o, sheet, 0)) {
            if (!sheet->getObjects()->add(shape)) warnings_ |= kWarningDropped;
          }
        }
        continue;
      }
    }
    if (biff8_) {
      const std::vector<uint8_t>& data = recordData();
      const bool continued = rawId() == kContinue;
      // A CONTINUE is drawing data only while no text is awaited; the characters and runs of a TXO
      // come first and are taken below.
      if (id == kMsoDrawing || (continued && inDrawing && !drawing.expectsText())) {
        drawing.addDrawing(data.data(), data.size());
        inDrawing = true;
        continue;
      }
      inDrawing = false;
      if (continued && drawing.expectsText()) {
        drawing.addTextContinue(data.data(), data.size());
        // Once the text and its runs are in, CONTINUE records carry
        // drawing data again (the next shapes, as some writers put them).
        inDrawing = !drawing.expectsText();
        continue;
      }
      // Drawing data may also go on in CONTINUE records after an OBJ, and
      // after a TXO that announces no text.
      if (id == kObj) {
        // There is no continue here: the record goes on to the switch, which has no case for it
        // and reads past it.
        drawing.addObject(data.data(), data.size());
        inDrawing = true;
      }
      if (id == kTxo) {
        drawing.addTextObject(data.data(), data.size());
        inDrawing = !drawing.expectsText();
      }
      if (id == kNote) drawing.addNote(data.data(), data.size());
      if (id == kHlink) {
        xlsHyperlink link;
        if (XlsReadHyperlink(data.data(), data.size(), &link)) {
          sheet->getHyperlinks()->add(link);
        } else {
          warnings_ |= kWarningDropped;
        }
      }
      if (id == kHlinkTooltip) {
        int32_t r[4] = {};
        KrString tip;
        if (XlsReadHyperlinkTooltip(data.data(), data.size(), r, &tip) && sheet->peekHyperlinks() != nullptr) {
          // The record gives both rows and then both columns, whereas xlsRange takes one corner
          // and then the other: 4, 6, 1, 2 becomes xlsRange(4, 1, 6, 2). A tooltip whose range has
          // no link is ignored, so the link's own record has to come first.
          if (xlsHyperlink* link = sheet->getHyperlinks()->findRange(xlsRange(r[0], r[2], r[1], r[3]))) {
            link->tooltip = tip;
          }
        }
      }
    }
    switch (id) {
      case kEof:
        if (biff8_) finishDrawing();
        // Runs only at the end, when all blocks, their rules and the extensions to them have been
        // read.
        XlsConvertCondFormatBlocks(sheet, codec_.get());
        sheet->rebuildMergedCells();
        sheet->loaded = 1;
        if (sheetStatus_ != 0) *status = sheetStatus_;
        return 1;
      case kDimensions:
        // The sheet's extent as its writer saw it; cells past it still count.
        break;
      case kUncalced:
        // Excel writes UNCALCED into the worksheet whose values it saved
        // without calculating: they are computed once the sheet is read.
        book_->requestRecalc();
        break;
      case kRow:
        readRow(sheet);
        break;
      case kNumber:
      case kRk:
      case kMulRk:
      case kBlank:
      case kMulBlank:
      case kBoolErr:
      case 0x0005:
      case kLabel:
      case kRString:
      case kLabelSst:
        readCellRecord(sheet);
        break;
      case kFormula:
        readFormula(sheet);
        break;
      case kShrFmla:
      case kArray:
        // The least lengths cover the token counts that are read later without a further test:
        // bytes 8 and 9 of a shared formula, 12 and 13 of an array.
        if (recordLength() >= (id == kArray ? 14 : 10) && sharedFormulas_.size() < 65536) {
          const std::vector<uint8_t>& d = recordData();
          // The range is first and last row (2 bytes each), then first and last column (1 each).
          // The position of the last FORMULA is kept with it, because other cells may name that
          // host cell and not the corner of the range.
          sharedFormulas_.push_back(SharedFormula{d[0] | (d[1] << 8), d[2] | (d[3] << 8), d[4], d[5], d,
                                                  lastFormulaRow_, lastFormulaCol_, id == kArray});
        }
        break;
      case kString:
        if (lastFormula_ != nullptr) {
          // BIFF5 writes a 16-bit count and code-page bytes, BIFF8 a Unicode string with its own
          // header. lastFormula_ is cleared afterwards so that a second STRING cannot overwrite
          // the text.
          const KrString text = biff8_ ? readString16() : readString(readU16(), false);
          lastFormula_->setString(text);
          lastFormula_ = nullptr;
        }
        break;
      case kColInfo:
        readColInfo(sheet);
        break;
      case kCalcMode:
        // The calculation settings stand in each sheet's stream; the mode
        // is the workbook's.
        if (book_ != nullptr) book_->automaticCalculation = readU16() != 0 ? 1 : 0;
        break;
      case kDefColWidth: {
        const uint16_t chars = readU16();
        // The width is applied only while the columns still form a single run, so widths that
        // COLINFO has already set stay.
        xlsRowColInfoList* cols = sheet->getColumnInfoList();
        // Characters of digits; the cell padding comes on top. A standard
        // width read before it holds.
        if (cols != nullptr && chars > 0 && chars <= 255 && cols->runCount() == 1 &&
            !standardWidthRead_)
          cols->init(cols->maxIndex, columnUnits().digitsToTwips(chars), cols->headerExtent, cols->defaultByte);
        break;
      }
      case kStdWidth: {
        // The default column width in 1/256 of a character, the padding
        // included, as COLINFO gives widths: the columns without a width of
        // their own take it, wherever in the sheet's records it stands.
        const uint16_t units = readU16();
        xlsRowColInfoList* cols = sheet->getColumnInfoList();
        if (!lastReadComplete() || cols == nullptr || units == 0) break;
        cols->setDefaultSize(columnUnits().unitsToTwips(units));
        standardWidthRead_ = true;
        break;
      }
      case kDefaultRowHeight: {
        int32_t height = 255;
        bool synced = true, zero = false;
        // The short form packs height and flag into one word: 0x80FF gives a height of 255 with
        // the top bit saying that it is not automatic. The longer form has a word of flags and
        // then the height.
        if (recordLength() < 4) {
          const uint16_t v = readU16();
          height = v & 0x7FFF;
          synced = (v & 0x8000) == 0;
        } else {
          const uint16_t flags = readU16();
          height = readU16();
          synced = (flags & 1) == 0;
          zero = (flags & 2) != 0;
        }
        // Kept even when the row list below refuses it, since readRow compares each row with the
        // default as the file states it.
        defaultRowHeight_ = height;
        defaultSynced_ = synced;
        xlsRowColInfoList* rows = sheet->getRowInfoList();
        if (rows != nullptr && height > 0 && height <= 8192 && rows->runCount() == 1)
          rows->init(rows->maxIndex, height, rows->headerExtent, rows->defaultByte);
        // The flag hides rows without a record of their own; a ROW record that comes later states
        // its own row's visibility.
        if (rows != nullptr && zero) rows->hide(0, rows->maxIndex, true);
        break;
      }
      case kMergeCells:
        readMergeCells(sheet);
        break;
      case kWindow2:
        readWindow2(sheet);
        break;
      case kCondFmt:
        if (biff8_) {
          const std::vector<uint8_t>& d = recordData();
          // The CF records that follow belong to this block. When it cannot be read, condFmtBlock_
          // is null and its rules are passed over instead of joining the block before.
          condFmtBlock_ = sheet->getCondFormatBlocks()->readBlock(d.data(), d.size(), maxRow_, maxColumn_);
          if (condFmtBlock_ == nullptr) warnings_ |= kWarningDropped;
        }
        break;
      case kCf:
        if (biff8_ && condFmtBlock_ != nullptr) {
          const std::vector<uint8_t>& d = recordData();
          if (!xlsCondFormatBlocks::readRule(d.data(), d.size(), condFmtBlock_)) warnings_ |= kWarningDropped;
        }
        break;
      case kCondFmt12:
        if (biff8_) {
          const std::vector<uint8_t>& d = recordData();
          condFmtBlock_ = sheet->getCondFormatBlocks()->readBlock12(d.data(), d.size(), maxRow_, maxColumn_);
          if (condFmtBlock_ == nullptr) warnings_ |= kWarningDropped;
        }
        break;
      case kCf12:
        if (biff8_ && condFmtBlock_ != nullptr && condFmtBlock_->newer) {
          const std::vector<uint8_t>& d = recordData();
          if (!xlsCondFormatBlocks::readRule12(d.data(), d.size(), condFmtBlock_)) warnings_ |= kWarningDropped;
        }
        break;
      case kCfEx:
        // The peek keeps an extension from creating an empty set of blocks on a sheet that has
        // none.
        if (biff8_ && sheet->peekCondFormatBlocks() != nullptr) {
          const std::vector<uint8_t>& d = recordData();
          if (!sheet->getCondFormatBlocks()->readRuleExtension(d.data(), d.size())) warnings_ |= kWarningDropped;
        }
        break;
      case kAutoFilterInfo:
        if (sheet->getAutoFilter() == nullptr) {
          const std::vector<uint8_t>& d = recordData();
          xlsAutoFilter* filter = xlsAutoFilter::createAutoFilter(sheet);
          if (filter != nullptr && d.size() >= 2) filter->buttonCount = d[0] | (d[1] << 8);
        }
        break;
      case kAutoFilter:
        // A filter column that does not read is dropped; the sheet reads on.
        if (sheet->getAutoFilter() != nullptr) {
          const std::vector<uint8_t>& d = recordData();
          if (!sheet->getAutoFilter()->readColumn(d.data(), d.size())) warnings_ |= kWarningDropped;
        }
        break;
      case kPane:
        readPane(sheet);
        break;
      case kSelection:
        readSelection(sheet);
        break;
      case kHorizontalBreaks:
      case kVerticalBreaks:
        readPageBreaks(sheet, id == kHorizontalBreaks);
        break;
      case kScl: {
        const int16_t num = static_cast<int16_t>(readU16());
        const int16_t den = static_cast<int16_t>(readU16());
        // A zero denominator or a zoom outside 10-400 % shows at 100 %.
        int32_t zoom = den != 0 ? 100 * num / den : 100;
        if (zoom < 10 || zoom > 400) zoom = 100;
        sheet->getWindow()->setZoom(zoom * 100);
        break;
      }
      case kLeftMargin:
      case kRightMargin:
      case kTopMargin:
      case kBottomMargin: {
        const double inches = readDouble();
        // The test is negated so that a NaN is refused as well. The inches become twips: 0.75
        // gives 1,080.
        if (!lastReadComplete() || !(inches >= 0 && inches <= 20)) break;
        xlsPageSetup* s = sheet->getPageSetup();
        double* field = id == kLeftMargin ? &s->m_dLeft
                        : id == kRightMargin ? &s->m_dRight
                        : id == kTopMargin   ? &s->m_dTop
                                             : &s->m_dBottom;
        *field = inches * 1440;
        break;
      }
      case kSetup: {
        xlsPageSetup* s = sheet->getPageSetup();
        const uint16_t paper = readU16();
        const uint16_t scale = readU16();
        const int16_t start = static_cast<int16_t>(readU16());
        const uint16_t fitW = readU16();
        const uint16_t fitH = readU16();
        const uint16_t options = readU16();
        // The first six words are taken together, since the options decide what the others mean.
        if (!lastReadComplete()) break;
        s->m_nFirstPage = start;
        s->m_nFitWidth = fitW;
        s->m_nFitHeight = fitH;
        s->m_bNoPrinterSettings = (options & 4) != 0 ? 1 : 0;
        if ((options & 4) == 0) {
          s->m_nPaper = static_cast<int16_t>(paper > 0 && paper <= 0x7FFF ? paper : 9);
          s->m_nScale = static_cast<int16_t>(std::min<uint16_t>(scale, 0x7FFF));
          s->m_bAcrossFirst = (options & 1) != 0 ? 1 : 0;
          // The bit is set for portrait, so the flag is turned round. Paper, orientation and scale
          // are skipped altogether when bit 4 says that there are no printer settings.
          s->m_bLandscape = (options & 2) == 0 ? 1 : 0;
          s->m_bBlackWhite = (options & 8) != 0 ? 1 : 0;
          s->m_bAutoFirstPage = (options & 0x80) == 0 ? 1 : 0;
          SheetUnrotatePaper(s);
        }
        // The header and footer margins (inches) hold with or without
        // printer settings; older records end before them.
        if (remaining() < 20) break;
        // The 20 bytes asked for are two words of resolution and two doubles. The copies after
        // them may be missing, so they are tested on their own further down.
        const uint16_t resX = readU16();
        const uint16_t resY = readU16();
        const double header = readDouble();
        const double footer = readDouble();
        if (!lastReadComplete()) break;
        if (header >= 0 && header <= 20) s->m_dHeader = header * 1440;
        if (footer >= 0 && footer <= 20) s->m_dFooter = footer * 1440;
        const uint16_t copies = readU16();
        if ((options & 4) == 0) {
          // The printer's resolution and copies go with its settings.
          s->m_nResX = static_cast<int16_t>(std::min<uint16_t>(resX, 0x7FFF));
          s->m_nResY = static_cast<int16_t>(std::min<uint16_t>(resY, 0x7FFF));
          if (lastReadComplete()) s->m_nCopies = copies;
        }
        break;
      }
      case kWsBool: {
        // Bit 0x100: the sheet prints fitted to its SETUP's pages; bit
        // 0x4000: its formulas use the alternate expression evaluation.
        const uint16_t flags = readU16();
        if (lastReadComplete()) {
          sheet->getPageSetup()->m_bFitToPage = (flags & 0x100) != 0 ? 1 : 0;
          sheet->setAlternateEvaluation((flags & 0x4000) != 0);
        }
        break;
      }
      case kPrintGrid:
        sheet->getPageSetup()->m_bPrintGrid = readU16() != 0 ? 1 : 0;
        break;
      case kPrintHeaders: {
        const uint8_t on = readU16() != 0 ? 1 : 0;
        sheet->getPageSetup()->m_bPrintRowHeadings = on;
        sheet->getPageSetup()->m_bPrintColHeadings = on;
        break;
      }
      case kHCenter:
        sheet->getPageSetup()->m_bCenterH = readU16() != 0 ? 1 : 0;
        break;
      case kVCenter:
        sheet->getPageSetup()->m_bCenterV = readU16() != 0 ? 1 : 0;
        break;
      case kHeader:
      case kFooter:
        if (recordLength() > 0) {
          const KrString text = biff8_ ? readString16() : readString8();
          (id == kHeader ? sheet->getPageSetup()->m_sHeader : sheet->getPageSetup()->m_sFooter) = text;
        } else {
          // An empty record: the sheet prints no header (footer).
          (id == kHeader ? sheet->getPageSetup()->m_sHeader : sheet->getPageSetup()->m_sFooter) = KrString();
        }
        break;
      case kProtect:
        sheet->setProtected(readU16() != 0);
        break;
      case kObjProtect:
        sheet->setProtected(1, readU16() != 0);
        break;
      case kScenProtect:
        sheet->setProtected(2, readU16() != 0);
        break;
      case kPassword: {
        const uint16_t verifier = readU16();
        if (lastReadComplete()) sheet->passwordHash = verifier;
        break;
      }
      case kFilterMode:
        if (xlsAutoFilter* filter = sheet->getAutoFilter() != nullptr ? sheet->getAutoFilter()
                                                                      : xlsAutoFilter::createAutoFilter(sheet))
          filter->filterMode = true;
        break;
      default:
        // Objects, comments, hyperlinks, drawings, conditional formats and
        // the rest are read past, so the stream stays in step.
        break;
    }
  }
}

// Leaves a message in the first cell and widens its column, so that a sheet of a type that is not
// read does not look like an empty one.
void XlsImport::showUnsupported(xlsSheet* sheet, uint16_t type) {
  if (type == 0x20) return;  // a chart sheet: its chart is drawn by the chart reader
  const char* text = type == 0x06 ? "Visual Basic modules are not supported."
                     : type == 0x40 ? "Macro sheets are not supported."
                                    : "This sheet type is not supported.";
  xlsCellRecord* cell = sheet->getOrCreateCell(0, 0);
  if (cell != nullptr) cell->setString(KrString::fromCodePage(65001, text));
  sheet->setColumnWidths(0, 0, 10240, 0);
}

// Each cell record passes through here, so the row and column limits, the memory checks and the
// fallback format are applied in one place. A null result means that the caller drops the value.
// Once outOfMemory_ is set, the rest of the sheet's cells are refused at once.
xlsCellRecord* XlsImport::cellFor(xlsSheet* sheet, int32_t row, int32_t col, uint16_t xf) {
  if (outOfMemory_ || book_->getMemoryManager()->isSuspended()) return nullptr;
  if (row < 0 || row > maxRow_ || col < 0 || col > maxColumn_) {
    warnings_ |= kWarningDropped;
    // The first problem met on the sheet stays as its status; a later one does not replace it.
    sheetStatus_ = sheetStatus_ == 0 ? kStatusMemory : sheetStatus_;
    return nullptr;
  }
  // DIMENSIONS only describes the sheet: writers get it wrong (a cell one
  // row past it), and a cell is never dropped for it.
  if (row >= nextCheckRow_) {
    // The sheet has taken more of the heap than it may: the rest of its
    // cells are left out.
    book_->getMemoryManager()->checkMemory(sheet, row - row % 50);
    if (reserve_ < 0 || heapAtStart_ - KrHeapFreeTotal() > reserve_) {
      outOfMemory_ = true;
      sheetStatus_ = kStatusMemory;
      KrSetErrorCode(kStatusMemory);
      return nullptr;
    }
    // The memory-check row moves on by 100 for text cells (which first make
    // the time-slice check of their row), by 50 for the others.
    const uint16_t id = recordId();
    if (id == kLabel || id == kRString || id == kLabelSst) {
      yieldAtRow(row);
      nextCheckRow_ += 100;
    } else {
      nextCheckRow_ += 50;
    }
  }
  // A budget of 0 means no limit. The count goes up with each cell record stored, so a cell
  // written twice counts twice.
  if (cellBudget_ > 0 && cellsStored_ >= cellBudget_) {
    outOfMemory_ = true;
    sheetStatus_ = kStatusMemory;
    KrSetErrorCode(kStatusMemory);
    return nullptr;
  }
  xlsCellRecord* cell = sheet->getOrCreateCell(row, col);
  if (cell == nullptr) return nullptr;
  ++cellsStored_;
  // A format index that the file did not define falls back to 15, the default cell format.
  cell->setFormatIndex(static_cast<uint16_t>(xf > 4094 || xf >= xfCount_ ? 15 : xf));
  return cell;
}

// Has to come after the cell's value is set: from then on several cells may be the same object,
// and a later change would show in all of them. Cells from LABEL and RSTRING records and formula
// cells do not come here.
void XlsImport::shareCell(int32_t row, int32_t col) {
  if (cache_ == nullptr) return;
  xlsRow* r = cache_->getSheet()->getRow(row);
  xlsCellRecord* cell = r != nullptr ? r->cellAt(col) : nullptr;
  if (cell == nullptr) return;
  xlsCellRecord* equal = nullptr;
  if (cache_->share(cell, &equal, false) != xlsCacheManager::kFound || equal == nullptr) return;
  // The row's slot is pointed at the kept cell first; only then is this one's reference given up.
  r->setAt(col, equal);
  cell->release();
}

// Each branch reads its value in full before it asks cellFor for a cell, so a record cut short
// leaves no empty cell behind.
void XlsImport::readCellRecord(xlsSheet* sheet) {
  const uint16_t id = recordId();
  const int32_t row = readU16();
  int32_t col = readU16();
  if (!lastReadComplete()) return;
  switch (id) {
    case kMulRk:
    case kMulBlank: {
      // Pairs (or indexes) while at least 3 bytes remain: the last column
      // word closes the record.
      const int32_t step = id == kMulRk ? 6 : 2;
      // A MULRK of two cells has 14 bytes here. The loop runs at 14 and at 8 and stops at 2, the
      // closing column word. A cell that is refused still moves the column on, as its bytes have
      // been read.
      while (remaining() >= step + 2) {
        const uint16_t xf = readU16();
        const double v = id == kMulRk ? readRk() : 0;
        xlsCellRecord* cell = cellFor(sheet, row, col, xf);
        if (cell != nullptr && id == kMulRk) cell->setNumber(v);
        if (cell != nullptr) shareCell(row, col);
        ++col;
      }
      return;
    }
    default:
      break;
  }
  const uint16_t xf = readU16();
  if (!lastReadComplete()) return;
  switch (id) {
    case kNumber: {
      const double v = readDouble();
      if (!lastReadComplete()) return;
      if (xlsCellRecord* c = cellFor(sheet, row, col, xf)) c->setNumber(v), shareCell(row, col);
      break;
    }
    case kRk: {
      const double v = readRk();
      if (!lastReadComplete()) return;
      if (xlsCellRecord* c = cellFor(sheet, row, col, xf)) c->setNumber(v), shareCell(row, col);
      break;
    }
    case kBlank:
      if (cellFor(sheet, row, col, xf) != nullptr) shareCell(row, col);
      break;
    case kBoolErr:
    case 0x0005: {
      const uint8_t value = readU8();
      const uint8_t isError = readU8();
      if (!lastReadComplete()) return;
      if (xlsCellRecord* c = cellFor(sheet, row, col, xf)) {
        if (isError != 0)
          c->setError(xlsFormulaStream::fromBiffError(value));
        else
          c->setBool(value != 0);
      }
      break;
    }
    case kLabel:
    case kRString: {
      std::vector<uint32_t> runs;
      const KrString text = biff8_ ? readString16(&runs) : readString(readU16(), false);
      if (!biff8_ && id == kRString) {
        // BIFF5 runs: a count byte, then (character position, font) bytes.
        // Positions count bytes of the stored text: a character above
        // U+00FF took two of them.
        const uint8_t n = readU8();
        const uint16_t* u = reinterpret_cast<const uint16_t*>(text.unicode());
        for (uint32_t i = 0; i < n && remaining() >= 2; ++i) {
          const uint8_t at = readU8();
          const uint8_t font = readU8();
          // Turns a byte position into a character position. When the first character took two
          // bytes, byte 2 is character 1 and byte 3 is character 2.
          uint32_t chars = 0, bytes = 0;
          while (chars < static_cast<uint32_t>(text.length()) && bytes < at) bytes += u[chars++] > 0xFF ? 2 : 1;
          // A run is kept as three numbers: font, first character and a 0.
          runs.push_back(font);
          runs.push_back(chars);
          runs.push_back(0);
        }
      }
      if (xlsCellRecord* c = cellFor(sheet, row, col, xf)) {
        c->setString(text);
        if (!runs.empty()) c->setRuns(runs);
      }
      break;
    }
    case kLabelSst: {
      yieldAtRow(row);
      const uint32_t index = readU32();
      if (!lastReadComplete()) return;
      xlsCellRecord* c = cellFor(sheet, row, col, xf);
      // The text is looked up only for a cell that was really made, which spares the reading of a
      // block for cells left out.
      if (c == nullptr) return;
      std::vector<uint32_t> runs;
      c->setString(getSstString(index, &runs));
      if (!runs.empty()) c->setRuns(runs);
      shareCell(row, col);
      break;
    }
    default:
      break;
  }
}

// Stores the cached value and, where the tokens can be decoded, the formula. A plain cell is made
// first; it is exchanged for a formula cell on success and otherwise stays with the value alone,
// so a formula that cannot be read still shows its last result.
void XlsImport::readFormula(xlsSheet* sheet) {
  // Cleared before anything can fail, so that a STRING after a bad FORMULA does not change an
  // earlier cell.
  lastFormula_ = nullptr;
  const int32_t row = readU16();
  const int32_t col = readU16();
  // The SHRFMLA or ARRAY record that may follow is filed under this cell as its host.
  lastFormulaRow_ = row;
  lastFormulaCol_ = col;
  const uint16_t xf = readU16();
  uint8_t value[8] = {0};
  readRaw(value, 8);
  const uint16_t options = readU16();
  readU32();
  const uint16_t cce = readU16();
  if (!lastReadComplete()) return;
  // A BIFF5 formula saved to be calculated when the file opens (fCalcOnLoad)
  // asks the workbook to compute its values once the sheet is read.
  if (!biff8_ && (options & 0x0002) != 0) book_->requestRecalc();
  xlsCellRecord* plain = cellFor(sheet, row, col, xf);
  if (plain == nullptr) return;
  // The cached value: a number, or a marker of text (in a STRING record
  // next), a boolean, an error or an empty text.
  const bool special = value[6] == 0xFF && value[7] == 0xFF;
  auto setValue = [&](xlsCellRecord* c) {
    if (!special) {
      uint64_t bits = 0;
      for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | value[i];
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      c->setNumber(d);
    } else if (value[0] == 1) {
      c->setBool(value[2] != 0);
    } else if (value[0] == 2) {
      c->setError(xlsFormulaStream::fromBiffError(value[2]));
    } else {
      c->setString(KrString());
    }
  };
  const std::vector<uint8_t>& d = recordData();
  const int32_t start = offset();
  // The token count is limited to the bytes the record has after its fixed part.
  const int32_t length = std::min<int32_t>(cce, static_cast<int32_t>(d.size()) - start);
  const xlsFormula* formula = nullptr;
  int32_t arrayRange[4] = {-1, -1, -1, -1};
  // An array formula's tokens (ARRAY data: cce at 12, tokens from 14) are
  // positions read at its first cell; the cell takes its place of the block.
  auto decodeArray = [&](const std::vector<uint8_t>& s, int32_t anchorRow, int32_t anchorCol) {
    // Reads up to byte 13 without a test; both callers have made sure of 14 bytes. The range is
    // turned from rows-then-columns into the corner order that setArrayRange takes.
    const int32_t sc = s[12] | (s[13] << 8);
    arrayRange[0] = s[0] | (s[1] << 8), arrayRange[2] = s[2] | (s[3] << 8);
    arrayRange[1] = s[4], arrayRange[3] = s[5];
    return codec_->decode(s, 14, std::min<int32_t>(sc, static_cast<int32_t>(s.size()) - 14), anchorRow,
                          anchorCol, xlsBiffFormulaReader::kDecodeAbsolute);
  };
  xlsFormulaManager* manager = static_cast<xlsFormulaManager*>(book_->getFormulaContext());
  // A cell of a data table (its stream starts with ptgTbl) keeps the value
  // the file saved: the engine does not compute data tables.
  if (manager != nullptr && length > 0 && d[static_cast<size_t>(start)] != 0x02) {
    formula = codec_->decode(d, start, length, row, col, xlsBiffFormulaReader::kDecodeAbsolute);
    // decode gives null with isShared() set when the tokens only point to a master cell. If that
    // is this very cell, its tokens have not been read yet.
    if (formula == nullptr && codec_->isShared() && codec_->getSharedRow() == row &&
        codec_->getSharedCol() == col) {
      // The master cell of a shared or array formula: its tokens come in the next record.
      const int64_t back = stream_->tell();
      // A reader of its own looks ahead, and the stream goes back afterwards. The main loop then
      // meets the same record again and keeps it for the other cells of the block.
      XlsRecordReader next(stream_, biff8_);
      if (next.nextRecord() == 1 && next.rawId() == kShrFmla && next.recordLength() >= 10) {
        const std::vector<uint8_t>& s = next.recordData();
        const int32_t sc = s[8] | (s[9] << 8);
        formula = codec_->decode(s, 10, std::min<int32_t>(sc, static_cast<int32_t>(s.size()) - 10), row,
                                 col, 0);
      } else if (next.rawId() == kArray && next.recordLength() >= 14) {
        formula = decodeArray(next.recordData(), row, col);
      }
      stream_->seek(back);
    } else if (formula == nullptr && codec_->isShared()) {
      // A cell of a shared formula read before: its master's tokens.
      const int32_t mr = codec_->getSharedRow(), mc = codec_->getSharedCol();
      for (const SharedFormula& f : sharedFormulas_) {
        // The master may be named by its host cell or by the top left corner of its range, so both
        // are compared. The cell also has to lie inside the range, or a pointer to a wrong master
        // would bring in a foreign formula.
        const bool named = (f.anchorRow == mr && f.anchorCol == mc) || (f.row1 == mr && f.col1 == mc);
        if (!named || row < f.row1 || row > f.row2 || col < f.col1 || col > f.col2) continue;
        if (f.array) {
          // An array formula is decoded at its master's position and is the same for the whole
          // block. A shared one is decoded at the cell's own position, since its references are
          // relative to it.
          formula = decodeArray(f.bytes, mr, mc);
          break;
        }
        const int32_t sc = f.bytes[8] | (f.bytes[9] << 8);
        formula = codec_->decode(f.bytes, 10, std::min<int32_t>(sc, static_cast<int32_t>(f.bytes.size()) - 10), row,
                                 col, 0);
        break;
      }
    }
  }
  if (formula != nullptr) {
    xlsCellRecord* cell = manager->createFormulaCell(sheet, row, col);
    if (cell != nullptr) {
      auto* fcell = static_cast<xlsFormulaCell*>(cell);
      fcell->swapFormula(formula);
      if (arrayRange[0] >= 0) fcell->setArrayRange(arrayRange[0], arrayRange[1], arrayRange[2], arrayRange[3]);
      // The format was already checked by cellFor, so it is taken from the plain cell and not from
      // the record.
      fcell->setFormatIndex(plain->getFormatIndex());
      setValue(fcell);
      // The formula cell replaces the plain one in the sheet before that one is released. plain
      // then names the new cell, so that lastFormula_ below points to the cell that remains.
      sheet->setCellAt(row, col, fcell);
      plain->release();
      plain = fcell;
    }
  } else {
    setValue(plain);
  }
  // Only marker 0 announces a STRING record; an empty text has a marker of its own and is complete
  // already.
  if (special && value[0] == 0) lastFormula_ = plain;
}

void XlsImport::readRow(xlsSheet* sheet) {
  const uint16_t row = readU16();
  const uint16_t colMic = readU16();
  const uint16_t colMac = readU16();
  const uint16_t height = readU16();
  readU32();
  const uint16_t options = readU16();
  const uint16_t format = readU16();
  if (!lastReadComplete()) return;
  (void)colMic;
  // Every ROW record with cells checks the time slice.
  if (colMac > 0) yieldAtRow(100);
  // colMac is the column after the last one used, so 256 is still valid with a last column of 255.
  if (row > maxRow_ || colMac > maxColumn_ + 1) {
    warnings_ |= kWarningDropped;
    return;
  }
  const bool synced = (options & 0x40) == 0;
  const int32_t size = height & 0x7FFF;
  // A row keeps the default only when it is automatic or manual in the same way as the default
  // and, if manual, has the same height. With an automatic default of 255, a manual row of 255
  // still counts as set by hand.
  const bool useDefault = synced == defaultSynced_ && (synced || size == defaultRowHeight_);
  // Bit 0x80 says that the row has a format of its own; without it the format field means nothing
  // and the default, 15, is taken.
  const int32_t xf = (options & 0x80) != 0 ? (format & 0x0FFF) : 15;
  sheet->setRowRecords(row, row, useDefault ? 1 : 0, 0, size, xf >= xfCount_ ? 15 : xf,
                       static_cast<uint8_t>(options & 7), (options & 0x10) != 0 ? 1 : 0,
                       (options & 0x20) != 0 ? 1 : 0);
}

void XlsImport::readColInfo(xlsSheet* sheet) {
  const uint16_t first = readU16();
  uint16_t last = readU16();
  const uint16_t width = readU16();
  const uint16_t xf = readU16();
  const uint16_t options = readU16();
  if (!lastReadComplete()) return;
  // Some files give 256 as the last column, one past the end; it is read as up to the last column
  // instead of being refused.
  if (last >= 256) last = static_cast<uint16_t>(maxColumn_);
  if (first > maxColumn_ || last < first) return;
  // The width in 1/256 of a character, the cell padding included.
  sheet->setColumnRecords(first, std::min<int32_t>(last, maxColumn_), 0, columnUnits().unitsToTwips(width),
                          xf >= xfCount_ ? 15 : xf, static_cast<uint8_t>((options >> 8) & 7),
                          (options & 0x1000) != 0 ? 1 : 0, (options & 1) != 0 ? 1 : 0);
}

// The units are made on the first call and kept, because they rest on measured character widths.
// readGlobalRecords calls this at the end of the globals, when the fonts are known, so the sheets
// share one measure.
const XlsColumnUnits& XlsImport::columnUnits() {
  if (columnUnits_ == nullptr) columnUnits_ = std::make_unique<XlsColumnUnits>(book_, !fontMap_.empty());
  return *columnUnits_;
}

void XlsImport::readMergeCells(xlsSheet* sheet) {
  const uint16_t n = readU16();
  // The count must fit the record: 8 bytes an area.
  const int32_t fit = remaining() / 8;
  if (n > fit) warnings_ |= kWarningDropped;
  for (int32_t i = 0; i < std::min<int32_t>(n, fit); ++i) {
    const int32_t r1 = readU16(), r2 = readU16(), c1 = readU16(), c2 = readU16();
    // An area with reversed edges or beyond the sheet is passed over, and so is a single cell,
    // which merges nothing.
    if (r2 < r1 || c2 < c1 || r2 > maxRow_ || c2 > maxColumn_) continue;
    if (r1 == r2 && c1 == c2) continue;
    sheet->addMergedRanges(xlsRange(r1, c1, r2, c2));
  }
}

void XlsImport::readWindow2(xlsSheet* sheet) {
  const uint16_t options = readU16();
  const uint16_t top = readU16();
  const uint16_t left = readU16();
  if (!lastReadComplete()) return;
  xlsSheetWindow* w = sheet->getWindow();
  w->setFirstRow(std::min<int32_t>(top, maxRow_));
  w->setFirstCol(std::min<int32_t>(left, maxColumn_));
  w->setShowFormulas((options & 0x01) != 0);
  w->setShowGrid((options & 0x02) != 0);
  // One bit of the file governs both the row and the column headings, which the window keeps
  // apart.
  w->setShowColHeadings((options & 0x04) != 0);
  w->setShowRowHeadings((options & 0x04) != 0);
  w->setShowZeros((options & 0x10) != 0);
  w->setRightToLeft((options & 0x40) != 0);
  w->setAutoGridColor((options & 0x20) != 0);
  w->setShowOutline((options & 0x80) != 0);
  // Kept for the PANE record, whose numbers are counts of columns and rows only when the panes are
  // frozen.
  frozen_ = (options & 0x08) != 0;
}

void XlsImport::readPane(xlsSheet* sheet) {
  const uint16_t x = readU16();
  const uint16_t y = readU16();
  const uint16_t top = readU16();
  const uint16_t left = readU16();
  if (!lastReadComplete() || !frozen_) return;
  xlsSheetWindow* w = sheet->getWindow();
  w->setFrozenCols(std::min<int32_t>(x, maxColumn_));
  if (x > 0) {
    // The order matters: the first column that WINDOW2 gave becomes the start of the frozen part
    // before it is overwritten. With a first column of 2, three frozen columns and 10 from PANE,
    // the frozen part starts at 2 and the scrolled part at 10. The rows below work in the same
    // way.
    w->setFrozenFirstCol(w->getFirstCol());
    w->setFirstCol(std::min<int32_t>(left, maxColumn_));
  }
  w->setFrozenRows(std::min<int32_t>(y, maxRow_));
  if (y > 0) {
    w->setFrozenFirstRow(w->getFirstRow());
    w->setFirstRow(std::min<int32_t>(top, maxRow_));
  }
}

// SELECTION: pane (1), active row (2), active column (2), index of the
// active area (2), area count (2), then the areas: first and last row (2
// each), first and last column (1 each). Only the window's active pane
// counts: 3 without frozen rows and columns, 2 with frozen rows only, 1
// with frozen columns only, 0 with both.
KrString& MakeStringFromC(KrString& out, const char* text) {
  // A null text counts as length 0, so strlen is not called on it.
  return ConvertKscToUnicodeString(out, text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0);
}

// Only a path that starts with character 1 is encoded; any other comes back unchanged. The
// characters 1, 1, C, dir, 3, b.xls become C:\dir/b.xls: the inner 1 announces a drive letter and
// the 3 is a folder separator.
KrString XlsDecodeSupBookPath(const KrString& path) {
  if (path.length() == 0 || path.at(0).unicode() != 1) return path;
  std::u16string out;
  const int32_t n = path.length();
  for (int32_t i = 1; i < n; ++i) {
    const uint16_t c = path.at(i).unicode();
    if (c == 1) {
      // A volume mark at the very end has no character after it to read, so decoding stops there.
      if (i + 1 >= n) break;
      const uint16_t next = path.at(++i).unicode();
      if (next == 0x40) {
        out += u"//";
      } else {
        out.push_back(static_cast<char16_t>(next));
        out += u":\\";
      }
    } else if (c == 2 || c == 3) {
      out.push_back(u'/');
    } else if (c == 4) {
      out += u"../";
    } else if (c >= 5 && c <= 8) {
      continue;
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return KrString(reinterpret_cast<const KrChar*>(out.data()), static_cast<uint32_t>(out.size()));
}

// Makes a string whose characters are the single bytes of the converted text, the last of the
// counted bytes left out. The buffer from the conversion is freed here; when there is none, the
// result is empty.
KrString& MakeKscByteString(KrString& out, const KrString& text) {
  int32_t length = 0;
  char* bytes = KrStringToKsc(text, &length);
  out = KrString();
  if (bytes == nullptr) return out;
  // Each byte one character, whatever its value.
  for (int32_t i = 0; i + 1 < length; ++i) out += KrChar(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i])));
  KrFree(bytes);
  return out;
}

// Gives the number a SELECTION record has to carry to be taken for the sheet. Without a window the
// answer is that of a sheet with nothing frozen.
int16_t xlsActivePaneForFreeze(const xlsSheetWindow* window) {
  if (window == nullptr) return 3;
  const bool rows = window->getFrozenRows() > 0, cols = window->getFrozenCols() > 0;
  return static_cast<int16_t>(rows && cols ? 0 : cols ? 1 : rows ? 2 : 3);
}

// Depends on the frozen rows and columns that PANE has set, so a SELECTION is judged by what was
// read before it. Selections of other panes are ignored.
void XlsImport::readSelection(xlsSheet* sheet) {
  const uint8_t pane = readU8();
  const uint16_t row = readU16();
  const uint16_t col = readU16();
  const uint16_t active = readU16();
  const uint16_t n = readU16();
  if (!lastReadComplete()) return;
  xlsSheetWindow* w = sheet->getWindow();
  if (pane != xlsActivePaneForFreeze(w)) return;
  xlsSelection* sel = w->getSelection();
  // A single range is taken as the one to be replaced; with more, the areas of this record are
  // added to them.
  if (sel->getRangeCount() == 1) sel->clear();
  // The count must fit the record: 6 bytes an area.
  const int32_t fit = remaining() / 6;
  if (n > fit) warnings_ |= kWarningDropped;
  for (int32_t i = 0; i < std::min<int32_t>(n, fit) && sel->getRangeCount() < 65536; ++i) {
    const int32_t r1 = readU16(), r2 = readU16(), c1 = readU8(), c2 = readU8();
    // The edges are put in order before they are limited, so rows 9 to 4 are stored as 4 to 9.
    sel->addRange(std::min(std::min(r1, r2), maxRow_), std::min(std::min(c1, c2), maxColumn_),
                  std::min(std::max(r1, r2), maxRow_), std::min(std::max(c1, c2), maxColumn_));
  }
  // The active cell, when it lies in the active area.
  const int32_t index = std::min<int32_t>(active, sel->getRangeCount() - 1);
  const xlsRange* r = sel->getRangeAt(index);
  if (r != nullptr && row >= r->row1 && row <= r->row2 && col >= r->col1 && col <= r->col2) {
    sel->setActiveCell(row, col, index);
  }
}

// HORIZONTALPAGEBREAKS and VERTICALPAGEBREAKS: a count, then the breaks.
// BIFF8 writes (position, start, end) for each, and a break counts only
// across the whole sheet (start 0, end the last column for row breaks or
// the last row for column breaks); BIFF5 writes the positions alone.
void XlsImport::readPageBreaks(xlsSheet* sheet, bool rows) {
  const uint16_t n = readU16();
  if (!lastReadComplete()) return;
  const int32_t left = remaining();
  // The form is told by the size of the record and not by the file's version: three breaks take 18
  // bytes with their ranges and 6 without.
  const bool ranged = left == static_cast<int32_t>(n) * 6;
  const int32_t fit = left / (ranged ? 6 : 2);
  if (n > fit) warnings_ |= kWarningDropped;
  std::vector<int32_t>& breaks = rows ? sheet->getPageSetup()->m_aRowBreaks : sheet->getPageSetup()->m_aColBreaks;
  // The list is emptied first, so a second record of the same kind replaces the first instead of
  // adding to it.
  breaks.clear();
  const int32_t limit = rows ? maxRow_ : maxColumn_;
  for (int32_t i = 0; i < std::min<int32_t>(n, fit); ++i) {
    const int32_t at = readU16();
    if (ranged) {
      const int32_t start = readU16(), end = readU16();
      if (start != 0 || end != (rows ? maxColumn_ : maxRow_)) continue;
    }
    // A break stands before the row or column it names, so 0 would have nothing ahead of it, and
    // one past the last index still lies at the sheet's end.
    if (at > 0 && at <= limit + 1) breaks.push_back(at);
  }
}

// BIFF5 NOTE: row, column and the note's whole length, then as many of its
// 8-bit characters as the record holds; the rest follows in NOTE records
// whose row is 0xFFFF, each with the count of the characters it holds.
void XlsImport::readNote5(xlsSheet* sheet, Note5* pending) {
  const uint16_t row = readU16();
  const uint16_t col = readU16();
  const uint16_t count = readU16();
  if (!lastReadComplete()) return;
  xlsCommentList* comments = sheet->getComments();
  if (row == 0xFFFF) {
    // Continuation records do not name their cell, so the comment is found by the position kept in
    // pending. Without an open note the text has no owner and is dropped.
    xlsComment* c = pending->active ? comments->find(pending->row, pending->col) : nullptr;
    if (c == nullptr) return;
    // For a note of 3,000 characters with 2,048 already in, 952 are wanted. The smallest of that,
    // the record's count and the bytes left is read, so the text cannot grow past its announced
    // length.
    const int32_t want = pending->total - c->text.length();
    const int32_t n = std::min<int32_t>({count, remaining(), std::max(0, want)});
    if (n <= 0) return;
    c->text += readString(static_cast<uint32_t>(n), false);
    if (c->text.length() >= pending->total) pending->active = false;
    return;
  }
  if (row > maxRow_ || col > maxColumn_) {
    warnings_ |= kWarningDropped;
    pending->active = false;
    return;
  }
  xlsComment c(row, col);
  const int32_t n = std::min<int32_t>(count, remaining());
  if (n > 0) c.text = readString(static_cast<uint32_t>(n), false);
  if (!comments->set(c)) {
    warnings_ |= kWarningDropped;
    pending->active = false;
    return;
  }
  // The note stays open only when this record held fewer characters than it announced; a complete
  // one closes it, and later continuation records are then ignored.
  pending->active = count > n;
  pending->row = row;
  pending->col = col;
  pending->total = count;
}
