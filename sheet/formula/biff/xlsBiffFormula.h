// The formula codec of one workbook and one file layout: BIFF token
// streams (BIFF5/7, BIFF8 or the engine's wide layout, see
// xlsFormulaStream) decoded into formulas and formulas encoded back, with
// the link tables that 3-D references and external names are indexes into.
//
// One decoder serves both the byte-array and the record variant: the
// record variant first copies the token stream into a buffer and pulls the
// array-constant data after it as the decoder reaches it, so the two read
// the same bytes the same way. Every read stays inside the bytes; a token
// the codec does not know, a payload running past the token stream or an
// operator without its operands makes the formula the single constant
// #FORMULA!. The link tables hold the referenced workbooks in file order
// (equal books share the first one's sheet numbering), the XTI entries of
// BIFF8, the EXTERNSHEET entries of BIFF5, external names and cached
// values of external cells; the writer adds the XTI entries it needs to
// the same table, so the workbook writer saves what the formulas use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/biff/xlsBiffFormulaReader.h"
#include "sheet/formula/biff/xlsBiffFormulaWriter.h"
#include "sheet/formula/biff/xlsFormulaStream.h"
#include "sheet/formula/xlsFormula.h"

class xlsBook;
class xlsFormulaManager;

// A referenced workbook (SUPBOOK): this one, an add-in pseudo book, or
// another workbook by name, with its sheets, external names and cached values.
struct xlsBiffSupBook {
  struct ExternName {
    int32_t flags = 0;
    std::string name;
    const xlsFormula* formula = nullptr;  // borrowed (the codec or the manager owns it)
  };
  struct CachedRow {
    int32_t sheet = 0, row = 0, firstCol = 0, lastCol = 0;
    std::vector<xlsOperand> values;
  };
  bool self = false;
  int32_t kind = 0;  // the no-book word: 0 a workbook, else add-in or other link
  std::string name;
  xlsBook* book = nullptr;  // borrowed: the open workbook, or none
  int32_t entry = -1;       // the first equal book of the table (its own index when new)
  std::vector<std::string> sheetNames;  // as the record gives them
  std::vector<int32_t> sheetMap;        // each sheet's index in the entry's book
  std::vector<ExternName> names;
  int32_t cachedSheet = -1;
  std::vector<CachedRow> cached;
  class xlsSupBook* link = nullptr;  // borrowed: the manager's link of another workbook
};

// One BIFF8 XTI: a book of the table and its first and last sheet.
struct xlsBiffXti {
  int32_t book = -1;
  int16_t first = -1, last = -1;
};

