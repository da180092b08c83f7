#include "common/text/KrDateFormat.h"

#include "common/text/KrString.h"
#include "common/text/KrText16.h"
#include "platform/BTime.h"

namespace {
// The patterns are kept as UTF-16 so that the result does not depend on the
// host's locale code page or on the platform converters being present.
const char16_t* const kKoreanPatterns[15] = {
    u"yyyy-MM-dd",
    u"yyyy년 M월 d일 EEEE",
    u"yyyy년 M월 d일 (EEE)",
    u"yyyy년 M월 d일",
    u"서기 yyyy년 M월 d일",
    u"yyyy/M/d",
    u"yyyy/MM/dd",
    u"yyMMdd",
    u"yyyy년 M월",
    u"yyyy년 M월 d일 a h시 m분",
    u"yyyy년 M월 d일 a h시 m분 s초",
    u"a h시 m분",
    u"a h시 m분 s초",
    u"hh시 mm분",
    u"hh시 mm분 ss초",
};

const char16_t* const kHanjaPatterns[15] = {
    u"yyyy-MM-dd",
    u"yyyy年 M月 d日 EEEE",
    u"yyyy年 M月 d日 (EEE)",
    u"yyyy年 M月 d日",
    u"西紀 yyyy年 M月 d日",
    u"yyyy/M/d",
    u"yyyy/MM/dd",
    u"yyMMdd",
    u"yyyy年 M月",
    u"yyyy年 M月 d日 a h時 m分",
    u"yyyy年 M月 d日 a h時 m分 s秒",
    u"a h時 m分",
    u"a h時 m分 s秒",
    u"hh時 mm分",
    u"hh時 mm分 ss秒",
};

const char16_t* const kEnglishPatterns[18] = {
    u"M/d/yyyy",
    u"EEEE, MMMM d, yyyy",
    u"EEEE, MMMM d, yyyy AD",
    u"MMMM d, yyyy",
    u"M/d/yy",
    u"yyyy-MM-dd",
    u"d-MMM-yy",
    u"d.M.yyyy",
    u"MMM. d, yy",
    u"d MMMM yyyy",
    u"MMMM yy",
    u"MMM-yy",
    u"M/d/yyyy h:m a",
    u"M/d/yyyy h:m:s a",
    u"h:m a",
    u"h:m:s a",
    u"hh:mm",
    u"hh:mm:ss",
};

struct LanguageNames {
  const char16_t* weekdays[7];
  const char16_t* weekdaySuffix;
  const char16_t* beforeNoon;
  const char16_t* afterNoon;
};

const LanguageNames kNames[3] = {
    {{u"일", u"월", u"화", u"수", u"목", u"금", u"토"}, u"요일", u"오전", u"오후"},
    {{u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
     u"",
     u"AM",
     u"PM"},
    {{u"日", u"月", u"火", u"水", u"木", u"金", u"土"}, u"曜日", u"午前", u"午後"},
};

const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};

KrString fromUtf16(const char16_t* text) {
  int32_t n = 0;
  while (text[n]) ++n;
  KrString s;
  s.setUnicodeCodes(reinterpret_cast<const uint16_t*>(text), n);
  return s;
}

void appendNumber(KrString& out, int32_t value, bool padToTwo) {
  if (padToTwo && value >= 0 && value < 10) out += '0';
  out += KrString::number(value);
}
}  // namespace

KrString& FormatCurrentDate(KrString& result, int32_t index, int32_t language) {
  result = KrString();
  const char16_t* const* patterns;
  int32_t last;
  switch (language) {
    case kKrDateKorean:
      patterns = kKoreanPatterns;
      last = 14;
      break;
    case kKrDateEnglish:
      patterns = kEnglishPatterns;
      last = 17;
      break;
    case kKrDateHanja:
      patterns = kHanjaPatterns;
      last = 14;
      break;
    default:
      return result;
  }
  if (index > last) index = last;
  if (index < 0) index = 0;
  const LanguageNames& names = kNames[language];

  int year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0;
  BGetSystemTime(&year, &month, &day, &weekday, &hour, &minute, &second);
  if (month < 0 || month > 11) month = 0;
  if (weekday < 0 || weekday > 6) weekday = 0;

  const KrString pattern = fromUtf16(patterns[index]);
  KrString out;
  int32_t i = 0;
  while (i < pattern.length()) {
    const uint16_t u = pattern.at(i).ucs;
    const int32_t n = KrStringRunLength(pattern, i);
    int32_t step = n;
    switch (u) {
      case 'y':
        if (n == 4) {
          appendNumber(out, year, false);
        } else if (n == 2) {
          out += KrString::number(year).mid(2);
        }
        break;
      case 'M':
        if (n <= 2) {
          appendNumber(out, month + 1, n == 2);
        } else if (n == 3) {
          out += KrString(kMonths[month], 3);
        } else if (n == 4) {
          out += KrString(kMonths[month]);
        }
        break;
      case 'd':
        if (n <= 2) appendNumber(out, day, n == 2);
        break;
      case 'E':
        out += fromUtf16(names.weekdays[weekday]);
        if (n == 4) out += fromUtf16(names.weekdaySuffix);
        break;
      case 'a':
        out += fromUtf16(hour < 12 ? names.beforeNoon : names.afterNoon);
        step = 1;
        break;
      case 'h':
        if (n == 1) {
          appendNumber(out, hour > 12 ? hour - 12 : hour, false);
        } else {
          appendNumber(out, hour, n == 2);
        }
        break;
      case 'm':
        appendNumber(out, minute, n == 2);
        break;
      case 's':
        appendNumber(out, second, n == 2);
        break;
      default:
        // Any other unit (and a letter without a meaning) is copied as it is.
        out += pattern.at(i);
        step = 1;
        break;
    }
    i += step;
  }
  result = out;
  return result;
}
