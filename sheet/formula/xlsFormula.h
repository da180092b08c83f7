// A parsed formula: its tokens in reverse Polish order, the cell it was
// parsed at (relative references keep their offset from it), and the peak
// operand-stack depth the calculator needs to run it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/formula/xlsTypedToken.h"
#include "sheet/base/xlsObj.h"

// Token codes (the value-class forms of the XLS token scheme).
enum xlsTokenCode : uint8_t {
  kPtgAdd = 3,
  kPtgSub = 4,
  kPtgMul = 5,
  kPtgDiv = 6,
  kPtgPower = 7,
  kPtgConcat = 8,
  kPtgLt = 9,
  kPtgLe = 10,
  kPtgEq = 11,
  kPtgGe = 12,
  kPtgGt = 13,
  kPtgNe = 14,
  kPtgIsect = 15,
  kPtgUnion = 16,
  kPtgRange = 17,
  kPtgUplus = 18,
  kPtgUminus = 19,
  kPtgPercent = 20,
  kPtgMissArg = 22,
  kPtgStr = 0x17,
  kPtgAttr = 0x19,
  kPtgArray = 0x20,
  kPtgErr = 0x1C,
  kPtgBool = 0x1D,
  kPtgNum = 0x1F,
  kPtgFuncVar = 0x22,
  kPtgName = 0x23,
  kPtgRef = 0x24,
  kPtgArea = 0x25,
  kPtgRef3d = 0x3A,
  kPtgArea3d = 0x3B,
};

// Kinds of an attribute token (kPtgAttr): the jumps of IF and CHOOSE.
enum xlsAttrKind : uint8_t { kAttrIf = 2, kAttrChoose = 4, kAttrGoto = 8 };

struct xlsToken {
  uint8_t code = 0;
  uint8_t parens = 0;    // parentheses written around the token's expression
  uint8_t relFlags = 0;  // bit 0 row1, bit 1 col1, bit 2 row2, bit 3 col2 relative; bit 4 whole
                         // columns, bit 5 whole rows
  int16_t function = 0;  // function index of a call
  uint16_t argCount = 0;
  double number = 0;  // number, boolean (0/1) or error code
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  int16_t sheet1 = -1, sheet2 = -1;  // sheets of a 3-D reference, in ascending order
  std::string text;       // string constant, name, or the name of a function called by name
  std::string sheetText;  // a 3-D reference's sheet part as written, without quotes
  // An array constant: row2 + 1 rows of col2 + 1 values, row by row (the
  // token owns its matrix; a copy of the token copies it).
  std::vector<xlsOperand> array;
  // An attribute token's kind and targets, as token positions in the chain:
  // IF jumps to its else value (jump) or past the call (jumps[0]); CHOOSE to
  // the first token of each choice (jumps), then past the call (jump); a goto
  // past the call (jump).
  uint8_t attr = 0;
  int32_t jump = -1;
  std::vector<int32_t> jumps;
};

// The separators of formula text: "," between arguments (and the union
// operator), "," and ";" between the columns and rows of an array constant,
// "." in numbers; or the locale's.
struct xlsFormulaSeparators {
  char argument = ',';
  char arrayColumn = ',';
  char arrayRow = ';';
  char decimal = '.';
  // From the locale table: its list and decimal separators; the array
  // columns take "." where the decimal separator is ",", else "," too.
  static xlsFormulaSeparators locale();
};

struct xlsCopyContext;
class xlsBook;
class xlsFormula;
class xlsFormulaManager;

