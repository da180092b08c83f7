#include "pdf/base/PdfDate.h"

#include <cstdio>
#include <cstring>

#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"

bool PdfParseDate(const char* text, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                  int32_t* minute, int32_t* second, char* tz, int32_t* tzHour, int32_t* tzMinute) {
  if (text == nullptr || text[0] == 0 || text[1] == 0) return false;
  if (text[0] == 'D' && text[1] == ':') text += 2;
  int y = 0, mo = 1, d = 1, h = 0, mi = 0, s = 0, th = 0, tm = 0;
  char z = 0;
  int n = std::sscanf(text, "%4d%2d%2d%2d%2d%2d%c%2d%*c%2d", &y, &mo, &d, &h, &mi, &s, &z, &th, &tm);
  if (n < 1) return false;
  if (y < 1930 && std::strlen(text) > 14) {
    // "19" followed by "100": a year 2000 written by a two-digit-year bug.
    int century = 0, ofCentury = 0;
    if (std::sscanf(text, "%2d%3d%2d%2d%2d%2d%2d", &century, &ofCentury, &mo, &d, &h, &mi, &s) != 7) {
      return false;
    }
    y = century * 100 + ofCentury;
  }
  *year = y;
  *month = mo;
  *day = d;
  *hour = h;
  *minute = mi;
  *second = s;
  *tz = z;
  *tzHour = th;
  *tzMinute = tm;
  return y > 0;
}

time_t PdfDateToTime(const PdfString* date) {
  int32_t y, mo, d, h, mi, s, th, tm;
  char z;
  if (date == nullptr || !PdfParseDate(date->getCString(), &y, &mo, &d, &h, &mi, &s, &z, &th, &tm)) {
    return static_cast<time_t>(-1);
  }
  struct tm t;
  std::memset(&t, 0, sizeof(t));
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = 0;
  return std::mktime(&t);
}

PdfString* PdfMakeDateString(const time_t* t) {
  time_t now = t != nullptr ? *t : std::time(nullptr);
  struct tm parts;
  if (gmtime_r(&now, &parts) == nullptr) return nullptr;
  char buf[32];
  if (std::strftime(buf, sizeof(buf), "D:%Y%m%d%H%M%S", &parts) == 0) return nullptr;
  PdfString* s = new PdfString(buf);
  if (s == nullptr) PdfSetError(-1);
  return s;
}

bool PdfGetFileSpecName(const PdfObject* fileSpec, PdfObject* name) {
  if (fileSpec->isString()) {
    fileSpec->copy(name);
    return true;
  }
  if (fileSpec->isDict()) {
    static const char* const kKeys[] = {"UF", "F", "Unix"};
    for (const char* key : kKeys) {
      fileSpec->dict->lookup(key, name);
      if (name->isString()) return true;
      name->free();
    }
  }
  name->initNull();
  return false;
}
