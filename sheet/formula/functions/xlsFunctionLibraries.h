// The four function libraries the function table loads on first use: the
// database functions (group 1), the array statistics (2), the probability
// distributions and tests (3) and the information and miscellaneous group
// (4). The table registers their functions as entries that only name the
// group; the first look-up by index or evaluation of one of them builds
// the group's library, whose objects replace the entries of the group in
// the table (and come first in the name list). Each object carries its
// number inside its library and the format masks the library gives it;
// each computes its calls with its own evaluate operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sheet/formula/functions/xlsFunctionInfo.h"

class xlsLibraryFunction : public xlsFunctionInfo {
 public:
  static constexpr int32_t kDatabase = 1;
  static constexpr int32_t kArrayStatistics = 2;
  static constexpr int32_t kDistributions = 3;
  static constexpr int32_t kInformation = 4;

  int32_t getLocalId() const { return m_localId; }
  int32_t getGroup() const { return m_group; }

 protected:
  // A copy of the table entry of index, entered in its place with its
  // local number and masks; nothing is entered when the slot is empty.
  xlsLibraryFunction(int32_t group, int32_t index, int32_t localId, uint32_t mask,
                     uint32_t extraMask);

 private:
  friend void xlsLoadFunctionLibrary(int32_t group);
  int32_t m_localId = 0;
  int32_t m_group = 0;
};

class xlsDatabaseFunction : public xlsLibraryFunction {
 public:
  xlsDatabaseFunction(int32_t index, int32_t localId, uint32_t mask, uint32_t extraMask)
      : xlsLibraryFunction(kDatabase, index, localId, mask, extraMask) {}
  bool evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                     xlsOperand* result) const override;
  bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                        int32_t argc, xlsOperand* result) const override;

 private:
  bool compute(xlsCalculator& calc, const xlsToken& call, xlsOperand* args, size_t n,
               xlsOperand* result) const;
};

class xlsArrayStatFunction : public xlsLibraryFunction {
 public:
  xlsArrayStatFunction(int32_t index, int32_t localId, uint32_t mask, uint32_t extraMask)
      : xlsLibraryFunction(kArrayStatistics, index, localId, mask, extraMask) {}
  // Makes operand a 1 x 1 array whose single place holds the error code:
  // how the functions that answer arrays report a failure.
  static void setErrorArray(xlsOperand* operand, int32_t code);
  bool evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                     xlsOperand* result) const override;
  bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                        int32_t argc, xlsOperand* result) const override;

 private:
  bool compute(xlsCalculator& calc, const xlsToken& call, xlsOperand* args, size_t n,
               xlsOperand* result) const;
};

class xlsDistributionFunction : public xlsLibraryFunction {
 public:
  xlsDistributionFunction(int32_t index, int32_t localId, uint32_t mask, uint32_t extraMask)
      : xlsLibraryFunction(kDistributions, index, localId, mask, extraMask) {}
  bool evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                     xlsOperand* result) const override;
  bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                        int32_t argc, xlsOperand* result) const override;

 private:
  bool compute(xlsCalculator& calc, const xlsToken& call, xlsOperand* args, size_t n,
               xlsOperand* result) const;
};

class xlsInfoFunction : public xlsLibraryFunction {
 public:
  xlsInfoFunction(int32_t index, int32_t localId, uint32_t mask, uint32_t extraMask)
      : xlsLibraryFunction(kInformation, index, localId, mask, extraMask) {}
  bool evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                     xlsOperand* result) const override;
  bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                        int32_t argc, xlsOperand* result) const override;

 private:
  bool compute(xlsCalculator& calc, const xlsToken& call, xlsOperand* args, size_t n,
               xlsOperand* result) const;
};

// The array statistics' objects entered in place of their table entries
// (the loading of group 2).
void registerArrayStatGroup();
// Builds the library of a group (1-4; another group builds nothing). The
// function table calls it once per group, holding its change lock.
void xlsLoadFunctionLibrary(int32_t group);
