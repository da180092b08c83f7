// A reference token that names its sheets (a 3-D cell or area reference):
// the token of the chain together with the sheet span it refers to. It
// holds the rules every such token shares: the sheet prefix of its text (or
// "#REF!" when its sheets are gone), its equality, its hash, and where its
// span lies when the formula moves into another workbook.
//
// The formula keeps its tokens in one flat chain; this class is laid over
// one of them (and over the span the manager keeps for it, when it has one).
#pragma once

#include <cstdint>
#include <string>

#include "sheet/formula/xlsFormula.h"

class xlsBook;
class xlsFormulaManager;
class xlsSheetRange;

class xls3DRefToken {
 public:
  static constexpr int32_t kClassId = 59;

  explicit xls3DRefToken(xlsToken* token, xlsSheetRange* span = nullptr)
      : token_(token), writable_(token), span_(span) {}
  // A token only read (renameForOtherBook does nothing on it).
  explicit xls3DRefToken(const xlsToken* token, xlsSheetRange* span = nullptr)
      : token_(token), span_(span) {}

  // A token that names its sheets.
  static bool is3D(const xlsToken& t) { return t.code == kPtgRef3d || t.code == kPtgArea3d; }

  const xlsToken* token() const { return token_; }
  xlsSheetRange* getSheetSpan() const { return span_; }
  int32_t getClassId() const { return kClassId; }
  // The first and last sheet indexes (of the span when there is one).
  int32_t getFirstSheet() const;
  int32_t getLastSheet() const;
  // A reference into another workbook ("[book]sheet"): its book name, else "".
  bool isExternal() const;
  std::string getBookName() const;
  // Its sheets were deleted: the reference reads as #REF!.
  bool isDeleted() const;

  // The sheet prefix ("Sheet2!", "'My sheet'!", "[Book.xlsx]Mar:Apr!"),
  // quoted as a whole when a name needs it; "#REF!" for deleted sheets.
  void appendSheetPrefix(std::string* out) const;
  // The same prefix before a reference that moved off the grid (written
  // even for deleted sheets, as the saved text has it).
  void appendPrefixBeforeLostCell(std::string* out) const;
  // Same kind, same sheets as written and as numbered, same span.
  bool isEqual(const xls3DRefToken& other) const;
  int32_t hashCode() const { return (token_->code + 0 * 128) * 31; }

  // Makes the token name source's sheets by name from another workbook
  // ("[source]first:last"); sheets source no longer has (or a source
  // without a name) leave it #REF!. A reference into a third workbook
  // stays as it is.
  void renameForOtherBook(const xlsBook* source);
  // The span of the token in the manager of the workbook user: its link
  // (found or made, with user among its users) and the span of its sheets
  // there; null for a reference into its own workbook.
  xlsSheetRange* getSheetSpanFor(xlsFormulaManager* manager, xlsBook* user);

 private:
  const xlsToken* token_;          // borrowed
  xlsToken* writable_ = nullptr;   // the same token when it may change
  xlsSheetRange* span_;  // borrowed from the manager, may be null
};

// A sheet name needs quotes in formula text unless it is letters, digits,
// "_" and "." only, starts with no digit and cannot be read as a cell.
bool xlsSheetNameNeedsQuotes(const std::string& name);
