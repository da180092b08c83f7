/*
 * Builds the catalogue of worksheet functions from a constant table and answers lookups by index
 * and by name. Constructing an entry is what registers it: the constructors fill the fields and
 * publish() hands the object to the table's insert(), which links it into a list and, for
 * built-ins, stores it in its index slot. An entry with a nonzero library group is a placeholder;
 * the first getByIndex() loads that group and reads the slot again. Changes run under one
 * recursive lock, while lookups that need no load only follow atomic pointers, so an entry's
 * fields must be set before it is published and entries must stay alive.
 */
#include "sheet/formula/functions/xlsFunctionTable.h"

#include "sheet/formula/functions/xlsAddInLibraries.h"
#include "sheet/formula/functions/xlsFunctionLibraries.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsOperand.h"

#include <cstring>

namespace {
// The table while its constructor registers entries (on the thread that
// builds it; every other thread waits for the build to end).
thread_local xlsFunctionTable* g_building = nullptr;

// One row of the table below, copied field by field into an xlsFunctionInfo. In argClasses the
// lowest two bits belong to the first argument: SUMIF's 0x0011 gives class 1 to arguments 1 and 3
// and 0 to argument 2. A library of 0 means that the entry needs no library to be loaded.
struct Entry {
  const char* name;
  int16_t index;
  uint8_t isVariable, minArgs, maxArgs, flags;
  uint16_t argClasses;
  uint8_t returnClass, library;
  uint32_t formatMask, formatExtraMask;
};

// In registration order. Indices are the BIFF function indices; 255 is the
// call by name. Argument classes: two bits per argument (1 reference,
// 2 value, 3 array); library groups: 1 database, 2 array statistics,
// 3 distributions, 4 information and miscellaneous.
const Entry kEntries[] = {
    {"FALSE", 35, 0, 0, 0, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"NA", 10, 0, 0, 0, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"NOW", 74, 0, 0, 0, 1, 0x0000, 0x00, 0, 0x0, 0},
    {"PI", 19, 0, 0, 0, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"RAND", 63, 0, 0, 0, 1, 0x0000, 0x00, 0, 0x0, 0},
    {"TODAY", 221, 0, 0, 0, 1, 0x0000, 0x00, 0, 0x0, 0},
    {"TRUE", 34, 0, 0, 0, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ABS", 24, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ACOS", 99, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ACOSH", 233, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ASIN", 98, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ASINH", 232, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ATAN", 18, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ATANH", 234, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"CHAR", 111, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"CLEAN", 162, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"CODE", 121, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"COS", 16, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"COSH", 230, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"DATEVALUE", 140, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"DAY", 67, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"EVEN", 279, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"EXP", 21, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"FACT", 184, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"HOUR", 71, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"INT", 25, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISBLANK", 129, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISERR", 126, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISERROR", 3, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISLOGICAL", 198, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISNONTEXT", 190, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISNUMBER", 128, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISTEXT", 127, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LEN", 32, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LN", 22, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LOG10", 23, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LOWER", 112, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"MINUTE", 72, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"MONTH", 68, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"NOT", 38, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ODD", 298, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"PROPER", 114, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SECOND", 73, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SIGN", 26, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SIN", 15, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SINH", 229, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SQRT", 20, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"TAN", 17, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"TANH", 231, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"TIMEVALUE", 141, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"TRIM", 118, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"TYPE", 86, 0, 1, 1, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"UPPER", 113, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"VALUE", 33, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"WEEKDAY", 70, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"YEAR", 69, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ATAN2", 97, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"CEILING", 288, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"COUNTIF", 346, 0, 2, 2, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"EXACT", 117, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"FLOOR", 285, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"MOD", 39, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"REPT", 30, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ROUND", 27, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ROUNDDOWN", 213, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ROUNDUP", 212, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"TEXT", 48, 0, 2, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"DATE", 65, 0, 3, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"MID", 31, 0, 3, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"MIRR", 61, 0, 3, 3, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"SLN", 142, 0, 3, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"TIME", 66, 0, 3, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"REPLACE", 119, 0, 4, 4, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SYD", 143, 0, 4, 4, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"COLUMNS", 77, 0, 1, 1, 1, 0x0001, 0x00, 0, 0x0, 0},
    {"ERROR.TYPE", 261, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISNA", 2, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ISREF", 105, 0, 1, 1, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"N", 131, 0, 1, 1, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"ROWS", 76, 0, 1, 1, 1, 0x0001, 0x00, 0, 0x0, 0},
    {"T", 130, 0, 1, 1, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"SUM", 4, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"CALL", 150, 1, 2, 50, 0, 0x0000, 0x00, 0, 0x1000, 0},
    {"DB", 247, 1, 4, 5, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"DDB", 144, 1, 4, 5, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"DOLLAR", 204, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"WON", 13, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"DAYS360", 220, 1, 2, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"FIND", 124, 1, 2, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"FIXED", 14, 1, 1, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"FV", 57, 1, 3, 5, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"IPMT", 167, 1, 4, 6, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LEFT", 115, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LOG", 109, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"NPER", 58, 1, 3, 5, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"PMT", 59, 1, 3, 5, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"PPMT", 168, 1, 4, 6, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"PV", 56, 1, 3, 5, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"RATE", 60, 1, 3, 6, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"RIGHT", 116, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SEARCH", 82, 1, 2, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SUBSTITUTE", 120, 1, 3, 4, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SUMIF", 345, 1, 2, 3, 0, 0x0011, 0x00, 0, 0x0, 0},
    {"TRUNC", 197, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"VDB", 222, 1, 5, 7, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"HLOOKUP", 101, 1, 3, 4, 0, 0x0004, 0x00, 0, 0x0, 0},
    {"VLOOKUP", 102, 1, 3, 4, 0, 0x0004, 0x00, 0, 0x0, 0},
    {"ADDRESS", 219, 1, 2, 5, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"CONCATENATE", 336, 1, 2, 30, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"CHOOSE", 100, 1, 2, 30, 0, 0x5556, 0x20, 0, 0x0, 0},
    {"COLUMN", 9, 1, 0, 1, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"IF", 1, 1, 2, 3, 0, 0x0014, 0x20, 0, 0x0, 0},
    {"INDEX", 29, 1, 2, 4, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"INDIRECT", 148, 1, 1, 2, 1, 0x0000, 0x20, 0, 0x0, 0},
    {"LOOKUP", 28, 1, 2, 3, 0, 0x0014, 0x00, 0, 0x0, 0},
    {"MATCH", 64, 1, 2, 3, 0, 0x0014, 0x00, 0, 0x0, 0},
    {"OFFSET", 78, 1, 3, 5, 1, 0x0001, 0x20, 0, 0x0, 0},
    {"ROW", 8, 1, 0, 1, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"AND", 36, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"OR", 37, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"COUNT", 0, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"COUNTA", 169, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"AVERAGE", 5, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"IRR", 62, 1, 1, 2, 0, 0x0001, 0x00, 0, 0x0, 0},
    {"MAX", 7, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"MIN", 6, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"NPV", 11, 1, 1, 30, 0, 0x5556, 0x00, 0, 0x0, 0},
    {"PRODUCT", 183, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"STDEV", 12, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"STDEVP", 193, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"VAR", 46, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"VARP", 194, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"SUMSQ", 321, 1, 1, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"DAVERAGE", 42, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DCOUNT", 40, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DCOUNTA", 199, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DGET", 235, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DMAX", 44, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DMIN", 43, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DPRODUCT", 189, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DSTDEV", 45, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DSTDEVP", 195, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DSUM", 41, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DVAR", 47, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"DVARP", 196, 0, 3, 3, 0, 0x0011, 0x00, 1, 0x1020, 0},
    {"LINEST", 49, 1, 1, 4, 0, 0x5555, 0x60, 2, 0x1020, 0},
    {"TREND", 50, 1, 1, 4, 0, 0x5555, 0x60, 2, 0x1020, 0},
    {"LOGEST", 51, 1, 1, 4, 0, 0x5555, 0x60, 2, 0x1020, 0},
    {"GROWTH", 52, 1, 1, 4, 0, 0x5555, 0x60, 2, 0x1020, 0},
    {"INTERCEPT", 311, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"SLOPE", 315, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"FORECAST", 309, 0, 3, 3, 0, 0x003C, 0x00, 2, 0x1020, 0},
    {"STEYX", 314, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"CORREL", 307, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"COVAR", 308, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"PEARSON", 312, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"RSQ", 313, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"RANK", 216, 1, 2, 3, 0, 0x0004, 0x00, 2, 0x1020, 0},
    {"LARGE", 325, 0, 2, 2, 0, 0x0001, 0x00, 2, 0x1020, 0},
    {"SMALL", 326, 0, 2, 2, 0, 0x0001, 0x00, 2, 0x1020, 0},
    {"TRIMMEAN", 331, 0, 2, 2, 0, 0x0001, 0x00, 2, 0x1020, 0},
    {"PERCENTILE", 328, 0, 2, 2, 0, 0x0001, 0x00, 2, 0x1020, 0},
    {"PERCENTRANK", 329, 1, 2, 3, 0, 0x0001, 0x00, 2, 0x1020, 0},
    {"QUARTILE", 327, 0, 2, 2, 0, 0x0001, 0x00, 2, 0x1020, 0},
    {"PROB", 317, 1, 3, 4, 0, 0x000F, 0x00, 2, 0x1020, 0},
    {"FREQUENCY", 252, 0, 2, 2, 0, 0x5555, 0x60, 2, 0x1020, 0},
    {"MODE", 330, 1, 1, 30, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"GEOMEAN", 319, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1020, 0},
    {"HARMEAN", 320, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1020, 0},
    {"KURT", 322, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1020, 0},
    {"SKEW", 323, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1020, 0},
    {"MEDIAN", 227, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1020, 0},
    {"MAXA", 362, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1030, 16},
    {"MINA", 363, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1030, 16},
    {"AVEDEV", 269, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1020, 0},
    {"DEVSQ", 318, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1020, 0},
    {"AVERAGEA", 361, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1030, 16},
    {"STDEVPA", 364, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1030, 16},
    {"STDEVA", 366, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1030, 16},
    {"VARPA", 365, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1030, 16},
    {"VARA", 367, 1, 1, 30, 0, 0x5555, 0x00, 2, 0x1030, 16},
    {"TRANSPOSE", 83, 0, 1, 1, 0, 0x0003, 0x60, 2, 0x1020, 0},
    {"MDETERM", 163, 0, 1, 1, 0, 0x0003, 0x00, 2, 0x1020, 0},
    {"MINVERSE", 164, 0, 1, 1, 0, 0x0003, 0x60, 2, 0x1020, 0},
    {"MMULT", 165, 0, 2, 2, 0, 0xFFFF, 0x60, 2, 0x1020, 0},
    {"SUMXMY2", 303, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"SUMX2MY2", 304, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"SUMX2PY2", 305, 0, 2, 2, 0, 0xFFFF, 0x00, 2, 0x1020, 0},
    {"BETADIST", 270, 1, 3, 5, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"BETAINV", 272, 1, 3, 5, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"BINOMDIST", 273, 0, 4, 4, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"CRITBINOM", 278, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"CHIDIST", 274, 0, 2, 2, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"CHIINV", 275, 0, 2, 2, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"EXPONDIST", 280, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"FDIST", 281, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"FINV", 282, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"GAMMADIST", 286, 0, 4, 4, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"GAMMAINV", 287, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"HYPGEOMDIST", 289, 0, 4, 4, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"LOGNORMDIST", 290, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"LOGINV", 291, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"NEGBINOMDIST", 292, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"NORMDIST", 293, 0, 4, 4, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"NORMSDIST", 294, 0, 1, 1, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"NORMINV", 295, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"NORMSINV", 296, 0, 1, 1, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"STANDARDIZE", 297, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"POISSON", 300, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"TDIST", 301, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"TINV", 332, 0, 2, 2, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"WEIBULL", 302, 0, 4, 4, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"FISHER", 283, 0, 1, 1, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"FISHERINV", 284, 0, 1, 1, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"CHITEST", 306, 0, 2, 2, 0, 0xFFFF, 0x00, 3, 0x1020, 0},
    {"FTEST", 310, 0, 2, 2, 0, 0xFFFF, 0x00, 3, 0x1020, 0},
    {"TTEST", 316, 0, 4, 4, 0, 0x000F, 0x00, 3, 0x1020, 0},
    {"ZTEST", 324, 1, 2, 4, 0, 0x0001, 0x00, 3, 0x1020, 0},
    {"GAMMALN", 271, 0, 1, 1, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"COMBIN", 276, 0, 2, 2, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"PERMUT", 299, 0, 2, 2, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"CONFIDENCE", 277, 0, 3, 3, 0, 0x0000, 0x00, 3, 0x1020, 0},
    {"IFERROR", 368, 1, 2, 2, 0, 0x0004, 0x00, 0, 0x0, 0},
    {"COUNTIFS", 369, 1, 2, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"SUMIFS", 370, 1, 2, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"AVERAGEIF", 371, 1, 2, 3, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"AVERAGEIFS", 372, 1, 2, 30, 0, 0x5555, 0x00, 0, 0x0, 0},
    {"*", 255, 1, 0, 30, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"POWER", 337, 0, 2, 2, 0, 0x0000, 0x00, 4, 0x1020, 0},
    {"RADIANS", 342, 0, 1, 1, 0, 0x0000, 0x00, 4, 0x1020, 0},
    {"DEGREES", 343, 0, 1, 1, 0, 0x0000, 0x00, 4, 0x1020, 0},
    {"SUBTOTAL", 344, 1, 1, 30, 0, 0x5556, 0x00, 4, 0x1020, 0},
    {"ROMAN", 354, 1, 1, 2, 0, 0x0000, 0x00, 4, 0x1020, 0},
    {"GETPIVOTDATA", 358, 0, 2, 2, 0, 0x0001, 0x00, 4, 0x3030, 16},
    {"HYPERLINK", 359, 1, 1, 2, 0, 0x0000, 0x00, 4, 0x3030, 16},
    {"AREAS", 75, 0, 1, 1, 0, 0x0001, 0x00, 4, 0x1020, 0},
    {"CELL", 125, 1, 1, 2, 0, 0x0004, 0x00, 4, 0x1020, 0},
    {"COUNTBLANK", 347, 0, 1, 1, 0, 0x5555, 0x00, 4, 0x1020, 0},
    {"SUMPRODUCT", 228, 1, 1, 30, 0, 0xFFFF, 0x00, 4, 0x1000, 0},
    {"INFO", 244, 0, 1, 1, 0, 0x0000, 0x00, 4, 0x1020, 0},
    {"REGISTERID", 267, 1, 2, 3, 0, 0x0000, 0x00, 4, 0x1000, 0},
    {"DATEDIF", 351, 0, 3, 3, 0, 0x0000, 0x00, 4, 0x1020, 0},
    {"FINDB", 205, 1, 2, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"SEARCHB", 206, 1, 2, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"REPLACEB", 207, 0, 4, 4, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LEFTB", 208, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"RIGHTB", 209, 1, 1, 2, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"MIDB", 210, 0, 3, 3, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"LENB", 211, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"ASC", 214, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
    {"JUNJA", 215, 0, 1, 1, 0, 0x0000, 0x00, 0, 0x0, 0},
};

// Maps only a to z, independent of the locale, and leaves other bytes as they are, so the bytes of
// a multi-byte character are compared exactly.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The name is passed with its length and need not end in a zero byte. Comparing the lengths first
// keeps the index inside both texts and stops a prefix from matching: "SUM" does not match
// "SUMIF".
bool sameCaseless(const std::string& stored, const char* name, size_t length) {
  if (stored.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (upperAscii(stored[i]) != upperAscii(name[i])) return false;
  }
  return true;
}
}  // namespace

// The language runs the initialiser of a local static once, and threads that arrive meanwhile wait
// for it. The building thread itself must not call this again before the constructor returns,
// which is why code that runs during the build goes through g_building.
xlsFunctionTable& xlsFunctionTable::instance() {
  static xlsFunctionTable* table = new xlsFunctionTable();  // lives until the process ends
  return *table;
}

// Recursive because locked sections nest: the constructor that copies an entry holds the lock and
// then calls publish(), which takes it again on the same thread.
std::recursive_mutex& xlsFunctionTable::changeLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex();  // never destroyed, like the table
  return *lock;
}

// Each new entry publishes itself while this constructor is still running, so g_building must be
// set before the first one is created. Without it publish() would call instance() and enter the
// unfinished static initialisation again.
xlsFunctionTable::xlsFunctionTable() {
  g_building = this;
  for (const Entry& e : kEntries) {
    // The add-in libraries register their functions by name before "*".
    if (std::strcmp(e.name, "*") == 0) {
      for (int32_t kind : {xlsAddInFunction::kFinancial, xlsAddInFunction::kEngineering,
                           xlsAddInFunction::kAnalysis})
        xlsRegisterAddInLibrary(kind);
    }
    // The pointer is not stored here because the constructor has already linked the object into
    // the table, which keeps it. The choice of constructor follows isVariable and not the counts:
    // IFERROR is variable although both its bounds are 2. For a fixed function only minArgs is
    // passed and serves as both bounds.
    xlsFunctionInfo* f = e.isVariable ? new xlsFunctionInfo(e.name, e.index, e.minArgs, e.maxArgs)
                                      : new xlsFunctionInfo(e.name, e.index, e.minArgs);
    // These setters have to follow the construction, since registerEntry() resets the flags to 0.
    // The entry is already linked at this point, but no other thread can obtain the table until
    // the constructor ends.
    f->setFlags(e.flags);
    f->setArgClasses(e.argClasses);
    f->setReturnClass(e.returnClass);
    f->setLibrary(e.library);
    f->setFormatMask(e.formatMask);
    f->setFormatExtraMask(e.formatExtraMask);
  }
  // Cleared only after the last entry, add-ins included. From here on publish() and copyEntry()
  // reach the table through instance().
  g_building = nullptr;
}

// Functions called by name all share one index, so they get a list of their own and no slot; only
// the entry "*" occupies the slot of that index. The index must already be checked against the
// slot range, as registerEntry() does, and the entry must not be in a list yet, because its next
// pointer is overwritten.
void xlsFunctionTable::insert(xlsFunctionInfo* info) {
  const bool addIn = info->m_index == xlsFunctionInfo::kCallByName && info->m_name != "*";
  // Points at the pointer that will be changed, first the list head and later some entry's
  // m_pNext, so inserting at the front and in the middle is the same operation.
  std::atomic<xlsFunctionInfo*>* link = addIn ? &addIns_ : &builtIns_;
  // Unsigned, so that bytes from 0x80 up sort after ASCII and the value can index the 256 initials
  // directly. An empty name counts as 0.
  const unsigned char first =
      info->m_name.empty() ? 0 : static_cast<unsigned char>(info->m_name[0]);
  // Ordered by the first unit only; the newest of equal first units comes
  // first. One writer at a time (the change lock); readers may walk the
  // list meanwhile: the new entry is linked before it is published.
  for (xlsFunctionInfo* at = link->load(std::memory_order_acquire);
       at != nullptr && !at->m_name.empty() && static_cast<unsigned char>(at->m_name[0]) < first;
       at = link->load(std::memory_order_acquire))
    link = &at->m_pNext;
  // Early in the build the list is FALSE, NA. Inserting NOW steps past FALSE, since F is below N,
  // and stops at NA, since N is not below N; the result is FALSE, NOW, NA. A relaxed store is
  // enough here because the release store that follows makes this link visible together with the
  // entry.
  info->m_pNext.store(link->load(std::memory_order_acquire), std::memory_order_relaxed);
  link->store(info, std::memory_order_release);
  // Add-ins must not get past this test: they would take the slot that belongs to "*".
  if (!addIn) {
    // The newest entry of its initial comes first.
    firstBuiltIns_[first].store(info, std::memory_order_release);
    // A later entry with the same index takes over the slot, while the earlier one stays linked in
    // the list. That is how a placeholder gives way to another object without invalidating
    // pointers that are still held.
    slots_[info->m_index].store(info, std::memory_order_release);
  }
}

// Slots start as null, so an index without a function gives null as well. The acquire load pairs
// with the release store in insert(): whoever sees the pointer also sees the fields written before
// the entry was published.
xlsFunctionInfo* xlsFunctionTable::getSlot(int32_t index) const {
  if (index < 0 || index >= kSlotCount) return nullptr;
  return slots_[index].load(std::memory_order_acquire);
}

// For DAVERAGE, index 42 in group 1, the first call finds a nonzero group and loads group 1. Later
// calls return the slot's object at once if its group is 0.
xlsFunctionInfo* xlsFunctionTable::getByIndex(int32_t index) const {
  xlsFunctionInfo* f = getSlot(index);
  if (f != nullptr && f->getLibrary() != 0) {
    // Passing no stack means that no error value is written; only the loading is wanted.
    f->ensureLoaded(nullptr, 0);
    // The load may have put another object into the slot, so the pointer read before it must not
    // be returned.
    f = getSlot(index);
  }
  return f;
}

// The range test comes first and protects the array access. The answer is true from the moment a
// load begins, because loadLibrary() sets the mark before it runs the library.
bool xlsFunctionTable::isLibraryLoaded(int32_t group) const {
  return group >= 1 && group <= 4 && loaded_[group].load(std::memory_order_acquire);
}

// Group 0, which marks entries without a library, falls out at the range test. The mark is not
// cleared again, so repeated calls for a group cost one atomic read.
void xlsFunctionTable::loadLibrary(int32_t group) {
  if (group < 1 || group > 4 || loaded_[group].load(std::memory_order_acquire)) return;
  // Marked first: a library whose registrar asks the table again builds nothing twice.
  loaded_[group].store(true, std::memory_order_release);
  xlsLoadFunctionLibrary(group);
}

// Returns the entry as the slot holds it and loads nothing, so the result may still be a
// placeholder with a nonzero library group. The name "*" is never found here; getCallByName() is
// the way to that entry.
xlsFunctionInfo* xlsFunctionTable::findBuiltIn(const char* name, size_t length) const {
  if (length == 0) return nullptr;
  // The entries of the name's initial in either case, capitals first (as
  // the list orders them).
  const unsigned char upper = static_cast<unsigned char>(upperAscii(name[0]));
  // For "sum" this gives S and s, hence two passes. For an initial that is not a letter both
  // values are equal, and a single pass avoids walking the same entries twice.
  const unsigned char lower =
      upper >= 'A' && upper <= 'Z' ? static_cast<unsigned char>(upper + 32) : upper;
  for (int32_t pass = 0; pass < (lower == upper ? 1 : 2); ++pass) {
    const unsigned char initial = pass == 0 ? upper : lower;
    // Entries with the same initial are adjacent in the list, so the walk can stop at the first
    // different one. A null start means that no built-in has this initial.
    for (xlsFunctionInfo* f = firstBuiltIns_[initial].load(std::memory_order_acquire);
         f != nullptr && !f->m_name.empty() && static_cast<unsigned char>(f->m_name[0]) == initial;
         f = f->getNext()) {
      // Only the current entry of a slot counts; replaced entries stay in the list.
      if (sameCaseless(f->m_name, name, length) && getSlot(f->m_index) == f && f->m_name != "*")
        return f;
    }
  }
  return nullptr;
}

// Add-ins have no table of initials, so the search starts at the head of their list and relies on
// its order to skip smaller initials. For "yearfrac" it passes the entries up to X and compares
// only those under Y.
xlsFunctionInfo* xlsFunctionTable::findAddIn(const char* name, size_t length) const {
  if (length == 0) return nullptr;
  const char first = upperAscii(name[0]);
  xlsFunctionInfo* f = addInList();
  while (f != nullptr && upperAscii(f->m_name[0]) < first) f = f->getNext();
  // The stored initial is compared as it stands with the capital one, so an add-in has to be
  // registered with a capital first letter to be found. The case of its other letters does not
  // matter.
  for (; f != nullptr && f->m_name[0] == first; f = f->getNext()) {
    if (sameCaseless(f->m_name, name, length)) return f;
  }
  return nullptr;
}

// A fixed argument count is stored as equal bounds. The table keeps the address of the object
// built here, so it has to be allocated for good and not placed on the stack.
xlsFunctionInfo::xlsFunctionInfo(const char* name, int32_t index, int32_t count) {
  registerEntry(name, false, index, count, count);
}

// Marks the entry as variable even when both bounds are equal.
xlsFunctionInfo::xlsFunctionInfo(const char* name, int32_t index, int32_t minArgs,
                                 int32_t maxArgs) {
  registerEntry(name, true, index, minArgs, maxArgs);
}

// Makes a copy of the entry now in the slot of this index and publishes it, so that the copy
// becomes the current entry. If the slot is empty or the index is out of range, the object stays
// unfilled and unlisted.
xlsFunctionInfo::xlsFunctionInfo(int32_t index) {
  // Called only to force the build before the lock is taken. Otherwise this thread could hold the
  // lock while waiting for the table, and the thread building the table would wait for the lock in
  // publish(). During the build on this very thread the call would re-enter the static, so it is
  // skipped.
  if (g_building == nullptr) xlsFunctionTable::instance();
  // Held over both the copy and the publishing, so that no other thread can replace the slot
  // between the two.
  std::lock_guard<std::recursive_mutex> lock(xlsFunctionTable::changeLock());
  if (copyEntry(index)) publish();
}

// Reads the slot without loading a library, so a placeholder is copied as it is. The library group
// and the format masks are not taken over and keep their initial values in the copy.
bool xlsFunctionInfo::copyEntry(int32_t index) {
  xlsFunctionTable* table = g_building != nullptr ? g_building : &xlsFunctionTable::instance();
  const xlsFunctionInfo* entry = table->getSlot(index);
  // The object has not been touched yet when this returns false, and the caller then skips
  // publishing.
  if (entry == nullptr) return false;
  m_name = entry->m_name;
  m_isVariable = entry->m_isVariable;
  m_index = entry->m_index;
  m_minArgs = entry->m_minArgs;
  m_maxArgs = entry->m_maxArgs;
  m_flags = entry->m_flags;
  m_reserved = entry->m_reserved;
  m_argClasses = entry->m_argClasses;
  m_returnClass = entry->m_returnClass;
  // The one field that is set here and not taken from the source entry.
  m_isBuiltIn = 0;
  return true;
}

// Readers can find the object as soon as insert() stores it, so its name, index and counts must be
// complete before this call.
void xlsFunctionInfo::publish() {
  // The table first: a thread that builds it never waits for the lock held here.
  xlsFunctionTable* table = g_building != nullptr ? g_building : &xlsFunctionTable::instance();
  std::lock_guard<std::recursive_mutex> lock(xlsFunctionTable::changeLock());
  table->insert(this);
}

// The common part of the two registering constructors. Both counts are stored in one byte and must
// fit 0 to 255; the largest in the table is 50, for CALL.
void xlsFunctionInfo::registerEntry(const char* name, bool isVariable, int32_t index,
                                    int32_t minArgs, int32_t maxArgs) {
  // With 373 slots the last index accepted is 372, AVERAGEIFS. For any other index the object is
  // left unregistered and the caller gets no signal, yet insert() can rely on the range.
  if (index < 0 || index >= xlsFunctionTable::kSlotCount) return;
  m_name = name;
  m_flags = 0;
  m_isVariable = isVariable ? 1 : 0;
  m_index = index;
  m_minArgs = static_cast<uint8_t>(minArgs);
  m_maxArgs = static_cast<uint8_t>(maxArgs);
  // Comes last because insert() chooses the list, the position and the slot from the name and
  // index set above.
  publish();
}

// Returns 1 when another object now holds this entry's slot, which tells the caller to fetch the
// slot again, and 0 when this object is still the current one. In the second case a caller that
// passed a stack finds error 8 at stack[base] as the result.
int32_t xlsFunctionInfo::ensureLoaded(xlsOperand* stack, size_t base) {
  xlsFunctionTable& table = xlsFunctionTable::instance();
  // loadLibrary() requires this lock. Entries that this thread creates during the load lock it
  // again in publish(), which the recursive mutex allows.
  std::lock_guard<std::recursive_mutex> lock(xlsFunctionTable::changeLock());
  const uint8_t group = m_library.load(std::memory_order_acquire);
  // Does nothing if the group is already marked as loaded, so an old pointer to a replaced entry
  // can come through here repeatedly.
  if (group >= 1 && group <= 4) table.loadLibrary(group);
  // Entries replaced by their library keep their group: a holder of the old
  // entry is sent to the library's object.
  if (group != 0 && table.getSlot(m_index) != this) return 1;
  // The library left this entry in place, so its group is cleared and getByIndex() will return it
  // directly next time.
  m_library.store(0, std::memory_order_release);
  if (stack != nullptr) stack[base].setError(8);
  return 0;
}

// Arguments count from 1, and the eighth class also applies to every later argument, so sixteen
// bits serve functions with 30 arguments. The two bits are returned as a multiple of 0x20. For
// NPV, 0x5556, argument 1 has the bits 2 and gives 0x40, argument 2 has 1 and gives 0x20, and
// argument 30 is read as argument 8 and also gives 0x20.
int32_t xlsFunctionInfo::getArgClass(int32_t i) const {
  if (i < 1) i = 1;
  if (i > 8) i = 8;
  return ((m_argClasses >> (2 * (i - 1))) & 3) * 0x20;
}

int16_t xlsFunctionInfo::getFlags() const {
  // Index 344, SUBTOTAL, gets bit 4 added on each read. It is not stored in m_flags, so setFlags()
  // cannot remove it and a copy of the entry reports it too.
  return static_cast<int16_t>(m_flags | (m_index == 344 ? 4 : 0));
}

// The counterpart of getArgClass(), taking the class in the same multiples of 0x20. Setting
// argument 2 to 0x60 in 0x0001 clears bits 2 and 3 and puts 3 there, which gives 0x000D. A
// position outside 1 to 8 is ignored here, not clamped, so a write for argument 9 cannot change
// the class of argument 8.
void xlsFunctionInfo::setArgClass(int32_t i, int32_t cls) {
  if (i < 1 || i > 8) return;
  const int32_t shift = 2 * (i - 1);
  m_argClasses =
      static_cast<uint16_t>((m_argClasses & ~(3u << shift)) | (((cls >> 5) & 3u) << shift));
}

// Joins the topmost argc texts into one call, built in place in the lowest of them. With argc 3
// and topIndex 4 the base is 2; the texts A1, B1 and 5 under SUM become "SUM(A1,B1,5)" in
// texts[2], and 2 is returned. With argc 0 the base is topIndex + 1, so that element must exist
// and be empty for PI to become "PI()".
int32_t xlsFunctionInfo::appendCallText(std::string* texts, int32_t argc, int32_t topIndex,
                                        char separator) const {
  const int32_t base = topIndex + 1 - argc;
  std::string& first = texts[base];
  int32_t i = 2;
  if (m_index != kCallByName) {
    // Both insertions go to the front, so the bracket is put in before the name to end up behind
    // it.
    first.insert(0, "(");
    first.insert(0, m_name);
  } else {
    // The first argument is the name itself; the second follows "(" directly.
    first.push_back('(');
    // A call by name with just the name has no second text to read and ends as "FOO()". With the
    // texts FOO, 1 and 2 the result is "FOO(1,2)", and the loop below starts at the third text.
    if (argc >= 2) first += texts[base + 1];
    i = 3;
  }
  for (; i <= argc; ++i) {
    first.push_back(separator);
    first += texts[base + i - 1];
  }
  first.push_back(')');
  // Tells the caller where the joined text is. The texts above this position are left as they
  // were.
  return base;
}

// Turns down a negative count, or one greater than the calculator's depth, before anything is
// called. The entry's own bounds, m_minArgs and m_maxArgs, are not tested here.
bool xlsFunctionInfo::callVariable(xlsCalculator& calc, const xlsToken& call, int32_t argc) const {
  if (argc < 0 || static_cast<size_t>(argc) > calc.getDepth()) return false;
  return calc.callOnStack(*this, call, argc);
}
