// Guide formulas and vertex evaluation: turns the vertices of a built
// geometry into points in twips. Guides follow the shape-guide record of the
// Office drawing format: an operation with three parameters, each a signed
// 16-bit constant or a reference (a guide 0x400 + n, the coordinate space
// 1, 2, 11, 12, 320..323, the adjust values 327..336).
//
// A guide that refers to itself, to a guide in evaluation, or that lies more
// than 256 references deep gives 0; every guide is computed at most once per
// evaluation, zero results included; results that are not finite give 0.
#pragma once

#include <cstdint>

#include "graphics/shape/KrShapeGeometryData.h"

struct ShapeGeometryContext;

constexpr int32_t kGuideMaxDepth = 256;

double guideValue(ShapeGeometryContext* ctx, uint32_t index);
double operandValue(ShapeGeometryContext* ctx, int16_t parameter, bool reference);
double evaluateFormula(ShapeGeometryContext* ctx, const GeometryGuide& guide);
// One vertex coordinate in twips (axis 0 x, 1 y).
int32_t vertexCoordinate(ShapeGeometryContext* ctx, const GeometryOperand& operand, int32_t axis,
                         bool stretch);
// Evaluates every vertex into the context's points; 0 without vertices.
int32_t evaluateVertices(ShapeGeometryContext* ctx, bool stretchX, bool stretchY);
// Replaces the vertices with count constant-coordinate vertices (x, y pairs).
void setPolygonVertices(ShapeGeometryContext* ctx, int32_t count, const int32_t* xy);
