// The codes a diagram's layout part uses for its attribute values: point
// types, iteration axes, algorithm types, constraint and rule types, the
// connection-point bit sets of connectors, and the category code of the
// layout's category list.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The lenient integer reader of the diagram parts: the first run of digits,
// negative when a '-' comes right before it, 0 without digits; saturated to
// 32 bits.
int32_t DgmScanInt(const char* s);
// ptType values: node 0, all 1, asst 2, doc 3, nonAsst 4, nonNorm 5,
// norm 6, parTrans 7, pres 8, sibTrans 9; others give `current`.
uint8_t DgmPointTypeCode(const char* value, uint8_t current);
// axis values: none 0, ancst 1, ancstOrSelf 2, ch 3, des 5, desOrSelf 6,
// follow 7, followSib 8, par 9, precedSib 11, root 12, self 13, preced 14;
// others give `current`.
uint8_t DgmAxisCode(const char* value, uint8_t current);
// alg types: composite 1, conn 2, cycle 3, hierChild 4, hierRoot 5, lin 6,
// pyra 7, snake 8, sp 9, tx 10; others 0.
int32_t DgmAlgorithmTypeCode(const char* value);
// Constraint and rule types (none 0 ... userA 35 ... userZ 60, w 61,
// wArH 62, wOff 63); names outside the list 0.
uint8_t DgmConstraintTypeCode(const char* value);
// Connection points of begPts / endPts: auto 0, ctr 8, radial 64, else the
// bits of a list of bCtr 1, bL 2, bR 4, midL 16, midR 32, tCtr 128, tL 256,
// tR 512 (split at spaces and commas).
int32_t DgmConnectionPoints(const char* value);
// The category code of a layout's categories (value, priority pairs): the
// value plus priority / 10 of the first pair with the wanted value (with a
// wanted value of 0, the first pair); 0 without a match.
int32_t DgmCategoryCode(const std::vector<std::pair<int32_t, int16_t>>& categories, int32_t wanted);

// Preset shape codes of layout shapes: the geometry table's number of the
// name, 212 for "conn" (connectors, never drawn), 1 for unknown names.
constexpr int32_t kDgmKindConn = 212;
int32_t DgmPresetKind(const char* name);
// The name of the preset codes the connector routing chooses (null for
// other codes).
const char* DgmPresetName(int32_t kind);
