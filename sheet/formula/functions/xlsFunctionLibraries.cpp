/*
 * Builds the objects that take over evaluation for four groups of worksheet functions, then routes
 * their calls to the calculator. Loading a group walks a constant table, and each row constructs
 * an object that copies the current table entry, sets its own masks and enters itself in that
 * slot. From then on evaluateFixed and evaluateVariable turn a stack position into an argument
 * pointer and a count, and pass both to the class's compute. The function table is the state
 * shared by both halves: an entry must be registered there before its group is loaded, or the row
 * yields no object.
 */
#include "sheet/formula/functions/xlsFunctionLibraries.h"

#include <cstddef>

#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsCalculator.h"

namespace {

// One row of a library. The index selects the table slot to take over and later the calculator
// routine; localId is only stored, and the two masks replace whatever the copied entry holds.
struct Member {
  int16_t index;
  int16_t localId;
  uint16_t mask, extraMask;
};

// In registration order. Fixed- and variable-count functions of a library
// number their members separately.
const Member kDatabase[] = {
    {42, 0, 0x1020, 0},  {40, 1, 0x1020, 0},  {199, 2, 0x1020, 0},  {235, 3, 0x1020, 0},
    {44, 4, 0x1020, 0},  {43, 5, 0x1020, 0},  {189, 6, 0x1020, 0},  {45, 7, 0x1020, 0},
    {195, 8, 0x1020, 0}, {41, 9, 0x1020, 0},  {47, 10, 0x1020, 0},  {196, 11, 0x1020, 0},
};

// localId does not identify a row by itself: 49 and 311 both carry 0, and 329 carries 21 although
// it stands between 11 and 12. Rows with mask 0x1030, which is 0x1020 plus bit 0x10, also carry 16
// as extraMask; the others carry 0.
const Member kArrayStatistics[] = {
    {49, 0, 0x1020, 0},   {311, 0, 0x1020, 0},  {315, 1, 0x1020, 0},   {309, 2, 0x1020, 0},
    {314, 3, 0x1020, 0},  {307, 4, 0x1020, 0},  {308, 5, 0x1020, 0},   {312, 6, 0x1020, 0},
    {313, 7, 0x1020, 0},  {325, 8, 0x1020, 0},  {326, 9, 0x1020, 0},   {331, 10, 0x1020, 0},
    {328, 11, 0x1020, 0}, {329, 21, 0x1020, 0}, {327, 12, 0x1020, 0},  {252, 13, 0x1020, 0},
    {50, 1, 0x1020, 0},   {51, 2, 0x1020, 0},   {52, 3, 0x1020, 0},    {216, 4, 0x1020, 0},
    {317, 5, 0x1020, 0},  {330, 6, 0x1020, 0},  {319, 7, 0x1020, 0},   {320, 8, 0x1020, 0},
    {322, 9, 0x1020, 0},  {323, 10, 0x1020, 0}, {227, 11, 0x1020, 0},  {362, 12, 0x1030, 16},
    {363, 13, 0x1030, 16}, {269, 14, 0x1020, 0}, {318, 15, 0x1020, 0}, {361, 16, 0x1030, 16},
    {364, 17, 0x1030, 16}, {366, 18, 0x1030, 16}, {365, 19, 0x1030, 16}, {367, 20, 0x1030, 16},
    {83, 14, 0x1020, 0},  {163, 15, 0x1020, 0}, {164, 16, 0x1020, 0},  {165, 17, 0x1020, 0},
    {303, 20, 0x1020, 0}, {304, 19, 0x1020, 0}, {305, 18, 0x1020, 0},
};

const Member kDistributions[] = {
    {273, 0, 0x1020, 0},  {278, 1, 0x1020, 0},  {274, 2, 0x1020, 0},  {275, 3, 0x1020, 0},
    {280, 4, 0x1020, 0},  {281, 5, 0x1020, 0},  {282, 6, 0x1020, 0},  {286, 7, 0x1020, 0},
    {287, 8, 0x1020, 0},  {289, 9, 0x1020, 0},  {290, 10, 0x1020, 0}, {291, 11, 0x1020, 0},
    {293, 12, 0x1020, 0}, {294, 13, 0x1020, 0}, {295, 14, 0x1020, 0}, {296, 15, 0x1020, 0},
    {297, 16, 0x1020, 0}, {300, 17, 0x1020, 0}, {301, 18, 0x1020, 0}, {332, 19, 0x1020, 0},
    {302, 20, 0x1020, 0}, {283, 21, 0x1020, 0}, {284, 22, 0x1020, 0}, {306, 23, 0x1020, 0},
    {310, 24, 0x1020, 0}, {316, 25, 0x1020, 0}, {271, 26, 0x1020, 0}, {276, 27, 0x1020, 0},
    {299, 28, 0x1020, 0}, {277, 29, 0x1020, 0}, {292, 30, 0x1020, 0}, {270, 0, 0x1020, 0},
    {272, 1, 0x1020, 0},  {324, 2, 0x1020, 0},
};

// Here too local numbers repeat, as 125 and 244 both have 5, so code that must tell the functions
// apart has to use the index.
const Member kInformation[] = {
    {337, 0, 0x1020, 0}, {342, 1, 0x1020, 0}, {343, 2, 0x1020, 0},  {75, 3, 0x1020, 0},
    {358, 6, 0x1030, 16}, {125, 5, 0x1020, 0}, {347, 4, 0x1020, 0}, {244, 5, 0x1020, 0},
    {344, 0, 0x1020, 0}, {354, 1, 0x1020, 0}, {359, 2, 0x1030, 16}, {228, 3, 0x1020, 0},
    {267, 4, 0x1020, 0}, {351, 7, 0x1020, 0},
};

// Function needs a constructor taking index, localId, mask and extraMask; the row count N is
// deduced from the table, so adding a row needs no other change.
template <typename Function, size_t N>
void Build(const Member (&members)[N]) {
  // The objects live as long as the table: until the process ends.
  for (const Member& m : members) {
    auto* f = new Function(m.index, m.localId, m.mask, m.extraMask);
    // The constructor cannot report failure, so the slot is read back. If it holds f, the table
    // refers to the object and it must not be deleted; otherwise nothing was entered and f is
    // still owned here.
    if (xlsFunctionTable::instance().getSlot(m.index) != f) delete f;  // no entry to replace
  }
}

}  // namespace

