// Helpers of the analysis date functions (WORKDAY, NETWORKDAYS) that are
// used on their own.
#pragma once

#include <cstdint>
#include <vector>

struct xlsOperand;
class xlsCalculator;

// The holiday list of WORKDAY and NETWORKDAYS, read in reading order:
// empty places, days on a weekend and days already listed drop out; every
// other value is coerced to a number and taken as its whole serial. The
// days that remain go to `days`, ascending. 0, or the code the call
// answers: the first error value met, 3 (#VALUE!) for a value that is no
// number, 6 (#NUM!) for a serial outside the dates.
int32_t PrepareHolidays(xlsCalculator& calc, std::vector<xlsOperand>* holidays, bool date1904,
                        std::vector<int64_t>* days);
