/*
 * Parses the text of a VML style attribute, a list of name:value pieces separated by semicolons,
 * into the fields of a DocxShapeStyle. Pieces are applied in text order on top of the values
 * already there, and unknown names are passed over. Keywords become codes through the tables
 * below, and measures go through the VML number helpers. Most text box settings are kept only if a
 * textBox record exists, so a caller that wants them creates it before calling parse.
 */
#include "officex/vml/DocxShapeStyle.h"

#include <cmath>
#include <cstring>
#include <string>

#include "officex/vml/VmlNumber.h"

namespace {

struct Code {
  const char* name;
  int32_t code;
};

// Compares whole words and is case-sensitive; the first match wins and `otherwise` stands for no
// match.
int32_t lookup(const Code* table, size_t count, const std::string& value, int32_t otherwise) {
  for (size_t i = 0; i < count; ++i) {
    if (value == table[i].name) return table[i].code;
  }
  return otherwise;
}

// One table serves both axes, so a code does not prove that the word suits the axis: "top" given
// as a horizontal position still yields 2.
constexpr Code kPositions[] = {{"left", 1},    {"center", 5}, {"right", 3}, {"inside", 6},
                               {"outside", 7}, {"top", 2},    {"bottom", 4}};
constexpr Code kRelationsH[] = {{"margin", 0},
                                {"page", 1},
                                {"text", 2},
                                {"char", 3},
                                {"line", 4},
                                {"left-margin-area", 5},
                                {"right-margin-area", 6},
                                {"inner-margin-area", 5},
                                {"outer-margin-area", 6},
                                {"paragraph", 0}};
// Kept apart from the horizontal table because "paragraph" differs: here it shares 4 with "line",
// there it shares 0 with "margin".
constexpr Code kRelationsV[] = {{"margin", 0},
                                {"page", 1},
                                {"text", 2},
                                {"char", 3},
                                {"line", 4},
                                {"paragraph", 4},
                                {"top-margin-area", 7},
                                {"bottom-margin-area", 8},
                                {"inner-margin-area", 7},
                                {"outer-margin-area", 8}};

// Text made up only of blanks gives an empty string, which parse then treats as a missing name or
// value.
std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
    --e;
  return s.substr(b, e - b);
}

// Twenty twips to the point: 9 becomes 180.
int32_t pointsToTwips(const char* value) { return vmlClamp(vmlDecimal(value) * 20.0); }

}  // namespace

// 0 is in no table row, so it means that the word was not recognised.
int32_t vmlPositionCode(const char* value) {
  return lookup(kPositions, sizeof kPositions / sizeof kPositions[0], value, 0);
}

// An unknown word gives 0, the same code as "margin", so the caller cannot tell the two apart.
int32_t vmlRelationCode(const char* value, bool horizontal) {
  if (horizontal) return lookup(kRelationsH, sizeof kRelationsH / sizeof kRelationsH[0], value, 0);
  return lookup(kRelationsV, sizeof kRelationsV / sizeof kRelationsV[0], value, 0);
}

