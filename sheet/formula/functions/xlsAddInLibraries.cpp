/*
 * Builds the function table entries of the three add-in libraries and routes calls to the routines
 * that compute them. xlsRegisterAddInLibrary picks a constant table by library kind and creates
 * one object per row, with the row's argument limits and reference flags. When a formula calls a
 * function, the evaluateVariable of its library's class passes the call's text and its stack
 * arguments to a chain of xlsCalculator routines, the shared ones first. The first routine to
 * return true ends the chain, and false from all of them means that the name was not computed.
 */
#include "sheet/formula/functions/xlsAddInLibraries.h"

#include "sheet/formula/xlsCalculator.h"

namespace {

struct AddIn {
  const char* name;
  uint8_t minArgs, maxArgs;
  // SeriesSum has 8 (binary 1000), which marks argument 4 alone, and Xirr has 3, which marks
  // arguments 1 and 2.
  uint8_t references;  // bit i: argument i + 1 is a reference; 0xFF all of them
};

// In registration order: the local number is the position.
const AddIn kFinancial[] = {
    {"Accrint", 6, 8, 0},    {"Accrintm", 3, 5, 0},   {"Amordegrc", 6, 7, 0}, {"Amorlinc", 6, 7, 0},
    {"Coupdaybs", 3, 4, 0},  {"Coupdays", 3, 4, 0},   {"Coupdaysnc", 3, 4, 0}, {"Coupncd", 3, 4, 0},
    {"Coupnum", 3, 4, 0},    {"Couppcd", 3, 4, 0},    {"Cumipmt", 6, 6, 0},   {"Cumprinc", 6, 6, 0},
    {"Disc", 4, 5, 0},       {"Duration", 5, 6, 0},   {"Effect", 2, 2, 0},    {"Intrate", 4, 5, 0},
    {"Mduration", 5, 6, 0},  {"Nominal", 2, 2, 0},    {"Oddfprice", 8, 9, 0}, {"Oddfyield", 8, 9, 0},
    {"Oddlprice", 7, 8, 0},  {"Oddlyield", 7, 8, 0},  {"Price", 6, 7, 0},     {"Pricedisc", 4, 5, 0},
    {"Pricemat", 5, 6, 0},   {"Received", 4, 5, 0},   {"Tbilleq", 3, 3, 0},   {"Tbillprice", 3, 3, 0},
    {"Tbillyield", 3, 3, 0}, {"Yield", 6, 7, 0},      {"Yielddisc", 4, 5, 0}, {"Yieldmat", 5, 6, 0},
    {"Edate", 2, 2, 0},      {"Eomonth", 2, 2, 0},    {"YearFrac", 2, 3, 0},  {"Ispmt", 4, 4, 0},
};

// The shared routines know none of these names, so calls to them go on to the engineering, Bessel
// and conversion routines.
const AddIn kEngineering[] = {
    {"BesselI", 2, 2, 0},     {"BesselJ", 2, 2, 0},      {"BesselK", 2, 2, 0},     {"BesselY", 2, 2, 0},
    {"Complex", 2, 3, 0},     {"Erf", 1, 2, 0},          {"Erfc", 1, 1, 0},        {"Imabs", 1, 1, 0},
    {"Imaginary", 1, 1, 0},   {"Imargument", 1, 1, 0},   {"Imconjugate", 1, 1, 0}, {"Imcos", 1, 1, 0},
    {"Imdiv", 2, 2, 0},       {"Imexp", 1, 1, 0},        {"Imln", 1, 1, 0},        {"Imlog10", 1, 1, 0},
    {"Imlog2", 1, 1, 0},      {"Impower", 2, 2, 0},      {"Improduct", 1, 29, 0xFF}, {"Imreal", 1, 1, 0},
    {"Imsin", 1, 1, 0},       {"Imsqrt", 1, 1, 0},       {"Imsub", 2, 2, 0},       {"Imsum", 1, 29, 0xFF},
};

// Limits here can be wider than what the evaluation accepts: Randbetween registers with 0 to 2
// arguments, but the shared routine answers error 7 unless there are exactly two.
const AddIn kAnalysis[] = {
    {"Bin2dec", 1, 1, 1},      {"Bin2hex", 1, 2, 1},     {"Bin2oct", 1, 2, 1},    {"Convert", 3, 3, 0},
    {"Dec2bin", 1, 2, 0},      {"Dec2hex", 1, 2, 0},     {"Dec2oct", 1, 2, 0},    {"Delta", 1, 2, 0},
    {"Dollarde", 2, 2, 0},     {"Dollarfr", 2, 2, 0},    {"FactDouble", 1, 1, 0}, {"FVSchedule", 2, 2, 2},
    {"GCD", 1, 29, 0xFF},      {"GEStep", 1, 2, 0},      {"Hex2bin", 1, 2, 1},    {"Hex2dec", 1, 1, 1},
    {"Hex2oct", 1, 2, 1},      {"LCM", 1, 29, 0xFF},     {"MRound", 2, 2, 0},     {"Multinomial", 1, 29, 0xFF},
    {"NetWorkDays", 2, 3, 4},  {"Oct2bin", 1, 2, 1},     {"Oct2dec", 1, 1, 1},    {"Oct2hex", 1, 2, 1},
    {"Quotient", 2, 2, 0},     {"Randbetween", 0, 2, 0}, {"SeriesSum", 4, 4, 8},  {"SqrtPI", 1, 1, 0},
    {"Weeknum", 1, 2, 0},      {"Workday", 2, 3, 4},     {"Xirr", 2, 3, 3},       {"Xnpv", 3, 3, 6},
    {"IsEven", 1, 1, 0},       {"IsOdd", 1, 1, 0},       {"SQL.Request", 4, 5, 0},
};

}  // namespace

