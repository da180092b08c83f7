/*
 * Turns the codes in a header or footer text into styled runs and draws them on a page. The paint
 * overload that takes a page setup converts its margins to pixels and calls the overload that
 * takes a Place, which parses the header and then the footer into three sections. Every section
 * with lines is laid out in two passes: the first builds a font per run and gathers widths,
 * ascents and descents, the second draws from those figures. Sections, fonts and measurements are
 * locals of the call, so nothing is carried over to the next page.
 */
#include "sheet/paint/xlsHeaderFooter.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/context/KrFileSystem.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsCellFormat.h"

namespace {

// Longest header or footer text read (Excel keeps 255 characters).
constexpr int32_t kMaxUnits = 4096;
// Lines per section. At the limit a line break adds nothing, and further text runs on in the
// sixteenth line.
constexpr size_t kMaxLines = 16;

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
// Folds ASCII letters only, so "&p" works as "&P" while digits, quotes and ampersands reach the
// switch in parse unchanged.
uint16_t Upper(uint16_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint16_t>(c - 'a' + 'A') : c; }

KrString Ascii(const char* text) { return KrString(text); }

KrString DateText() {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  KrGetSystemTime(&year, &month, &day, &hour, &minute, &second);
  char buffer[32];
  // The host counts months from 0.
  std::snprintf(buffer, sizeof buffer, "%d/%d/%04d", month + 1, day, year);
  return Ascii(buffer);
}

KrString TimeText() {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  KrGetSystemTime(&year, &month, &day, &hour, &minute, &second);
  char buffer[32];
  // Hours 0 and 12 both leave no remainder and show as 12: 0:05 becomes "12:05 AM", 12:05 "12:05
  // PM" and 13:05 "1:05 PM".
  const int h12 = hour % 12 == 0 ? 12 : hour % 12;
  std::snprintf(buffer, sizeof buffer, "%d:%02d %s", h12, minute, hour < 12 ? "AM" : "PM");
  return Ascii(buffer);
}

KrString Number(int32_t n) {
  // Enough for the longest value, "-2147483648" with its terminator, which takes 12 bytes.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return Ascii(buffer);
}

// A case-sensitive substring search: "Bold Italic" contains both words parse asks for, "bold"
// neither. The word is widened byte by byte, so it must be ASCII.
bool Contains(const std::u16string& text, const char* word) {
  std::u16string w;
  for (const char* p = word; *p != 0; ++p) w += static_cast<char16_t>(*p);
  return text.find(w) != std::u16string::npos;
}

}  // namespace

