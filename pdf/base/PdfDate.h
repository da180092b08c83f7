// PDF date strings ("D:YYYYMMDDHHmmSS+HH'mm'") and the file name of a file
// specification.
#pragma once

#include <cstdint>
#include <ctime>

class PdfObject;
class PdfString;

// True when a year above 0 was read; tz is '+', '-', 'Z' or 0.
bool PdfParseDate(const char* text, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                  int32_t* minute, int32_t* second, char* tz, int32_t* tzHour, int32_t* tzMinute);
// The date read as local time (time zone ignored); -1 when it cannot be read.
time_t PdfDateToTime(const PdfString* date);
// A new "D:YYYYMMDDHHmmSS" string of `t` in UTC (the current time when t is
// null), or null when it cannot be made (error word -1).
PdfString* PdfMakeDateString(const time_t* t);
// True with a string object in name (a copy of a string specification, or
// its "UF", "F" or "Unix" entry); false with name null.
bool PdfGetFileSpecName(const PdfObject* fileSpec, PdfObject* name);