// Every entry hands the same kCallByName to the base class, so the library and local number are
// kept here to tell entries apart.
xlsAddInFunction::xlsAddInFunction(int32_t library, int32_t localId, const char* name,
                                   int32_t minArgs, int32_t maxArgs)
    : xlsFunctionInfo(name, kCallByName, minArgs, maxArgs), library_(library), localId_(localId) {
  setFormatMask(0x1020);
}

// An unknown kind returns before any object is created. A second call with the same kind creates a
// second set of objects.
bool xlsRegisterAddInLibrary(int32_t kind) {
  const AddIn* table = nullptr;
  size_t n = 0;
  switch (kind) {
    case xlsAddInFunction::kFinancial:
      table = kFinancial, n = sizeof(kFinancial) / sizeof(kFinancial[0]);
      break;
    case xlsAddInFunction::kEngineering:
      table = kEngineering, n = sizeof(kEngineering) / sizeof(kEngineering[0]);
      break;
    case xlsAddInFunction::kAnalysis:
      table = kAnalysis, n = sizeof(kAnalysis) / sizeof(kAnalysis[0]);
      break;
    default:
      return false;
  }
  for (size_t i = 0; i < n; ++i) {
    const AddIn& a = table[i];
    // Entries live as long as the table: until the process ends.
    const int32_t id = static_cast<int32_t>(i);
    // The casts give the branches of the conditional a common pointer type, since sibling classes
    // do not convert to each other.
    xlsAddInFunction* f =
        kind == xlsAddInFunction::kFinancial
            ? static_cast<xlsAddInFunction*>(new xlsFinancialFunction(id, a.name, a.minArgs, a.maxArgs))
        : kind == xlsAddInFunction::kEngineering
            ? static_cast<xlsAddInFunction*>(
                  new xlsEngineeringFunctionLibrary(id, a.name, a.minArgs, a.maxArgs))
            : new xlsAnalysisFunction(id, a.name, a.minArgs, a.maxArgs);
    // Tested before the single bits because the mask has only eight of them, while functions such
    // as Improduct take up to 29 arguments.
    if (a.references == 0xFF) {
      f->setAllArgsReference();
    } else {
      // Bits count from 0 and arguments from 1: Xnpv's 6 (binary 110) has bits 1 and 2 set, so
      // arguments 2 and 3 become references.
      for (int32_t k = 0; k < 8; ++k)
        if ((a.references >> k) & 1) f->setArgReference(k + 1);
    }
  }
  return true;
}

// True means the name was recognised, even if the result is an error value; an error therefore
// also ends the caller's chain.
bool xlsAddInFunction::evaluateShared(xlsCalculator& calc, const std::string& name,
                                      xlsOperand* args, size_t n, xlsOperand* result) {
  return calc.evalAddInFunction(name, args, n, result);
}

bool xlsFinancialFunction::evaluateVariable(xlsCalculator& calc, const xlsToken& call,
                                            xlsOperand* stack, size_t base, int32_t argc,
                                            xlsOperand* result) const {
  const std::string& name = call.text;
  // Points into the evaluation stack itself, so a routine that changes an argument changes the
  // stack's slot.
  xlsOperand* args = stack + base;
  const size_t n = static_cast<size_t>(argc);
  return evaluateShared(calc, name, args, n, result) ||
         calc.evalBondFunction(name, args, n, result) ||
         calc.evalCalendarFunction(name, args, n, result);
}

bool xlsEngineeringFunctionLibrary::evaluateVariable(xlsCalculator& calc, const xlsToken& call,
                                                     xlsOperand* stack, size_t base, int32_t argc,
                                                     xlsOperand* result) const {
  const std::string& name = call.text;
  xlsOperand* args = stack + base;
  const size_t n = static_cast<size_t>(argc);
  // The order matters only for a name that several routines know, where the earliest wins.
  return evaluateShared(calc, name, args, n, result) ||
         calc.evalEngineeringFunction(name, args, n, result) ||
         calc.evalBesselFunction(name, args, n, result) ||
         calc.evalConvertFunction(name, args, n, result);
}

bool xlsAnalysisFunction::evaluateVariable(xlsCalculator& calc, const xlsToken& call,
                                           xlsOperand* stack, size_t base, int32_t argc,
                                           xlsOperand* result) const {
  const std::string& name = call.text;
  xlsOperand* args = stack + base;
  const size_t n = static_cast<size_t>(argc);
  // Quotient is answered by the shared routines, while NetWorkDays is not among their names and
  // goes on to the calendar routine.
  return evaluateShared(calc, name, args, n, result) ||
         calc.evalCalendarFunction(name, args, n, result);
}
