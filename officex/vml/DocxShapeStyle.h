// DocxShapeStyle: what the CSS-like `style` attribute of a VML shape (or of
// its v:textbox) says about its place, size and text box. Lengths in twips.
#pragma once

#include <cstdint>
#include <memory>

struct DocxTextBoxStyle {
  int32_t flow =
      0;  // 1 horizontal-ideographic, 2 vertical-ideographic, 3 vertical, 4 bottom-to-top
  uint8_t fitShapeToText = 0;
  int32_t nextId = 0;  // the shape id of the next linked text box
  int32_t anchor = 0;  // 0 top, 1 middle, 2 bottom
};

struct DocxShapeStyle {
  uint8_t flipX = 0;
  uint8_t flipY = 0;
  uint8_t visible = 1;
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t marginLeft = 0;
  int32_t marginTop = 0;
  double topPercent = 0;  // fractions (500 in the file gives 0.5)
  double widthPercent = 0;
  bool widthOfPage = false;  // mso-width-relative: the page's width, not the text's
  int32_t positionH = 0;  // position codes
  int32_t positionV = 0;
  int32_t relationH = 2;  // relation codes; text until said otherwise
  int32_t relationV = 2;
  int32_t wrapLeft = 0;  // wrap distances
  int32_t wrapTop = 0;
  int32_t wrapRight = 0;
  int32_t wrapBottom = 0;
  int32_t position = 0;  // 0 static, 1 absolute, 2 relative
  int32_t rotation = 0;  // whole degrees, 0 to 359
  int32_t zIndex = 0;
  std::unique_ptr<DocxTextBoxStyle> textBox;  // owned; made by v:textbox or v-text-anchor

  // Reads a `style` text into this record; unknown names and names without
  // a value change nothing.
  void parse(const char* style);
};

// Position and relation codes of the style's mso-position-* names.
int32_t vmlPositionCode(const char* value);
int32_t vmlRelationCode(const char* value, bool horizontal);
