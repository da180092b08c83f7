// xlsHeaderFooter: the header and footer of a sheet's page setup as the
// page shows them. A header or footer text holds up to three sections, "&L"
// (left), "&C" (centre, also the text before any section code) and "&R"
// (right), each one or more lines of runs; the other codes put in fields
// ("&P" page number, "&N" page count, "&A" sheet name, "&F" file name, "&Z"
// its folder, "&D" date, "&T" time, "&&" an ampersand) or change the run's
// font ("&B" bold, "&I" italic, "&U" and "&E" underline, "&S" strikeout,
// "&nn" size in points, "&\"face,style\"" face and style, "&K" colour: six
// hex digits, or a theme colour's two digits and a tint of -100 to +100 %);
// pictures ("&G") are passed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/KrString.h"

class KrPainter;
class xlsBook;
class xlsPageSetup;

class xlsHeaderFooter {
 public:
  // What the fields put in.
  struct Fields {
    KrString sheetName, fileName, folder;
    // What "&D" and "&T" put in; empty: the clock's date and time.
    KrString date, time;
    int32_t page = 1, pages = 1;
  };
  // Where a page's header and footer go, in pixels: the page's rectangle,
  // the left and right margins the side sections keep to, the header
  // margin (the page's top to the header's top) and the footer margin (the
  // footer's bottom to the page's bottom).
  struct Place {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t left = 0, right = 0, header = 0, footer = 0;
  };
  struct Run {
    KrString text;
    std::u16string face;  // empty: the workbook's default font's
    int32_t points = 0;   // 0: the default font's size
    bool bold = false, italic = false, underline = false, strikeout = false;
    // The colour: -1 automatic (black), else 0x00RRGGBB; or a theme colour
    // (theme >= 0) with its tint in per cent.
    int32_t rgb = -1;
    int32_t theme = -1, tint = 0;
  };
  // The runs of one line.
  using Line = std::vector<Run>;
  enum Section { kLeft, kCentre, kRight, kSections };

  // Splits a header or footer text into its three sections' lines.
  static void parse(const KrString& text, const Fields& fields, std::vector<Line> sections[kSections]);
  // The text of a section's lines, fields filled and codes gone ("\n"
  // between lines), for tests and queries.
  static std::u16string plainText(const std::vector<Line>& lines);

  // Draws the setup's header and footer on a page whose top left is (x, y)
  // and whose size is (width, height) pixels, at resolutions resX, resY
  // (dots per inch with the zoom applied), in the setup's margins.
  static void paint(KrPainter* painter, const xlsBook* book, const xlsPageSetup* setup, const Fields& fields,
                    int32_t x, int32_t y, int32_t width, int32_t height, int32_t resX, int32_t resY);
  // Draws a header and a footer text at `place` with fonts sized at `res`
  // dots per inch: the top of the header's first line (its font's ascent
  // above the baseline) stands the header margin below the page's top,
  // the bottom of the footer's last line (its descent below the baseline)
  // the footer margin above the page's bottom; sections sit at the left
  // and right margins and in the middle.
  static void paint(KrPainter* painter, const xlsBook* book, const KrString& header, const KrString& footer,
                    const Fields& fields, const Place& place, int32_t res);
};