// Both numbers are set in the initializer list, so they are in place before publish makes the
// object reachable through the table.
xlsLibraryFunction::xlsLibraryFunction(int32_t group, int32_t index, int32_t localId,
                                       uint32_t mask, uint32_t extraMask)
    : m_localId(localId), m_group(group) {
  // With an empty slot there is no name or argument description to copy, so the object stays
  // unpublished and Build deletes it.
  if (!copyEntry(index)) return;
  // The masks come after the copy, so the row's values are the ones that stand, and before
  // publish, so a reader who finds the entry sees them.
  setFormatMask(mask);
  setFormatExtraMask(extraMask);
  publish();
}

// Build and the row tables are local to this source, so this function is the way for other code to
// load the array statistics alone.
void registerArrayStatGroup() { Build<xlsArrayStatFunction>(kArrayStatistics); }

void xlsLoadFunctionLibrary(int32_t group) {
  switch (group) {
    case xlsLibraryFunction::kDatabase:
      Build<xlsDatabaseFunction>(kDatabase);
      break;
    case xlsLibraryFunction::kArrayStatistics:
      registerArrayStatGroup();
      break;
    case xlsLibraryFunction::kDistributions:
      Build<xlsDistributionFunction>(kDistributions);
      break;
    case xlsLibraryFunction::kInformation:
      Build<xlsInfoFunction>(kInformation);
      break;
    // An unknown group leaves the table as it was, so ensureLoaded finds the slot unchanged and
    // answers 0.
    default:
      break;
  }
}

// Each library computes with its own routines of the calculator; what a
// routine does not answer goes on to the calculator's common path.
bool xlsDatabaseFunction::compute(xlsCalculator& calc, const xlsToken& call, xlsOperand* args,
                                   size_t n, xlsOperand* result) const {
  if (!calc.evalDatabaseFunction(getIndex(), args, n, result)) calc.computeCall(call, args, n, result);
  // True even when computeCall did the work: the call counts as handled and is not left to the
  // built-in evaluators.
  return true;
}