void DocxShapeStyle::parse(const char* style) {
  if (!style) return;
  const std::string text(style);
  size_t start = 0;
  // The last piece sets start to one past the size, which ends the loop. Empty text or a closing
  // semicolon gives one empty piece, dropped for its missing colon.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    start = end + 1;
    const size_t colon = piece.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = trimmed(piece.substr(0, colon));
    // A second colon ends the value: "a:b:c" is read as name a with value b.
    size_t valueEnd = piece.find(':', colon + 1);
    if (valueEnd == std::string::npos) valueEnd = piece.size();
    const std::string valueText = trimmed(piece.substr(colon + 1, valueEnd - colon - 1));
    // A blank value is dropped before any field is touched, so an earlier setting survives.
    if (name.empty() || valueText.empty()) continue;
    const char* value = valueText.c_str();

    if (name == "flip") {
      // Letters count in any order, so "xy" and "y x" both set both flags. A later flip piece can
      // add a flag but not clear one.
      for (char c : valueText) {
        if (c == 'x') flipX = 1;
        if (c == 'y') flipY = 1;
      }
    } else if (name == "height") {
      height = vmlLength(value);
    } else if (name == "width") {
      width = vmlLength(value);
    } else if (name == "left") {
      left = vmlLength(value);
    } else if (name == "top") {
      top = vmlLength(value);
    } else if (name == "margin-left") {
      marginLeft = vmlLength(value);
    } else if (name == "margin-top") {
      marginTop = vmlLength(value);
    } else if (name == "layout-flow") {
      if (textBox) {
        if (valueText == "vertical")
          textBox->flow = 3;
        else if (valueText == "vertical-ideographic")
          textBox->flow = 2;
        else if (valueText == "horizontal-ideographic")
          textBox->flow = 1;
      }
    } else if (name == "mso-fit-shape-to-text") {
      if (textBox && valueText == "t") textBox->fitShapeToText = 1;
    } else if (name == "mso-layout-flow-alt") {
      // Writes the same field as layout-flow, so the later piece wins: "layout-flow:vertical"
      // followed by this one goes from 3 to 4.
      if (textBox && valueText == "bottom-to-top") textBox->flow = 4;
    } else if (name == "mso-top-percent") {
      // Counted in thousandths: 500 becomes 0.5.
      topPercent = vmlDecimal(value) / 1000.0;
    } else if (name == "mso-width-percent") {
      widthPercent = vmlDecimal(value) / 1000.0;
    } else if (name == "mso-width-relative") {
      widthOfPage = valueText == "page";
    } else if (name == "mso-next-textbox") {
      // The length test makes sure that at least one character remains after the eight skipped
      // ones.
      if (textBox && valueText.size() > 8) textBox->nextId = vmlInt(value + 8);
    } else if (name == "mso-position-horizontal") {
      positionH = vmlPositionCode(value);
      if (positionH == 3) marginLeft /= 20;
    } else if (name == "mso-position-vertical") {
      positionV = vmlPositionCode(value);
    } else if (name == "mso-position-horizontal-relative") {
      relationH = vmlRelationCode(value, true);
    } else if (name == "mso-position-vertical-relative") {
      relationV = vmlRelationCode(value, false);
    } else if (name == "mso-wrap-distance-left") {
      wrapLeft = pointsToTwips(value);
    } else if (name == "mso-wrap-distance-top") {
      wrapTop = pointsToTwips(value);
    } else if (name == "mso-wrap-distance-right") {
      wrapRight = pointsToTwips(value);
    } else if (name == "mso-wrap-distance-bottom") {
      wrapBottom = pointsToTwips(value);
    } else if (name == "position") {
      if (valueText == "absolute")
        position = 1;
      else if (valueText == "relative")
        position = 2;
      else if (valueText == "static")
        position = 0;
    } else if (name == "rotation") {
      double degrees = vmlInt(value);
      // With the "fd" suffix the number counts 1/65536 degrees: 2949120 gives 45, rounded to whole
      // degrees.
      if (valueText.find("fd") != std::string::npos) degrees = std::round(degrees / 65536.0);
      int32_t r = static_cast<int32_t>(std::fmod(degrees, 360.0));
      // fmod keeps the sign of its input, so -90 stays negative and becomes 270 here. The stored
      // angle lies between 0 and 359.
      if (r < 0) r += 360;
      rotation = r;
    } else if (name == "v-text-anchor") {
      // Unlike the other text box settings this one creates the record itself, so settings that
      // follow it in the same text are kept too.
      if (!textBox) textBox.reset(new DocxTextBoxStyle());
      if (valueText == "top")
        textBox->anchor = 0;
      else if (valueText == "middle")
        textBox->anchor = 1;
      else if (valueText == "bottom")
        textBox->anchor = 2;
    } else if (name == "visibility") {
      if (valueText == "hidden") visible = 0;
    } else if (name == "z-index") {
      zIndex = vmlInt(value);
    }
  }
}
