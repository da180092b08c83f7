// The packed view-property word of viewports and the view. Property 12 (the
// drawing-grid spacing in millimetres) is a 4-bit value held in bits 24-27;
// every other property below 24 is one bit at its own number.
#pragma once

#include <cstdint>

constexpr int32_t kKwpViewPropGrid = 9;
constexpr int32_t kKwpViewPropGridSpacing = 12;

int32_t KwpGetViewProp(uint32_t word, int32_t property);
void KwpSetViewProp(uint32_t* word, int32_t property, int32_t value);
// Properties 4, 5, 6, 10, 11, 21, 22 and 23 set, grid spacing 15 mm.
uint32_t KwpDefaultViewProps();