// One pass with two pieces of state, the current section and the style of the next run. The
// sections are emptied first, so the caller's array can be used again; a section that gets no text
// and no line break stays empty, which paint skips.
void xlsHeaderFooter::parse(const KrString& text, const Fields& fields, std::vector<Line> sections[kSections]) {
  for (int32_t s = 0; s < kSections; ++s) sections[s].clear();
  // Each look-ahead below is checked against n, so a code cut short by the limit or by the text's
  // end reads nothing beyond it.
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(text.length()), kMaxUnits);
  const KrChar* units = text.unicode();
  int32_t section = kCentre;
  Run style;  // the style the next run starts with
  // Text goes into the current section's last line, a new run when the
  // style changed.
  const auto add = [&](const KrString& piece) {
    std::vector<Line>& lines = sections[section];
    if (lines.empty()) lines.emplace_back();
    Line& line = lines.back();
    // Every style field of Run has to be compared here: one left out would let text join the
    // previous run and lose its change. Comparing on adding text, not on the code, also means that
    // "&B&B" with nothing between makes no extra run.
    if (line.empty() || line.back().bold != style.bold || line.back().italic != style.italic ||
        line.back().underline != style.underline || line.back().strikeout != style.strikeout ||
        line.back().points != style.points || line.back().face != style.face || line.back().rgb != style.rgb ||
        line.back().theme != style.theme || line.back().tint != style.tint) {
      Run run = style;
      run.text = KrString();
      line.push_back(run);
    }
    line.back().text += piece;
  };
  const auto newLine = [&] {
    std::vector<Line>& lines = sections[section];
    // A section that opens with a break first gets its empty line, so "\nA" gives a blank line and
    // then "A".
    if (lines.empty()) lines.emplace_back();
    if (lines.size() < kMaxLines) lines.emplace_back();
  };
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t c = units[i].ucs;
    // Dropped so that "\r\n" counts as one break; a "\r" by itself breaks nothing.
    if (c == '\r') continue;
    if (c == '\n') {
      newLine();
      continue;
    }
    // An ampersand that is the very last unit has no code after it and is drawn as itself.
    if (c != '&' || i + 1 >= n) {
      add(KrString(&units[i], 1));
      continue;
    }
    const uint16_t code = units[++i].ucs;
    switch (Upper(code)) {
      // A section code resets the style, so bold set on the left does not reach the centre. Coming
      // back to a section goes on in its last line: "&LA&CB&LC" puts "AC" on the left.
      case 'L': section = kLeft, style = Run(); break;
      case 'C': section = kCentre, style = Run(); break;
      case 'R': section = kRight, style = Run(); break;
      case 'P': {
        // "&P+n" and "&P-n" shift the number.
        int32_t shift = 0;
        // The sign belongs to the code only when a digit follows; in "&P-" the dash stays as text.
        // On page 3, "&P+10" gives 13. The shift stops growing at 100000 or more, which keeps it
        // from overflowing, and the digits left are skipped: "+1234567" shifts by 123456.
        if (i + 2 < n && (units[i + 1].ucs == '+' || units[i + 1].ucs == '-') && IsDigit(units[i + 2].ucs)) {
          const bool minus = units[i + 1].ucs == '-';
          int32_t j = i + 2;
          while (j < n && IsDigit(units[j].ucs) && shift < 100000) shift = shift * 10 + (units[j++].ucs - '0');
          while (j < n && IsDigit(units[j].ucs)) ++j;
          if (minus) shift = -shift;
          // Stops on the last digit, because the loop's own step then moves to the unit after it.
          i = j - 1;
        }
        add(Number(fields.page + shift));
        break;
      }
      case 'N': add(Number(fields.pages)); break;
      case 'A': add(fields.sheetName); break;
      case 'F': add(fields.fileName); break;
      case 'Z': add(fields.folder); break;
      case 'D': add(fields.date.length() > 0 ? fields.date : DateText()); break;
      case 'T': add(fields.time.length() > 0 ? fields.time : TimeText()); break;
      case '&': add(Ascii("&")); break;
      // These codes toggle: "a&Bb&Bc" makes three runs with only the middle one bold.
      case 'B': style.bold = !style.bold; break;
      case 'I': style.italic = !style.italic; break;
      // Both codes flip the same flag, so "&U&E" leaves the underline as it was.
      case 'U':
      case 'E': style.underline = !style.underline; break;
      case 'S': style.strikeout = !style.strikeout; break;
      case 'K': {
        // A colour: six characters, RRGGBB or a theme colour's two digits
        // and its tint ("01+049": theme colour 1, 49 % lighter).
        std::u16string spec;
        for (int32_t k = 1; k <= 6 && i + k < n; ++k) spec += static_cast<char16_t>(units[i + k].ucs);
        // The units are passed over even when they turn out to be no colour, so a malformed one is
        // not drawn as text and leaves the style alone.
        i = std::min(n - 1, i + 6);
        if (spec.size() == 6 && IsDigit(spec[0]) && IsDigit(spec[1]) && (spec[2] == u'+' || spec[2] == u'-') &&
            IsDigit(spec[3]) && IsDigit(spec[4]) && IsDigit(spec[5])) {
          // "04-025" gives theme 4 and tint -25; "04+250" is held to 100. The plain colour is
          // cleared with it, as a run uses one or the other.
          style.theme = (spec[0] - u'0') * 10 + (spec[1] - u'0');
          style.tint = ((spec[3] - u'0') * 100 + (spec[4] - u'0') * 10 + (spec[5] - u'0')) * (spec[2] == u'-' ? -1 : 1);
          style.tint = std::max(-100, std::min(100, style.tint));
          style.rgb = -1;
        } else if (spec.size() == 6) {
          uint32_t v = 0;
          bool hex = true;
          for (char16_t d : spec) {
            const int32_t x = d >= u'0' && d <= u'9' ? d - u'0' : d >= u'A' && d <= u'F' ? d - u'A' + 10
                              : d >= u'a' && d <= u'f' ? d - u'a' + 10 : -1;
            hex = hex && x >= 0;
            // A unit that is no hex digit counts as 0 here, so its -1 does not fill the value with
            // ones; the result is then discarded through the flag.
            v = (v << 4) | static_cast<uint32_t>(std::max(0, x));
          }
          // The theme has to go back to -1, because ApplyRun prefers a theme colour over rgb.
          if (hex) style.rgb = static_cast<int32_t>(v), style.theme = -1;
        }
        break;
      }
      case '"': {
        // "face,style": "-" keeps the face; the style names bold and italic.
        std::u16string spec;
        while (i + 1 < n && units[i + 1].ucs != '"') spec += static_cast<char16_t>(units[++i].ucs);
        // Without a closing quote the rest of the text has been taken as the font name and the
        // loop ends.
        if (i + 1 < n) ++i;  // the closing quote
        const size_t comma = spec.find(u',');
        // With no comma the whole text is the face and the style part is empty.
        const std::u16string face = spec.substr(0, comma);
        const std::u16string kind = comma == std::u16string::npos ? std::u16string() : spec.substr(comma + 1);
        // An empty face, as in ",Bold", goes back to the default font's face.
        if (face != u"-") style.face = face.substr(0, 31);
        // Set, not toggled: a font code that names no style also ends a bold or italic begun by
        // "&B" or "&I".
        style.bold = Contains(kind, "Bold");
        style.italic = Contains(kind, "Italic");
        break;
      }
      default:
        if (IsDigit(code)) {
          // Takes the digits greedily, so a number meant as text needs a space after the size:
          // "&12 2024" is size 12 and " 2024". A size of 0 means the default font's.
          int32_t points = code - '0';
          while (i + 1 < n && IsDigit(units[i + 1].ucs) && points < 1000) points = points * 10 + (units[++i].ucs - '0');
          style.points = std::min(points, 409);
        }
        // Any other code (pictures, super- and subscript) adds nothing.
        break;
    }
  }
}