// What a holder of a formula (a cell, a name) asks of it without knowing
// its class.
class xlsFormulaHandle {
 public:
  virtual ~xlsFormulaHandle() = default;
  // The formula for a copy into target: this one within a workbook, else a
  // copy made for the destination workbook and kept by its formulas (null
  // when the destination keeps none).
  virtual const xlsFormula* cloneFor(const xlsCopyContext* target) const = 0;
  virtual bool isVolatile() const { return false; }
  // The formula stands for its cell's part of an array or shared formula.
  virtual bool isArrayReference() const { return false; }
  // Sets the anchor: the cell (first pair) and extent (second pair) of the
  // block the formula stands for; manager, when it holds the formula, files
  // it again under its new coordinates.
  virtual void setAnchor(xlsFormulaManager* manager, int32_t firstRow, int32_t firstColumn,
                         int32_t secondRow, int32_t secondColumn) {
    (void)manager, (void)firstRow, (void)firstColumn, (void)secondRow, (void)secondColumn;
  }
  // The anchor's bounds; -1 when there is none.
  virtual int32_t getFirstRow() const { return -1; }
  virtual int32_t getFirstColumn() const { return -1; }
  virtual int32_t getLastRow() const { return -1; }
  virtual int32_t getLastColumn() const { return -1; }
  // Marks the formula as in use once; its state word tells the mark.
  virtual void markUsed() = 0;
  virtual int32_t getState() const = 0;
};

class xlsFormula : public xlsObj, public xlsFormulaHandle {
 public:
  // The flag word: the or of what the tokens carry.
  static constexpr uint16_t kFlagVolatile = 1;
  static constexpr uint16_t kFlagSubtotal = 4;
  static constexpr uint16_t kFlagReferences = 16;
  static constexpr uint16_t kFlagSheetReferences = 32;
  static constexpr uint16_t kFlagNames = 256;

  xlsFormula() = default;
  // A copy owns copies of the tokens (array constants included).
  xlsFormula(const xlsFormula& other) : xlsObj() { *this = other; }
  xlsFormula& operator=(const xlsFormula& other);
  const char* getClassName() const override { return "xlsFormula"; }

  std::vector<xlsToken> tokens;
  int32_t baseRow = 0;
  int32_t baseColumn = 0;
  int32_t peakDepth = 0;
  uint16_t flags = 0;
  int16_t tag = -1;
  // The typed tokens of the optimizing manager, one place per token: a
  // typed token at i runs instead of the token at i (a fused one instead of
  // the tokens at i and i + 1, the place i + 1 left empty). Empty when the
  // formula was not optimized. The tokens themselves, their text and their
  // stored form stay as they are.
  std::vector<std::unique_ptr<xlsTypedToken>> typed;
  // The typed cell references still name the places their tokens had
  // before an adjustment in place: the plan is brought up to date before it
  // runs (until then the calculator runs the tokens).
  bool planStale = false;
  // Gives the typed cell references their tokens' places.
  void refreshPlan();

  bool isVolatile() const override { return (flags & kFlagVolatile) != 0; }
  bool isArrayReference() const override { return !tokens.empty() && tokens[0].code == 0x01; }
  const xlsFormula* cloneFor(const xlsCopyContext* target) const override;
  // A copy of source for another workbook than sourceBook: its own tokens,
  // references to sourceBook's sheets naming that workbook, no evaluation
  // plan.
  static std::unique_ptr<xlsFormula> createCopy(const xlsFormula& source, xlsBook* sourceBook);
  bool containsSubtotal() const { return (flags & kFlagSubtotal) != 0; }
  // Equal chains: the same tokens, relative references compared as their
  // distance from each formula's base cell (a formula filled down equals
  // its source).
  bool equals(const xlsFormula& other) const;
  // Marks the formula as in use once; -1 unmarked, -2 marked.
  void markUsed() override {
    if (state_ == -1) state_ = -2;
  }
  int32_t getState() const override { return state_; }
  // Marks the formula once as markUsed does and, that first time, what its
  // tokens name: each defined name of book as the formula at sheet sees it
  // (a name written with its sheet from that sheet), with what the name's
  // own formula names, and each of manager's sheet spans into book that a
  // 3-D reference covers. Nothing is created; a null book or manager skips
  // the names or the spans.
  void markUsed(xlsBook* book, int32_t sheet, xlsFormulaManager* manager);
  // Back to unmarked for the next walk.
  void clearMark() { state_ = -1; }
  // The anchor lives in the first token: a cell reference (or the base-cell
  // token, 0x01) answers its cell for both corners, an area its corners;
  // any other first token, or none, answers -1. setAnchor writes the two
  // pairs into the first token (columns kept to 16 bits) and, when manager
  // holds this formula, moves it to the end of its formulas, filed under
  // the new coordinates. An empty chain takes no anchor.
  void setAnchor(xlsFormulaManager* manager, int32_t firstRow, int32_t firstColumn,
                 int32_t secondRow, int32_t secondColumn) override;
  int32_t getFirstRow() const override;
  int32_t getFirstColumn() const override;
  int32_t getLastRow() const override;
  int32_t getLastColumn() const override;

