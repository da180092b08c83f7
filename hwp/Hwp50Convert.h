// HWP 5.0 character and paragraph shapes as the word-processor model's
// character and paragraph properties. Ids that point past a table are taken
// as 0 (the first entry); an empty table gives the model's defaults.
#pragma once

#include <cstdint>

#include "hwp/Hwp50DocInfo.h"

class KwpCharProps;
class KwpFontTable;
class KwpParaProps;

// The model's underline style for an HWP underline shape (bits 4-7 of the
// character shape's property word).
uint16_t HwpUnderlineStyle(uint32_t shape);

// Line thickness codes 0-15 in twips (0.1 mm to 5 mm); 0 past the table.
int32_t Hwp50ThicknessTwips(uint32_t code);
// The model's line style, (compound << 8) | dash, for an HWP line kind.
uint32_t Hwp50LineStyle(uint32_t kind);

// Makes `fill` the gradient of an HWP fill on a frame of width x height
// twips; `transparency` 0..255 goes to every stop.
void Hwp50ApplyGradient(const Hwp50Gradient& g, int32_t width, int32_t height,
                        int32_t transparency, class KrFillFormat* fill);

// Fills `props` (reset first) from character shape `id`. Face names go into
// `fonts` (null: the font fields stay 0).
void Hwp50CharShapeToProps(const Hwp50DocInfo& info, uint32_t id, KwpFontTable* fonts,
                           KwpCharProps* props);

// Fills `props` (reset first) from paragraph shape `id`.
void Hwp50ParaShapeToProps(const Hwp50DocInfo& info, uint32_t id, KwpParaProps* props);
