// The format groups of the host's format panel read from and written to a
// shape format, as every document kind's objects share them: fill, line
// colour, line style, shadow, reflection and glow. A null group resets its
// property to the default. Transparency percent p and alpha a convert as
// a = 255 - p x 255 / 100 (p held to 0-100) and p = (255 - a) x 100 / 255;
// effect lengths are thousandths of a twip (1 point = 20,000), angles
// 60,000ths of a degree, percentages thousandths of a percent.
#pragma once

#include <cstdint>

#include "graphics/shape/KrFrameFormatRecords.h"

class KrShapeFormat;

// How the host's dash types 2 and 3 land on a package's shapes: the sheets
// move type 3 one code up, the word processor types 2 and 3.
enum class KrDashNumbering { kSheet, kWord };

// How the readers give a transparency percent and an effect distance back:
// the sheets truncate (p = (255 - a) x 100 / 255 cut to a whole percent),
// the word processor rounds to the nearest percent and its reflection
// distance to whole points.
enum class KrPercentReading { kTruncated, kRounded };

// The most bytes of pixels a picture from the host may have.
constexpr uint32_t kKrMaxHostPixelBytes = 128u << 20;
// The bits a pixel of the host's format takes (1 RGBA 8888: 32, 2 RGB 565:
// 16), or 0 for another format, an empty size or more than
// kKrMaxHostPixelBytes of pixels.
int32_t KrHostPixelBits(int32_t format, int32_t width, int32_t height);
// The host's pixels of a fill's picture block (source kind 2, or a
// texture: kind 0 with a texture type) encoded into an engine-heap image
// file: RGBA 8888 as PNG, RGB 565 as JPEG. Null for a file source, another
// pixel format, no address, an empty size, more than kKrMaxHostPixelBytes
// or a failed encoding. `tiled` tells a texture.
uint8_t* KrFrameEncodeHostPixels(const KR_FRAME_FORMAT_FILL_PICTURE& block, uint32_t* size, bool* tiled);

// Appliers: 1 when the property was set (the line style: when its arrow
// record exists at the end; the other fields are written either way).
int32_t KrFrameSetFill(KrShapeFormat& format, const KR_FRAME_FORMAT_FILL* group);
int32_t KrFrameSetLineColor(KrShapeFormat& format, const KR_FRAME_FORMAT_LINE_COLOR* group);
// `openPath`: the shape may take arrow ends (a line or an open path).
int32_t KrFrameSetLineStyle(KrShapeFormat& format, const KR_FRAME_FORMAT_LINE_STYLE* group, bool openPath,
                            KrDashNumbering dashes);
int32_t KrFrameSetShadow(KrShapeFormat& format, const KR_FRAME_FORMAT_SHADOW* group);
int32_t KrFrameSetReflection(KrShapeFormat& format, const KR_FRAME_FORMAT_REFLECTION* group);
int32_t KrFrameSetGlow(KrShapeFormat& format, const KR_FRAME_FORMAT_GLOW* group);

// The classic shadow record of a shape of a binary document: an offset
// shadow in grey with the group's opacity and offsets (twips), a scaled
// record for a size other than 100 %, and the perspective presets 20, 21,
// 23 and 24. Inner shadows (presets 11-19) have no classic form: the
// record is left without a shadow and the answer is 0. Null or preset 0
// removes the shadow. The reader gives preset 0 without a shadow, else the
// colour, transparency, distance and angle from the offsets (whole
// points), the size from the scale, and the preset the raw record is one
// of (else 1).
int32_t KrFrameSetClassicShadow(KrShapeFormat& format, const KR_FRAME_FORMAT_SHADOW* group);
int32_t KrFrameGetClassicShadow(const KrShapeFormat& format, KR_FRAME_FORMAT_SHADOW* group);
// The shadow by the format's source: DrawingML shadows for a shape read
// from a package, the classic record otherwise.
int32_t KrFrameSetShapeShadow(KrShapeFormat& format, const KR_FRAME_FORMAT_SHADOW* group);
int32_t KrFrameGetShapeShadow(const KrShapeFormat& format, KR_FRAME_FORMAT_SHADOW* group,
                              KrPercentReading reading = KrPercentReading::kTruncated);

// Readers into a group the caller cleared: 1.
int32_t KrFrameGetFill(const KrShapeFormat& format, KR_FRAME_FORMAT_FILL* group,
                       KrPercentReading reading = KrPercentReading::kTruncated);
int32_t KrFrameGetLineColor(const KrShapeFormat& format, KR_FRAME_FORMAT_LINE_COLOR* group);
int32_t KrFrameGetLineStyle(const KrShapeFormat& format, KR_FRAME_FORMAT_LINE_STYLE* group, KrDashNumbering dashes);
int32_t KrFrameGetShadow(const KrShapeFormat& format, KR_FRAME_FORMAT_SHADOW* group,
                         KrPercentReading reading = KrPercentReading::kTruncated);
int32_t KrFrameGetReflection(const KrShapeFormat& format, KR_FRAME_FORMAT_REFLECTION* group,
                             KrPercentReading reading = KrPercentReading::kTruncated);
int32_t KrFrameGetGlow(const KrShapeFormat& format, KR_FRAME_FORMAT_GLOW* group);