  // The formula as text at its base cell (no leading "=").
  std::string toText() const { return toText(baseRow, baseColumn); }
  // The formula as text at another cell: relative references moved.
  std::string toText(int32_t row, int32_t col) const {
    return toText(row, col, xlsFormulaSeparators());
  }
  std::string toText(int32_t row, int32_t col, const xlsFormulaSeparators& separators) const;

  // Formula cells note each time one takes the formula (counted up to two,
  // never back): a formula taken once is held by that cell alone, and the
  // cell's references may be adjusted in its own tokens. Copies start at 0.
  void noteTaken() const {
    if (takes_ < 2) ++takes_;
  }
  bool takenOnce() const { return takes_ == 1; }

 private:
  int32_t state_ = -1;
  mutable uint8_t takes_ = 0;
};

// Turns a formula's token chain back into infix text at a cell: each
// token's text goes onto a stack of texts (entries 0 .. topIndex), operators
// and calls join the top entries, and a token's parentheses wrap its entry.
// The entries are buffers reused from text to text: the formula manager
// lends its stack of kTextStackEntries to the frames it runs, and takes it
// back at that size (a chain that needs more has entries of its own above
// them for that run). A frame made without one grows its own.
class xlsFormulaTextFrame : public xlsObj {
 public:
  // Relative references are shown moved by the distance from the
  // formula's base cell to (row, col).
  xlsFormulaTextFrame(const xlsFormula* formula, int32_t row, int32_t col)
      : baseRow(row), baseColumn(col), first(formula) {}
  const char* getClassName() const override { return "xlsFormulaTextFrame"; }
  static constexpr size_t kTextStackEntries = 51;
  // Renders the chain above the entries up to startTop (-1: an empty
  // stack). A non-zero low byte of flags takes the locale's separators,
  // else those set (",", ",", ";" and "." unless changed). The top entry,
  // or null when the chain left nothing.
  const std::string* render(int32_t startTop, uint32_t flags);

  int32_t baseRow;
  int32_t baseColumn;
  const xlsFormula* first;
  std::vector<std::string> entries;
  int32_t topIndex = -1;
  uint32_t flags = 0;
  xlsFormulaSeparators separators;
};

// Whether a token of that code is an operand (a constant, name or reference).
bool xlsTokenIsOperand(uint8_t code);

// The class each token of the chain is stored with (0x20 reference, 0x40
// value, 0x60 array), from the operand structure: a function's argument
// takes the class of its table entry, arithmetic takes values, the
// reference operators take references, and the formula's result is a value.
std::vector<uint8_t> xlsTokenClasses(const xlsFormula& f);

// Excel's text of an error code (1-8); "#FORMULA!" for code 8.
const char* errorText(int32_t code);
// A number as formula text and in text conversion: 15 significant digits.
std::string numberText(double value);

// UTF-16 units (an unpaired surrogate becomes U+FFFD) and engine strings
// appended as UTF-8; UTF-8 read into an engine string.
void appendUtf8(std::string& out, const uint16_t* units, int32_t n);
void appendUtf8(std::string& out, const KrString& text);
KrString utf8ToKrString(const char* text, size_t length);
// UTF-8 as UTF-16 units (characters above U+FFFF as surrogate pairs).
std::vector<uint16_t> utf8ToUnits(const std::string& text);