// An empty line still counts: "A", nothing and "B" give "A\n\nB", and no lines give an empty
// string. The runs' text is read through a cast, which needs KrChar to be exactly one 16-bit unit.
std::u16string xlsHeaderFooter::plainText(const std::vector<Line>& lines) {
  std::u16string out;
  for (size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) out += u'\n';
    for (const Run& r : lines[l])
      out.append(reinterpret_cast<const char16_t*>(r.text.unicode()), static_cast<size_t>(r.text.length()));
  }
  return out;
}

namespace {

// Selects a run's font into `font` at the vertical resolution.
void ApplyRun(KrFontContext* font, const xlsBook* book, const xlsHeaderFooter::Run& run, int32_t resY) {
  const xlsFont* base = book != nullptr ? const_cast<xlsBook*>(book)->getDefaultFont() : nullptr;
  // Heights are in twips, 20 to a point: a 14 point run is 280, and 220 (11 points) stands in when
  // there is no default font height. The pixel size is kept at 1 or more, so a small zoom cannot
  // ask for a font of size 0.
  const int32_t twips = run.points > 0 ? run.points * 20 : (base != nullptr && base->height > 0 ? base->height : 220);
  const int32_t px = std::max<int32_t>(1, static_cast<int32_t>(rclist::twipsToPx(twips, resY)));
  if (!run.face.empty()) {
    font->setFaceName(reinterpret_cast<const uint16_t*>(run.face.data()), static_cast<int32_t>(run.face.size()));
  } else if (base != nullptr && base->faceName.length() > 0) {
    font->setFaceName(reinterpret_cast<const uint16_t*>(base->faceName.unicode()),
                      static_cast<int32_t>(base->faceName.length()));
  }
  font->setFont(px, run.bold ? 1 : 0, run.underline ? 1 : 0, run.strikeout ? 1 : 0, run.italic ? 1 : 0, -1, 0, 0);
  // The run's colour: its own, or a theme colour of the workbook's palette
  // lightened (darkened) by its tint, as cell colours are.
  uint32_t rgb = run.rgb >= 0 ? static_cast<uint32_t>(run.rgb) : 0;
  const xlsPalette* palette = book != nullptr ? const_cast<xlsBook*>(book)->getPalette() : nullptr;
  // A theme index the palette does not hold falls back to black, as parse has set rgb to -1.
  if (run.theme >= 0 && palette != nullptr && kXlsxThemeBase + run.theme < palette->getCount()) {
    rgb = palette->getColor(kXlsxThemeBase + run.theme) & 0xFFFFFF;
    const double t = run.tint / 100.0;
    uint32_t channels[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    // Darkening scales towards 0, lightening moves towards 255: a channel of 100 becomes 50 at -50
    // % and 177 at +50 %.
    for (uint32_t& ch : channels) ch = static_cast<uint32_t>(t < 0 ? ch * (1 + t) : ch * (1 - t) + 255 * t) & 0xFF;
    rgb = (channels[0] << 16) | (channels[1] << 8) | channels[2];
  }
  font->setColorRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

}  // namespace

void xlsHeaderFooter::paint(KrPainter* painter, const xlsBook* book, const xlsPageSetup* setup,
                            const Fields& fields, int32_t x, int32_t y, int32_t width, int32_t height, int32_t resX,
                            int32_t resY) {
  if (setup == nullptr) return;
  // Limits a margin to 0 to 28800 twips (20 inches) before it is made an integer, so a negative
  // one counts as 0.
  const auto px = [](double twips, int32_t resolution) {
    return static_cast<int32_t>(rclist::twipsToPx(static_cast<int64_t>(std::min(std::max(twips, 0.0), 28800.0)), resolution));
  };
  Place place;
  place.x = x, place.y = y, place.width = width, place.height = height;
  place.left = px(setup->m_dLeft, resX);
  place.right = px(setup->m_dRight, resX);
  place.header = px(setup->m_dHeader, resY);
  place.footer = px(setup->m_dFooter, resY);
  paint(painter, book, setup->m_sHeader, setup->m_sFooter, fields, place, resY);
}

void xlsHeaderFooter::paint(KrPainter* painter, const xlsBook* book, const KrString& header, const KrString& footer,
                            const Fields& fields, const Place& place, int32_t res) {
  if (painter == nullptr || place.width <= 0 || place.height <= 0) return;
  // Only the side sections use these edges; the centre section is centred on the whole page, even
  // when the margins differ.
  const int32_t left = place.x + place.left, right = place.x + place.width - place.right;
  for (int32_t which = 0; which < 2; ++which) {
    const KrString& text = which == 0 ? header : footer;
    if (text.length() == 0) continue;
    std::vector<Line> sections[kSections];
    parse(text, fields, sections);
    for (int32_t s = 0; s < kSections; ++s) {
      const std::vector<Line>& lines = sections[s];
      if (lines.empty()) continue;
      // Each line's fonts, width, and the ascent and descent of its
      // tallest faces; each run's baseline below the y it is drawn at.
      std::vector<std::vector<std::unique_ptr<KrFontContext>>> fonts(lines.size());
      std::vector<std::vector<int32_t>> baselines(lines.size());
      std::vector<int32_t> widths(lines.size(), 0), ascents(lines.size(), 0), descents(lines.size(), 0);
      int32_t total = 0;
      for (size_t l = 0; l < lines.size(); ++l) {
        const auto measure = [&](KrFontContext* font, const KrString& t) {
          // The face of the run's first letter (another script may take
          // another face); a font engine without faces: the size's line.
          uint32_t c = 'H';
          for (int32_t k = 0; k < t.length(); ++k) {
            if (t.at(k).ucs > ' ') {
              c = t.at(k).ucs;
              break;
            }
          }
          int32_t ascent = 0, descent = 0, baseline = 0;
          // With a font height of 20 the fallback gives an ascent of 20 and a descent of 4, and
          // the baseline equals the ascent.
          if (!font->faceLine(c, &ascent, &descent, &baseline)) {
            ascent = baseline = font->height();
            descent = font->height() / 5;
          }
          ascents[l] = std::max(ascents[l], ascent);
          descents[l] = std::max(descents[l], descent);
          baselines[l].push_back(baseline);
        };
        for (const Run& run : lines[l]) {
          auto font = std::make_unique<KrFontContext>();
          ApplyRun(font.get(), book, run, res);
          KrString t = run.text;
          widths[l] += font->textWidth(&t);
          measure(font.get(), t);
          // Fonts and baselines are added in run order, so one index finds a run, its font and its
          // baseline in the drawing pass.
          fonts[l].push_back(std::move(font));
        }
        // A blank line has no run to measure; the default font gives it a height, so the lines
        // below it move down.
        if (lines[l].empty()) {
          KrFontContext plain;
          ApplyRun(&plain, book, Run(), res);
          measure(&plain, KrString());
        }
        total += ascents[l] + descents[l];
      }
      // The footer is placed from its bottom up, which is why the total is needed before drawing:
      // on a page 1000 high with a footer margin of 50, lines totalling 40 start at 910.
      int32_t top = which == 0 ? place.y + place.header : place.y + place.height - place.footer - total;
      for (size_t l = 0; l < lines.size(); ++l) {
        const int32_t baseline = top + ascents[l];
        int32_t pen = s == kLeft ? left : s == kRight ? right - widths[l] : place.x + (place.width - widths[l]) / 2;
        for (size_t r = 0; r < lines[l].size(); ++r) {
          KrFontContext* font = fonts[l][r].get();
          KrString t = lines[l][r].text;
          KrFontContext* before = painter->selectFont(font);
          // Text is placed by its top, so each run is raised by its own baseline. In a line with
          // ascent 30, runs with baselines 30 and 12 start at 0 and 18 below the line's top and
          // stand on the same baseline.
          font->drawString(painter, pen, baseline - baselines[l][r], &t, static_cast<int32_t>(t.length()), nullptr);
          // The former font goes back in before the fonts of this section are destroyed; otherwise
          // the painter would keep a pointer to a deleted one.
          painter->selectFont(before);
          pen += font->textWidth(&t);
        }
        top = baseline + descents[l];
      }
    }
  }
}