class xlsBiffFormula : public xlsFormulaStream,
                       public xlsBiffFormulaReader,
                       public xlsBiffFormulaWriter {
 public:
  // Formulas decoded are interned by the manager, or owned by the codec
  // when there is none; owner is the workbook the formulas belong to (may be null).
  xlsBiffFormula(xlsFormulaManager* manager, xlsBook* owner, int32_t mode);
  ~xlsBiffFormula() override;
  xlsBiffFormula(const xlsBiffFormula&) = delete;
  xlsBiffFormula& operator=(const xlsBiffFormula&) = delete;
  const char* getClassName() const override { return "xlsBiffFormula"; }

  // Reader.
  const xlsFormula* getNameFormula(int32_t i) override;
  void addExternName(const std::string& name, int32_t flags, const xlsFormula* formula) override;
  void addBiff5ExternSheet(int32_t id, int32_t sheet, const xlsBiff5ExternSheet& entry) override;
  void addExternSheet(int32_t index, int32_t bookIndex, int32_t firstSheet,
                      int32_t lastSheet) override;
  const xlsFormula* decode(const std::vector<uint8_t>& bytes, int32_t start, int32_t length,
                           int32_t baseRow, int32_t baseCol, int32_t flags) override;
  const xlsFormula* decodeRecord(int32_t length, int32_t baseRow, int32_t baseCol, int32_t flags,
                                 XlsRecordReader* reader) override;
  void readNameFormulas(XlsRecordReader* reader) override;
  void addSupBook(bool selfFlag, int32_t noBookFlag, const std::string& name,
                  const std::vector<std::string>& sheetNames) override;
  void setCachedSheet(int32_t count, int32_t sheet) override;
  void readCachedValues(XlsRecordReader* reader) override;

  // After a decode: whether the formula is (part of) a shared formula, and
  // the anchor cell its leading marker names. A stream holding only the
  // marker decodes to null with isShared set.
  bool isShared() const { return shared_; }
  int32_t getSharedRow() const { return anchorRow_; }
  int32_t getSharedCol() const { return anchorCol_; }

  // A sheet of this workbook left it while its globals were read (a macro
  // sheet or module the reader does not keep), before any sheet's formulas:
  // the references to the sheets after it move down by one, and those to it
  // alone find no sheet. Sheets go from the last to the first.
  void ownSheetRemoved(int32_t index);

  // Writer.
  const std::vector<uint8_t>* getBytes() const override { return bytes(); }
  int32_t getTokenSize() const override { return tokenEnd_; }
  int32_t getTotalSize() const override { return totalSize_; }
  bool hasRangeError() const override { return errorFlag != 0; }
  int32_t encode(const xlsFormula* formula, int32_t baseRow, int32_t baseCol, int32_t flags,
                 uint32_t formatMask) override;
  // The stored form of the chain token f.tokens[i] with token class cls,
  // as encode writes it (typed tokens write their references through it).
  bool emitChainToken(const xlsFormula& f, size_t i, uint8_t cls) { return emitToken(f, i, cls); }

  // The link tables (the writer's additions included).
  const std::vector<xlsBiffSupBook>& getSupBooks() const { return supBooks_; }
  const std::vector<xlsBiffXti>& getExternSheets() const { return externSheets_; }
  const std::vector<xlsBiff5ExternSheet>& getBiff5ExternSheets() const {
    return biff5ExternSheets_;
  }
  // BIFF5: the book and sheet span of an EXTERNSHEET index (negative: this
  // workbook's sheets first..last); false when there is none.
  bool sheetRangeBiff5(int32_t ixals, int32_t first, int32_t last, int32_t* book, int32_t* sheet1,
                       int32_t* sheet2);

 private:
  struct Group;
  const xlsFormula* decodeBytes(int32_t baseRow, int32_t baseCol, int32_t flags);
  bool decodeToken(uint8_t b, std::vector<xlsToken>* out, std::vector<Group>* groups,
                   std::vector<int32_t>* roots, int32_t* status);
  bool needExtra(int32_t n);
  bool readArrayConstant(xlsToken* t);
  void readStringInto(std::string* out, bool wideLength, bool extra);
  void setReference(xlsToken* t, bool isArea, bool offsetForm);
  bool definedName(xlsToken* t, int32_t i);
  bool externalName(xlsToken* t, int32_t book, int32_t i, bool biff5);
  bool decodeNameX(std::vector<xlsToken>* out, std::vector<int32_t>* roots);
  bool setSheetSpan(xlsToken* t, int32_t book, int32_t first, int32_t last);
  std::string bookTextOf(int32_t book) const;
  const xlsFormula* keep(std::unique_ptr<xlsFormula> formula);
  const xlsFormula* errorFormula(int32_t baseRow, int32_t baseCol);
  int32_t findSelfBook();
  int32_t findOrAddXti(int32_t book, int32_t first, int32_t last);
  bool emitToken(const xlsFormula& f, size_t i, uint8_t cls);
  bool emitCallName(const std::string& name);
  bool emitCallNameBiff5(const std::string& name);
  static std::vector<std::vector<size_t>> callNamePlaces(const xlsFormula& f);
  bool emitSheetPart(const xlsToken& t);
  bool bookTextOfIs(size_t book, const std::string& name) const;
  int32_t sheetIndexIn(int32_t book, const std::string& sheet);
  void writeReference(const xlsToken& t, bool isArea, int32_t errorToken, int32_t formulaRow,
                      int32_t formulaCol, int32_t patch);

  xlsFormulaManager* manager_;                    // borrowed; may be null
  // The manager's list of live codecs, which this one is on (see
  // xlsFormulaManager::codecList).
  std::weak_ptr<std::vector<xlsBiffFormula*>> codecs_;
  xlsBook* owner_;                                // borrowed; may be null
  std::vector<std::unique_ptr<xlsFormula>> own_;  // formulas decoded without a manager
  std::vector<const xlsFormula*> nameFormulas_;
  std::vector<uint8_t> scratch_;
  XlsRecordReader* recordReader_ = nullptr;  // borrowed during decodeRecord
  int32_t tokenEnd_ = 0;
  int32_t totalSize_ = 0;
  int32_t arrayPos_ = 0;
  bool shared_ = false;
  int32_t anchorRow_ = 0, anchorCol_ = 0;
  std::vector<xlsBiffSupBook> supBooks_;
  std::vector<xlsBiffXti> externSheets_;
  std::vector<xlsBiff5ExternSheet> biff5ExternSheets_;
  int32_t currentBook_ = -1;
  int32_t lastBiff5Id_ = -1;
  int32_t currentBiff5Sheet_ = -1;
  std::vector<int32_t> removedOwnSheets_;  // in the order they left
  int32_t nameSheetBook_ = -1;  // the book a BIFF5 sheet token sets for the names after it
  xlsFormula fallback_;         // the constant #N/A an unwritable formula becomes
};
