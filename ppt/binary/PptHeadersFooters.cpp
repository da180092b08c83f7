#include "ppt/binary/PptHeadersFooters.h"

#include <string>

bool PptHeadersFooters::shows(int32_t type) const {
  switch (type) {
    case 7: return (flags & 0x10000) != 0;
    case 8: return (flags & 0x80000) != 0;
    case 9: return (flags & 0x200000) != 0;
    case 10: return (flags & 0x100000) != 0;
    default: return false;
  }
}

bool PptReadHeadersFooters(const PptBytes& bytes, const PptRecordHeader& container, PptHeadersFooters* out) {
  PptRecordIndex index;
  if (!index.build(bytes, container.position) || container.type() != kPptHeadersFooters) return false;
  *out = PptHeadersFooters();
  for (uint32_t i = 0; i < index.count(); ++i) {
    const PptRecordHeader& h = index.at(i);
    if (h.type() == kPptHeadersFootersAtom && bytes.bodyLength(h) >= 4) {
      out->flags = bytes.u32(h.body());
    } else if (h.type() == kPptCString && h.instance() < 4) {
      std::u16string& text = out->texts[h.instance()];
      text.clear();
      out->given[h.instance()] = true;
      const uint32_t n = bytes.bodyLength(h);
      for (uint32_t k = 0; k + 1 < n; k += 2) text.push_back(static_cast<char16_t>(bytes.u16(h.body() + k)));
    }
  }
  return true;
}

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// The times of the 12-hour forms write their minutes and seconds with two
// digits ("9:07 PM"), as the presentation format gives them.
const char* const kFormats[13] = {"M/d/yyyy",          "EEEE, MMMM d, yyyy", "d MMMM yyyy", "MMMM d, yyyy",
                                  "d-MMM-yy",          "MMMM yy",            "MMM-yy",      "M/d/yyyy h:mm a",
                                  "M/d/yyyy h:mm:ss a", "hh:mm",             "hh:mm:ss",    "h:mm a",
                                  "h:mm:ss a"};

// The weekday (0 Sunday) of a date of the Gregorian calendar.
int weekday(int y, int m, int d) {
  static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return ((y + y / 4 - y / 100 + y / 400 + t[(m - 1) % 12] + d) % 7 + 7) % 7;
}

std::string number(int v, bool padded) {
  std::string s = std::to_string(v);
  if (padded && s.size() < 2) s = "0" + s;
  return s;
}

}  // namespace

std::u16string PptFormatDate(int32_t format, int year, int month, int day, int hour, int minute, int second) {
  if (format < 0 || format > 12) format = 12;
  if (month < 1 || month > 12) month = 1;
  const std::string f = kFormats[format];
  std::string out;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    size_t n = 1;
    if (std::string("EMdyhms").find(c) == std::string::npos) {
      if (c == 'a') {
        // Noon to midnight is PM: 12:30 is half past noon.
        out += hour >= 12 ? "PM" : "AM";
      } else {
        out.push_back(c);
      }
      ++i;
      continue;
    }
    while (i + n < f.size() && f[i + n] == c) ++n;
    switch (c) {
      case 'E': out += kDays[weekday(year, month, day)]; break;
      case 'M':
        if (n <= 2) out += number(month, n == 2);
        else if (n == 3) out += std::string(kMonths[month - 1]).substr(0, 3);
        else if (n == 4) out += kMonths[month - 1];
        break;
      case 'd':
        if (n <= 2) out += number(day, n == 2);
        break;
      case 'y':
        if (n == 2) out += number(year % 100, true);
        else if (n == 4) out += std::to_string(year);
        break;
      // One h: the 12-hour clock, midnight and noon as 12.
      case 'h': out += n == 1 ? std::to_string(hour % 12 == 0 ? 12 : hour % 12) : number(hour, n == 2); break;
      case 'm': out += number(minute, n == 2); break;
      case 's': out += number(second, n == 2); break;
      default: break;
    }
    i += n;
  }
  return std::u16string(out.begin(), out.end());
}