bool xlsArrayStatFunction::compute(xlsCalculator& calc, const xlsToken& call, xlsOperand* args,
                                    size_t n, xlsOperand* result) const {
  const int32_t index = getIndex();
  // Pair indexes are tested first and end here: the outcome of evalPairFunction is not checked and
  // no other routine is tried. A collecting index skips both specialised routines and goes
  // straight to computeCall. Any other index tries the statistical routine, then the array one,
  // and reaches computeCall only when both answer false.
  if (xlsCalculator::isPairIndex(index)) {
    calc.evalPairFunction(index, args, n, result);
  } else if (xlsCalculator::isCollectingIndex(index) ||
             !(calc.evalStatisticalFunction(index, args, n, result) ||
               calc.evalArrayStatisticsFunction(index, args, n, result))) {
    calc.computeCall(call, args, n, result);
  }
  return true;
}

bool xlsDistributionFunction::compute(xlsCalculator& calc, const xlsToken& call,
                                       xlsOperand* args, size_t n, xlsOperand* result) const {
  const int32_t index = getIndex();
  // The order matters: evalDistributionFunction runs only if the statistical routine declines, so
  // an index that both accept is answered by the first.
  if (!(calc.evalStatisticalFunction(index, args, n, result) ||
        calc.evalDistributionFunction(index, args, n, result)))
    calc.computeCall(call, args, n, result);
  return true;
}

bool xlsInfoFunction::compute(xlsCalculator& calc, const xlsToken& call, xlsOperand* args,
                               size_t n, xlsOperand* result) const {
  const int32_t index = getIndex();
  if (xlsCalculator::isPairIndex(index))
    calc.evalPairFunction(index, args, n, result);
  else if (!calc.evalInformationFunction(index, args, n, result))
    calc.computeCall(call, args, n, result);
  return true;
}

// A library computes both kinds of call with the same routines.

bool xlsDatabaseFunction::evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                        size_t base, xlsOperand* result) const {
  // A fixed-count function is registered with minimum equal to maximum, so the minimum is the
  // exact count. With base 5 and a count of 3, compute sees stack[5] to stack[7] as args[0] to
  // args[2].
  return compute(calc, call, stack + base, static_cast<size_t>(getMinArgs()), result);
}

bool xlsDatabaseFunction::evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                           size_t base, int32_t argc, xlsOperand* result) const {
  // The count comes from the call itself and is not checked against the function's limits here. It
  // must not be negative, since the cast to size_t would make it a huge number.
  return compute(calc, call, stack + base, static_cast<size_t>(argc), result);
}

bool xlsArrayStatFunction::evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                         size_t base, xlsOperand* result) const {
  return compute(calc, call, stack + base, static_cast<size_t>(getMinArgs()), result);
}

bool xlsArrayStatFunction::evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                            size_t base, int32_t argc, xlsOperand* result) const {
  return compute(calc, call, stack + base, static_cast<size_t>(argc), result);
}

bool xlsDistributionFunction::evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                            size_t base, xlsOperand* result) const {
  return compute(calc, call, stack + base, static_cast<size_t>(getMinArgs()), result);
}

bool xlsDistributionFunction::evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                               size_t base, int32_t argc, xlsOperand* result) const {
  return compute(calc, call, stack + base, static_cast<size_t>(argc), result);
}

bool xlsInfoFunction::evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                    size_t base, xlsOperand* result) const {
  return compute(calc, call, stack + base, static_cast<size_t>(getMinArgs()), result);
}

bool xlsInfoFunction::evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                       size_t base, int32_t argc, xlsOperand* result) const {
  // As in the other libraries, args points into the caller's stack, so the operands are handed on
  // in place and not copied first.
  return compute(calc, call, stack + base, static_cast<size_t>(argc), result);
}

void xlsArrayStatFunction::setErrorArray(xlsOperand* operand, int32_t code) {
  operand->setEmpty();
  // The size is set before the write because items[0] is the single place of the 1 x 1 array.
  operand->setMatrixSize(1, 1);
  operand->items[0].setError(code);
}
