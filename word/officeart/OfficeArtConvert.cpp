// The properties of an OfficeArt shape carried over into its frame and
// shape format: text-box margins and anchoring, text-effect text, fill,
// line, shadow, wrap distances, hyperlink and the frame's flags. Each group
// is walked whole so that the complex data stay in step with the table.
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/frames/KwpFrame.h"
#include "word/officeart/OfficeArtReader.h"

namespace {

uint32_t U32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The whole part of a signed 16.16 fixed-point number, rounded down: 0xFFA60000 gives -90, and
// 0xFFFF8000 (minus one half) gives -1.
int32_t HighHalf(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v >> 16)); }

// EMU to twips, rounded half away from zero.
int32_t EmuToTwips(uint32_t value) {
  // Read as signed so that negative distances survive, and widened because the product with 1440
  // can pass 32 bits. 914400 EMU make 1440 twips: 91440 gives 144 and -91440 gives -144.
  const int64_t v = static_cast<int32_t>(value);
  const int64_t scaled = v * 1440;
  const int64_t q = scaled >= 0 ? (scaled + 457200) / 914400 : -((-scaled + 457200) / 914400);
  return static_cast<int32_t>(q);
}

// 0..65536 as 0..255, rounded.
int32_t Opacity(uint32_t value) {
  // 32768 becomes (32768 * 255 + 32768) / 65536 = 128; values above 65536 end at 255.
  const uint64_t a = (static_cast<uint64_t>(value) * 255 + 32768) / 65536;
  return a > 255 ? 255 : static_cast<int32_t>(a);
}

// A colour value: plain RGB, a system colour reference, else the fallback.
uint32_t ColourOf(uint32_t v, uint32_t fallback) {
  const uint32_t top = v >> 24;
  if (top == 0) return v & 0xFFFFFF;
  // A system colour of the table; other references (scheme colours,
  // colours of other properties) have no value here.
  if ((v & 0x10000000u) != 0 && top != 0xFF && (v & 0xFF) < 16) {
    return KrResolveColorRef(v) & 0xFFFFFF;
  }
  return fallback;
}

// UTF-16 units of complex data, at most `limit`, ending at a 0 unit.
KrString UnitsOf(const uint8_t* data, uint32_t size, uint32_t limit) {
  KrString out;
  if (data == nullptr) return out;
  // The limit counts UTF-16 units, not bytes, and an odd last byte is dropped.
  uint32_t n = size / 2;
  if (n > limit) n = limit;
  KrTypedArray<KrChar> units;
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t u = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (u == 0) break;
    KrChar c;
    c.ucs = u;
    // When memory runs out, the units gathered so far are still returned.
    if (!units.append(c)) break;
  }
  if (units.count() > 0) out = KrString(units.elementAt(0), units.count());
  return out;
}

// Focus adjustment of the gradient styles.
int32_t FocusStyle(int32_t style, int32_t focus) {
  struct Row {
    int32_t style, focus0, focus50, focusMinus50;
  };
  static const Row kRows[] = {{0, 1, 5, 4}, {2, 3, 6, 7}, {8, 9, 13, 12}, {10, 11, 15, 14},
                              {41, 40, 41, 41}};
  // A style without a row, or a focus other than 0, 50 and -50, comes back unchanged. Style 2 with
  // focus 50 becomes 6, and style 41 with focus 0 becomes 40.
  for (const Row& r : kRows) {
    if (r.style != style) continue;
    if (focus == 0) return r.focus0;
    if (focus == 50) return r.focus50;
    if (focus == -50) return r.focusMinus50;
  }
  return style;
}

// The back colour a modified-colour value names.
uint32_t ModifiedColour(uint32_t v, uint32_t fill, uint32_t line) {
  // The low byte names the base colour, the next byte the operation, the third its strength.
  // Whatever is not understood here gives white. Base 0xF2 returns the line colour as it is,
  // without applying the operation.
  if ((v & 0x10000000u) == 0) return 0xFFFFFF;
  const uint32_t base = v & 0xFF;
  if (base == 0xF2) return line;
  if (base != 0xF0) return 0xFFFFFF;
  const uint32_t op = (v >> 8) & 0xFF, p = (v >> 16) & 0xFF;
  uint32_t out = 0;
  // Each colour byte is scaled by itself: operation 1 moves it towards 0, operation 2 towards 255.
  // With fill 0x804020 and value 0x108001F0 the strength is 128, so the bytes 0x80, 0x40 and 0x20
  // become 0x40, 0x20 and 0x10.
  for (int k = 0; k < 3; ++k) {
    const uint32_t c = (fill >> (8 * k)) & 0xFF;
    uint32_t r;
    if (op == 1) {
      r = c * p / 255;
    } else if (op == 2) {
      r = 255 - (255 - c) * p / 255;
    } else {
      return 0xFFFFFF;
    }
    out |= (r & 0xFF) << (8 * k);
  }
  return out;
}

// Maps the file's arrowhead number to the line format's own. Numbers from 6 up give 0, which
// applyProperties takes as no arrowhead.
int32_t ArrowKind(uint32_t v) {
  static const int32_t kKinds[] = {0, 1, 3, 4, 5, 2};
  return v < 6 ? kKinds[v] : 0;
}

// Packs width and length, each 0 to 2, into one number from 1 to 9, width counting in threes. A
// side not given (-1) counts as 1, so two missing sides give 1 + 3 + 1 = 5; a value out of range
// gives 1.
int32_t ArrowSize(int32_t width, int32_t length) {
  if (width == -1) width = 1;
  if (length == -1) length = 1;
  if (width < 0 || width > 2 || length < 0 || length > 2) return 1;
  return 1 + 3 * width + length;
}

// The extrusion record's fields from group 10.
void ApplyExtrusion(ShapeExtrusion* e, uint16_t id, uint32_t v) {
  const int32_t value = static_cast<int32_t>(v);
  switch (id) {
    // This and the next field arrive as 16.16 fixed-point numbers, of which only the whole part is
    // kept.
    case 640: e->m_dSpecularity = HighHalf(v); break;
    case 641: e->m_dDiffusity = HighHalf(v); break;
    case 642: e->m_nShininess = value; break;
    case 643: e->m_nEdgeThickness = value; break;
    case 644: e->m_nForeDepth = value; break;
    case 645: e->m_nBackDepth = value; break;
    case 646: e->m_nExtrudePlane = value; break;
    case 647: e->m_nColor = value; break;
    case 648: e->m_nColorMode = value; break;
    case 700: e->m_bFlag1 = static_cast<uint8_t>(v); break;
    case 701: e->m_bMetal = static_cast<uint8_t>(v); break;
    case 702: e->m_bFlag3 = static_cast<uint8_t>(v); break;
    // The flag word is stored whole because convertShape later tests it for kExtrusionOn to decide
    // whether the shape draws in 3-D.
    case 703: e->m_nFlags = v; break;
    default: break;
  }
}

// The view record's fields from group 11.
void ApplyExtrusionView(ShapeExtrusionView* w, uint16_t id, uint32_t v) {
  const int32_t value = static_cast<int32_t>(v);
  switch (id) {
    case 704: w->m_dRotationY = HighHalf(v); break;
    case 705: w->m_dRotationX = HighHalf(v); break;
    case 706: w->m_nRotationAxisX = value; break;
    case 707: w->m_nRotationAxisY = value; break;
    case 708: w->m_nRotationAxisZ = value; break;
    case 709: w->m_dRotationAngle = HighHalf(v); break;
    case 710: w->m_dRotationCenterX = value; break;
    case 711: w->m_dRotationCenterY = value; break;
    case 712: w->m_nRotationCenterZ = value; break;
    case 713: w->m_nRenderMode = value; break;
    case 714: w->m_dTolerance = value; break;
    case 715: w->m_nViewpointX = value; break;
    case 716: w->m_nViewpointY = value; break;
    case 717: w->m_nViewpointZ = value; break;
    case 718: w->m_dOriginX = value; break;
    case 719: w->m_dOriginY = value; break;
    case 720: w->m_dSkewAngle = HighHalf(v); break;
    case 721: w->m_nSkewAmount = value; break;
    // The floating divisor keeps the fraction: 32768 is stored as 0.5.
    case 722: w->m_dAmbient = value / 65536.0; break;
    case 723: w->m_nKeyLightX = value; break;
    case 724: w->m_nKeyLightY = value; break;
    // Multiplied in 64 bits so that a large value cannot overflow a signed 32-bit product before
    // it is narrowed again.
    case 725: w->m_nKeyLightZ = static_cast<int32_t>(static_cast<int64_t>(value) * 5); break;
    case 726: w->m_dKeyLightLevel = value / 32768; break;
    case 727: w->m_nFillLightX = value; break;
    case 728: w->m_nFillLightY = value; break;
    case 729: w->m_nFillLightZ = static_cast<int32_t>(static_cast<int64_t>(value) * 5); break;
    case 730: w->m_dFillLightLevel = value / 32768; break;
    case 763: w->m_bConstrainRotation = static_cast<uint8_t>(v); break;
    case 764: w->m_bRotationCenterAuto = static_cast<uint8_t>(v); break;
    case 765: w->m_bParallel = static_cast<uint8_t>(v); break;
    case 766: w->m_bKeyHarsh = static_cast<uint8_t>(v); break;
    case 767: w->m_nStyleFlags = v; break;
    default: break;
  }
}

}  // namespace

void OfficeArtReader::skipComplex(const OfficeArtProperty& property, int32_t elementSize,
                                  uint32_t count) {
  (void)elementSize;
  (void)count;
  // Takes the property's complex data and drops them; the call matters only because it moves the
  // set's reading position past them. A plain property takes up no such data and is left alone.
  if (m_pSet == nullptr || !property.isComplex()) return;
  uint32_t size = 0;
  m_pSet->takeComplex(property, &size);
}

// Converts one shape in three steps: resets the conversion record, runs applyProperties over one
// or both property sets, then copies the record into the frame's flags and margins.
// applyProperties writes fill, line and text-box values straight to the format and the frame, so
// only what is gathered in m_conversion waits for the last step.
void OfficeArtReader::convertShape(KwpFrame* frame, const OfficeArtShape* shape,
                                   OfficeArtStream* stream) {
  if (frame == nullptr || shape == nullptr) return;
  // Only the two group frame types get a shape format made for them; another frame without one is
  // left unconverted by the test below.
  if ((frame->m_nType == kKwpFrameGroup2 || frame->m_nType == kKwpFrameGroup) &&
      frame->shapeFormat() == nullptr) {
    KrShape* made = KrShape::create(0, frame->m_rect);
    if (made == nullptr) return;
    frame->setShapeFormat(made);
  }
  // Every shape format of the word processor is a KrShape.
  auto* format = static_cast<KrShape*>(frame->shapeFormat());
  if (format == nullptr) return;
  // The pointer is put back at the end, so a conversion already under way for another shape finds
  // its own current shape again.
  OfficeArtShape* const previous = m_pCurrent;
  m_pCurrent = const_cast<OfficeArtShape*>(shape);
  // Both records start empty, so nothing gathered for an earlier shape reaches this one.
  m_conversion = OfficeArtConversion();
  m_geometryText = OfficeArtGeometryText();
  // Seeds the flag from the frame's two low bits, since the write-back below replaces them.
  // Without this, a shape that lacks the 1280 property would clear them. A frame value of 2 or 3
  // comes back as 1.
  m_conversion.flagC = (frame->m_nFlags1 & 3) != 0 ? 1 : 0;
  if (shape->props != nullptr) {
    // Set before applyProperties runs, which picks the default fill type and the picture name from
    // these two flags.
    m_conversion.pictureFill = shape->props->m_bPictureFill != 0 ? 1 : 0;
    m_conversion.isPicture = shape->isPicture;
    // props2 goes first, so that where both sets give the same property the value from props,
    // applied second, is the one left.
    if (shape->props2 != nullptr) {
      m_pSet = shape->props2;
      applyProperties(format, stream, frame);
    }
    m_pSet = shape->props;
    applyProperties(format, stream, frame);
  } else if (shape->props2 != nullptr) {
    m_pSet = shape->props2;
    applyProperties(format, stream, frame);
    // Set after the pass, so it replaces whatever fill type the secondary set chose.
    format->m_fill.m_nType = m_nDocKind == 11 ? kFillNone : kFillSolid;
  }
  m_pSet = nullptr;
  m_pCurrent = previous;
  // A shape without properties leaves the frame's flags and margins untouched.
  if (shape->props == nullptr && shape->props2 == nullptr) return;
  // A body switched on by the 3-D properties makes the shape draw in 3-D
  // (a view without its body switched on stays a record).
  if (format->m_pExtrusion != nullptr &&
      (format->m_pExtrusion->m_nFlags & kExtrusionOn) == kExtrusionOn) {
    try {
      format->ensureExtrusion();
    } catch (const std::bad_alloc&) {
      // When memory runs out, the 3-D part is given up and the rest of the conversion goes on.
      format->removeExtrusion();
    }
  }
  // The conversion record onto the frame.
  const OfficeArtConversion& c = m_conversion;
  // These two flags are only switched on here; a frame that already has them keeps them. The
  // flagC, picture and flagE bits below are rewritten either way.
  if (c.lockA) frame->m_nFlags0 = static_cast<uint8_t>(frame->m_nFlags0 | 0x02);
  if (c.hasLink) frame->m_nFlags3 = static_cast<uint8_t>(frame->m_nFlags3 | 0x01);
  frame->m_nFlags1 = static_cast<uint8_t>((frame->m_nFlags1 & ~0x03) | (c.flagC & 3));
  const uint8_t picture = c.pictureFill ? 1 : c.isPicture;
  // Group 7 of applyProperties tests this same bit earlier, so there it still sees the frame's
  // value from before this conversion.
  frame->m_nFlags1 = static_cast<uint8_t>((frame->m_nFlags1 & 0x7F) | (picture ? 0x80 : 0));
  frame->m_nFlags6 = static_cast<uint8_t>((frame->m_nFlags6 & ~0x20) | (c.flagE ? 0x20 : 0));
  if (c.flagD) frame->m_nFlags2 = static_cast<uint8_t>(frame->m_nFlags2 | 0x08);
  for (int k = 0; k < 4; ++k) {
    // A distance of 0 means nothing to carry over: the frame keeps the margin it has.
    if (c.wrap[k] != 0) frame->m_outerMargins[k] = c.wrap[k];
  }
}

// Applies the set in m_pSet to the shape and, where one is given, the frame. Groups are handled in
// rising order because takeComplex hands out the complex data one after another. A new case must
// therefore keep the take call at the head of its loop, even where the data are not used; leaving
// it out would give later properties the wrong bytes.
void OfficeArtReader::applyProperties(KrShape* format, OfficeArtStream* stream, KwpFrame* frame) {
  OfficeArtPropertySet* set = m_pSet;
  if (set == nullptr || format == nullptr) return;
  // Reading starts again from the first complex data, whatever position an earlier pass over the
  // set left.
  set->m_nComplexPos = 0;
  const int32_t shapeType = m_pCurrent != nullptr ? m_pCurrent->shapeType : -1;
  // The complex data of a property taken in table order (null when it has
  // none or it does not lie in the block).
  auto take = [set](const OfficeArtProperty& p, uint32_t* size) -> const uint8_t* {
    *size = 0;
    return p.isComplex() ? set->takeComplex(p, size) : nullptr;
  };
  // For groups with nothing to convert: it only moves the complex position past their data.
  auto walk = [&](int32_t g) {
    const KrTypedArray<OfficeArtProperty>& list = set->group(g);
    for (uint32_t i = 0; i < list.count(); ++i) skipComplex(*list.elementAt(i), 0, 0);
  };

  // Group 0: turn and flips of the transform.
  {
    const KrTypedArray<OfficeArtProperty>& list = set->group(0);
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      take(p, &size);
      if (p.number() == 4) {
        // The remainder keeps the sign, so negative turns are lifted into 0 to 359: -90 becomes
        // 270, and 450 becomes 90.
        int32_t r = HighHalf(p.value) % 360;
        if (r < 0) r += 360;
        format->m_nRotation = r;
      } else if (p.number() == 62) {
        format->m_bFlipH = p.value != 0 ? 1 : 0;
      } else if (p.number() == 63) {
        format->m_bFlipV = p.value != 0 ? 1 : 0;
      }
    }
  }
  walk(1);
  // Group 2: the text box.
  if (frame != nullptr) {
    const KrTypedArray<OfficeArtProperty>& list = set->group(2);
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      take(p, &size);
      const uint32_t v = p.value;
      switch (p.number()) {
        case 129: case 130: case 131: case 132:
          // Properties 129 to 132 fill insets 0 to 3 in the same order.
          frame->m_textInsets[p.number() - 129] = EmuToTwips(v);
          break;
        case 133:
          // Wrap mode 2 clears the bit, the other known modes set it, and an unknown value leaves
          // the frame as it is.
          if (v == 0 || v == 1 || v == 3 || v == 4) {
            frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 | 0x10);
          } else if (v == 2) {
            frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 & ~0x10);
          }
          break;
        case 135: {
          uint8_t anchor = 0;
          if (v == 1 || v == 4) anchor = 4;
          if (v == 2 || v == 5 || v == 7 || v == 9) anchor = 8;
          // Both anchor bits are cleared first, so value 0, or one not listed above, ends with
          // neither set.
          frame->m_nFlags0 = static_cast<uint8_t>((frame->m_nFlags0 & ~0x0C) | anchor);
          break;
        }
        case 136:
          // Values 1 to 3 make the text vertical and pick its direction from the table; 4 puts it
          // back to horizontal. Value 0 and those above 4 change nothing.
          if (v >= 1 && v <= 3) {
            static const uint8_t kDirection[] = {2, 4, 3};
            frame->m_nVertical = 1;
            frame->m_nDirection2 = kDirection[v - 1];
          } else if (v == 4) {
            frame->m_nVertical = 0;
            frame->m_nDirection2 = 1;
          }
          break;
        default:
          break;
      }
    }
  } else {
    walk(2);
  }
  // Group 3: the text of a text effect.
  {
    const KrTypedArray<OfficeArtProperty>& list = set->group(3);
    const bool textArt = format->isTextEffect();
    // An existing text path is the importer's own reading of the text.
    const bool makePath = textArt && format->m_pTextPath == nullptr && list.count() > 0;
    // Stays null when no path is to be made or memory runs out. The loop below still runs then, so
    // that the group's complex data are taken.
    ShapeTextPath* path = nullptr;
    if (makePath) {
      path = new (std::nothrow) ShapeTextPath();
      if (path != nullptr) path->m_nAlign = 0;
    }
    if (!textArt && list.count() > 0) m_geometryText.given = true;
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      const uint8_t* data = take(p, &size);
      const uint32_t v = p.value;
      int32_t align = 0;
      // The file's alignment numbers 1 and 2 are swapped in the model, 3 stays 3, and the rest
      // give 0. Both branches below use the result.
      if (v == 1) align = 2;
      if (v == 2) align = 1;
      if (v == 3) align = 3;
      if (textArt) {
        // Skipping is harmless here because take has already moved past this property's data.
        if (path == nullptr) continue;
        switch (p.number()) {
          case 192: {
            KrString more = UnitsOf(data, size, v / 2);
            path->m_strText += more;
            break;
          }
          case 194: path->m_nAlign = align; break;
          // The whole points times 10: 0x00240000 is 36 points and gives 360.
          case 195: path->m_nSize = HighHalf(v) * 20 / 2; break;
          case 242: path->m_bVertical = 1; break;
          case 250: path->m_bBold = 1; break;
          case 251: path->m_bItalic = 1; break;
          case 252: path->m_bUnderline = 1; break;
          case 255: path->m_bStrike = 1; break;
          default: break;
        }
        continue;
      }
      OfficeArtGeometryText& t = m_geometryText;
      switch (p.number()) {
        case 192: t.text = UnitsOf(data, size, v / 2); break;
        // A value above 3 keeps the alignment already held instead of falling back to 0.
        case 194: t.align = static_cast<uint8_t>(v <= 3 ? align : t.align); break;
        case 195: t.size = HighHalf(v) * 20 / 2; break;
        case 197: {
          KrTypedArray<KrChar> units;
          const uint32_t n = data != nullptr ? (size / 2 < v / 2 ? size / 2 : v / 2) : 0;
          for (uint32_t k = 0; k < n; ++k) {
            const uint16_t u = static_cast<uint16_t>(data[2 * k] | (data[2 * k + 1] << 8));
            // The font name ends at the first 0 unit, and also at 0xF0, an en dash or a curly
            // double quote, so only the part before such a character is kept.
            if (u == 0 || u == 0xF0 || u == 0x2013 || u == 0x201C || u == 0x201D) break;
            KrChar c;
            c.ucs = u;
            if (!units.append(c)) break;
          }
          t.font = units.count() > 0 ? KrString(units.elementAt(0), units.count()) : KrString();
          break;
        }
        case 250: t.bold = 1; break;
        case 251: t.italic = 1; break;
        default: break;
      }
    }
    if (m_geometryText.given) {
      // The raw property value is kept here, without going through ColourOf as the shape's own
      // fill colour does.
      if (const OfficeArtProperty* fill = set->find(385)) m_geometryText.fillColor = fill->value;
      if (set->find(513) != nullptr) m_geometryText.shadow = 1;
    }
    if (path != nullptr) {
      // With text, the path passes to the shape format; an empty one is deleted here, so the shape
      // does not end up with a text path that has nothing to show.
      if (path->m_strText.length() > 0) {
        format->m_pTextPath = path;
      } else {
        delete path;
      }
    }
  }
  // These two calls stand between groups 3 and 6 and the complex position is not reset afterwards,
  // so group 6 goes on from wherever they leave it.
  applyBlip(format, stream);
  applyGeometry(format);
  // Group 6: the fill.
  {
    KrFillFormat& fill = format->m_fill;
    const KrTypedArray<OfficeArtProperty>& list = set->group(6);
    // Without fill properties the type must still be settled: none for document kind 11 and shape
    // types 19, 20 and 32, otherwise a picture or solid fill according to the flag set in
    // convertShape.
    if (list.count() == 0) {
      if (m_nDocKind == 11 || shapeType == 19 || shapeType == 20 || shapeType == 32) {
        fill.m_nType = kFillNone;
      } else {
        fill.m_nType = m_conversion.pictureFill ? kFillPicture : kFillSolid;
      }
    }
    // Filled by 396 and used by 447, so it counts only when 396 comes earlier in the list.
    int32_t focus = 0;
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      const uint8_t* data = take(p, &size);
      const uint32_t v = p.value;
      switch (p.number()) {
        case 384:
          switch (v) {
            case 0: fill.m_nType = kFillSolid; break;
            case 1: fill.m_nType = kFillPattern; break;
            case 2:
              fill.m_nType = kFillPicture;
              fill.m_bTile = 1;
              break;
            case 3: fill.m_nType = kFillPicture; break;
            case 4: case 7: case 8:
              fill.m_nType = kFillGradient;
              // A starting style: an angle in property 395 replaces it. Styles 20 and 41, set
              // below, are not turned by the angle.
              fill.m_nGradientStyle = 2;
              break;
            case 5:
              fill.m_nType = kFillGradient;
              fill.m_nGradientStyle = 20;
              break;
            case 6:
              fill.m_nType = kFillGradient;
              fill.m_nGradientStyle = 41;
              break;
            default: fill.m_nType = kFillSolid; break;
          }
          break;
        case 385: fill.m_crColor = ColourOf(v, 0xFFFFFF); break;
        case 386: fill.m_nAlpha = Opacity(v); break;
        case 387: {
          // A top byte of 0 or 255 means plain RGB; those between name a modified colour. The
          // modification works on the fill colour as it stands now, so a fill colour later in the
          // list would not affect it. The line colour is likewise the one held before group 7.
          const uint32_t top = v >> 24;
          fill.m_crBackColor =
              top >= 1 && top <= 254
                  ? ModifiedColour(v, fill.m_crColor & 0xFFFFFF, format->m_line.m_crColor)
                  : (v & 0xFFFFFF);
          break;
        }
        case 390:
          // The property counts pictures from 1, with 0 for none, while the store counts from 0.
          // An index past the end is moved to the last picture: with three pictures, value 9 gives
          // index 2.
          if (v > 0) {
            uint32_t index = v - 1;
            if (m_blips.count() > 0 && index >= m_blips.count()) index = m_blips.count() - 1;
            // Depends on the fill type set so far, so 384 has to come before this property for the
            // picture or pattern to be taken.
            if (fill.m_nType == kFillPicture) {
              fill.picture()->m_nBlipIndex = static_cast<int32_t>(index);
              registerPicture(format, index, stream, true);
            } else if (fill.m_nType == kFillPattern && stream != nullptr) {
              uint8_t* file = nullptr;
              uint32_t fileSize = 0;
              KrDib* image = loadBlip(nullptr, index, stream, false, 0xFCFCFC, true, &file,
                                      &fileSize);
              // The pattern is built from the file bytes, so both the bytes and the loaded image
              // are released here once that is done.
              fill.setPattern(OfficeArtPatternFromFile(file, fileSize));
              KrFree(file);
              OfficeArtReleaseImage(image);
            }
          }
          break;
        case 395: {
          const int32_t style = fill.m_nGradientStyle;
          if (style == 20 || style == 40 || style == 41) break;
          const int32_t h = HighHalf(v);
          // Turns the file's angle into the model's, in 0 to 359. Angle 0 gives 90, index 2 and
          // style 2; -45 gives -45, then 315, index 7 and style 10. An angle of 30 gives 60, no
          // multiple of 45, so the style is 60 and the angle is stored.
          int32_t a = (h < 0 ? -90 - h : 90 - h) % 360;
          if (a < 0) a += 360;
          static const int32_t kStyles[8] = {0, 8, 2, 11, 1, 9, 3, 10};
          if (a % 45 == 0) {
            fill.m_nGradientStyle = kStyles[a / 45];
          } else {
            fill.m_nGradientStyle = 60;
            fill.m_nAngle = a;
          }
          fill.m_nType = kFillGradient;
          break;
        }
        case 396: focus = static_cast<int32_t>(v); break;
        case 397:
          // This property and 398 pick one of four variants: 20 becomes 21 here, then 398 turns 20
          // into 22 and 21 into 23. With both present, 20 goes to 21 and on to 23.
          if (fill.m_nGradientStyle == 20) {
            fill.m_nGradientStyle = 21;
            fill.m_nType = kFillGradient;
          }
          break;
        case 398:
          if (fill.m_nGradientStyle == 20 || fill.m_nGradientStyle == 21) {
            fill.m_nGradientStyle = fill.m_nGradientStyle == 20 ? 22 : 23;
            fill.m_nType = kFillGradient;
          }
          break;
        case 407:
          // The array has a 6-byte head, with the count first, then 8 bytes per stop: the colour
          // and a 16.16 position. Value 14 is therefore the shortest array with one stop.
          if (data != nullptr && v >= 14 && size >= 6) {
            const uint32_t count = static_cast<uint16_t>(data[0] | (data[1] << 8));
            // The count must agree with the declared length and fit the data present, or no stop
            // is added. A value of 22 asks for (22 - 6) / 8 = 2 stops.
            if (count != (v - 6) / 8 || 6 + uint64_t{count} * 8 > size) break;
            for (uint32_t k = 0; k < count; ++k) {
              const uint8_t* e = data + 6 + 8 * k;
              // The position becomes a whole percentage: 0x8000 gives 50, and anything past 100 is
              // held at 100.
              const uint64_t at = static_cast<uint64_t>(U32(e + 4)) * 100 / 65536;
              fill.addGradientStop(static_cast<uint8_t>(at > 100 ? 100 : at),
                                   ColourOf(U32(e), 0xFFFFFF), 0, 0);
            }
          }
          break;
        case 447: {
          // Style 60 carries its own angle and has no focus variants, so it is passed over.
          if (fill.m_nType == kFillGradient && fill.m_nGradientStyle != 60) {
            const int32_t adjusted = FocusStyle(fill.m_nGradientStyle, focus);
            if (adjusted != fill.m_nGradientStyle) {
              fill.m_nGradientStyle = adjusted;
              fill.m_nType = kFillGradient;
            }
          }
          // Fill types in this range keep their type whatever the flags say.
          if (fill.m_nType >= kFillPattern && fill.m_nType <= kFillViewPicture) break;
          // The first test can only turn no fill into a solid one. Otherwise bit 0x10 decides:
          // 0x100000 removes the fill, while 0x100010 makes a missing one solid and leaves a
          // gradient alone.
          if ((v & 0x20000) != 0 && (v & 0x2) != 0) {
            if (fill.m_nType == kFillNone) fill.m_nType = kFillSolid;
          } else if ((v & 0x10) == 0) {
            fill.m_nType = kFillNone;
          } else if (fill.m_nType == kFillNone) {
            fill.m_nType = kFillSolid;
          }
          break;
        }
        default:
          break;
      }
    }
  }
  // Group 7: the line.
  {
    KrLineFormat& line = format->m_line;
    const KrTypedArray<OfficeArtProperty>& list = set->group(7);
    // A picture or embedded frame already marked as a picture gets no line when the set says
    // nothing about one.
    if (list.count() == 0 && frame != nullptr && (frame->m_nFlags1 & 0x80) != 0 &&
        (frame->m_nType == kKwpFramePicture || frame->m_nType == kKwpFrameEmbedded)) {
      line.m_nCompound = 0;
    }
    // Remembers that property 462 was seen, so that 511 does not put the style back to 1 and lose
    // the dashes.
    bool dashing = false;
    int32_t startKind = 0, endKind = 0;
    // Arrowhead kinds and sizes come as separate properties, so they are collected here and
    // applied after the loop; -1 marks a size not given.
    int32_t sizes[4] = {-1, -1, -1, -1};
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      take(p, &size);
      const uint32_t v = p.value;
      switch (p.number()) {
        case 448:
          line.m_crColor = ColourOf(v, 0);
          // A colour alone switches the line on and makes it solid. A dash style read earlier in
          // the list would be lost here.
          line.m_nCompound = 1;
          line.m_nStyle = 1;
          break;
        case 449: line.m_nAlpha = Opacity(v); break;
        case 450:
          // The outline of text art takes the line's back colour.
          if (format->isTextEffect()) line.m_crColor = ColourOf(v, 0);
          break;
        case 452: line.m_nCompound = 1; break;
        case 459:
          // 635 EMU make one twip, so 9525 is stored as 15.
          line.m_nWidth = static_cast<int32_t>(v / 635);
          line.m_bHasWidth = 1;
          break;
        case 461:
          // Shifted by one because 0 in the model means no line: file values 0 to 4 become 1 to 5.
          if (v <= 4) line.m_nCompound = static_cast<uint8_t>(v + 1);
          break;
        case 462: {
          static const uint8_t kDash[11] = {1, 5, 3, 6, 11, 3, 5, 8, 6, 9, 10};
          if (v <= 10) line.m_nStyle = kDash[v];
          dashing = true;
          break;
        }
        case 464:
          if (shapeType != 1) startKind = ArrowKind(v);
          break;
        case 465:
          if (shapeType != 1) endKind = ArrowKind(v);
          break;
        case 466: case 467: case 468: case 469:
          sizes[p.number() - 466] = static_cast<int32_t>(v);
          break;
        case 470:
          line.m_nJoin = static_cast<uint16_t>(v == 0 ? 4 : v == 2 ? 3 : 1);
          break;
        case 471:
          if (v == 1) {
            line.m_nCap = 1;
          } else if (v == 2) {
            line.m_nCap = 0;
          } else if (v == 0 && line.m_nStyle == 3) {
            line.m_nStyle = 2;
          } else {
            line.m_nCap = 2;
          }
          break;
        case 511:
          // Bit 0x80000 says that bit 0x8 is given. Only a given and clear bit removes the line:
          // 0x80000 does, while 0x80008 and a value without the upper bit switch it on.
          if ((v & 0x80000) != 0 && (v & 0x8) == 0) {
            line.m_nCompound = 0;
          } else {
            if (line.m_nCompound == 0) line.m_nCompound = 1;
            if (!dashing) line.m_nStyle = 1;
          }
          break;
        default:
          break;
      }
    }
    // Sizes without an arrowhead at either end are ignored. With one head present, both ends get a
    // size, the missing values counting as the middle one.
    if (startKind != 0 || endKind != 0) {
      line.setEndKinds(startKind, endKind);
      line.setStartSize(ArrowSize(sizes[0], sizes[1]));
      line.setEndSize(ArrowSize(sizes[2], sizes[3]));
    }
  }
  // Group 8: the classic shadow, kept only when it is on.
  {
    const KrTypedArray<OfficeArtProperty>& list = set->group(8);
    if (list.count() > 0) {
      KrShadowFormat shadow;
      // Starts from the shadow the shape already has, so fields this set does not mention keep
      // their values.
      if (const KrShadowFormat* had = format->m_pShadow) shadow = *had;
      // Only properties 574 and 575 change this. If it stays false, the values read here are
      // dropped and an earlier shadow remains in place.
      bool on = false;
      const bool textArt = format->isTextEffect();
      for (uint32_t i = 0; i < list.count(); ++i) {
        const OfficeArtProperty& p = *list.elementAt(i);
        uint32_t size = 0;
        take(p, &size);
        const uint32_t v = p.value;
        const int32_t scaled = static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(v)) *
                                                    1440 / 575);
        switch (p.number()) {
          case 512: shadow.m_nShadowType = static_cast<int32_t>(v); break;
          case 513: shadow.m_crColor = ColourOf(v, 0x808080); break;
          case 514: shadow.m_crBackColor = ColourOf(v, 0xCBCBCB); break;
          // Cut off rather than rounded as in Opacity: 32768 gives 127 here, not 128.
          case 516: shadow.m_nAlpha = static_cast<int32_t>(static_cast<uint64_t>(v) * 255 / 65536); break;
          case 517: case 518: case 519: case 520: {
            if (textArt) {
              shadow.m_nOffsetX = static_cast<int32_t>(v) / 575;
              break;
            }
            int32_t* slots[4] = {&shadow.m_nOffsetX, &shadow.m_nOffsetY, &shadow.m_nSecondOffsetX,
                                 &shadow.m_nSecondOffsetY};
            *slots[p.number() - 517] = EmuToTwips(v);
            break;
          }
          case 521: shadow.m_nScaleXToX = scaled; break;
          case 522: shadow.m_nScaleYToX = scaled; break;
          case 523: shadow.m_nScaleXToY = scaled; break;
          case 524: shadow.m_nScaleYToY = scaled; break;
          case 525: shadow.m_nPerspectiveX = scaled; break;
          case 526: shadow.m_nPerspectiveY = scaled; break;
          case 527: shadow.m_nWeight = v; break;
          case 528: shadow.m_nOriginX = scaled; break;
          case 529: shadow.m_nOriginY = scaled; break;
          case 574: on = true; break;
          case 575:
            if (textArt) {
              if (v == 0x30000) on = false;
              if (v == 0x20002) on = true;
            } else if ((v & 0x2FFFF) == 0x20000) {
              on = false;
            } else {
              on = true;
              // A type of -1 would leave a shadow that is on without a kind, so it becomes 0.
              if (shadow.m_nShadowType == -1) shadow.m_nShadowType = 0;
            }
            break;
          default:
            break;
        }
      }
      if (on) format->setShadow(shadow);
    }
  }
  // Groups 10 and 11: the extrusion and how it is seen, made on first use.
  for (int32_t g = 10; g <= 11; ++g) {
    const KrTypedArray<OfficeArtProperty>& list = set->group(g);
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      take(p, &size);
      if (p.isComplex()) continue;
      try {
        if (g == 10) {
          // A shape without such properties keeps null pointers here; convertShape relies on that
          // to tell whether there is a 3-D record to test.
          if (format->m_pExtrusion == nullptr) format->m_pExtrusion = new ShapeExtrusion;
          ApplyExtrusion(format->m_pExtrusion, p.number(), p.value);
        } else {
          if (format->m_pExtrusionView == nullptr) {
            format->m_pExtrusionView = new ShapeExtrusionView;
          }
          ApplyExtrusionView(format->m_pExtrusionView, p.number(), p.value);
        }
      } catch (const std::bad_alloc&) {
        // Leaves this group's list only. Records made so far stay with the shape, and group 11
        // still gets its turn after a failure in group 10.
        break;
      }
    }
  }
  // Group 12: the shape booleans put the shape behind the text.
  {
    const KrTypedArray<OfficeArtProperty>& list = set->group(12);
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      take(p, &size);
      // The presence of the property is enough. Property 959 in group 15, read later, replaces
      // this answer in either direction.
      if (p.number() == 831) m_conversion.lockA = 1;
    }
  }
  walk(13);
  // Group 14: the group-shape properties; every converted shape gets wrap
  // distances.
  {
    // 114300 EMU are 180 twips, for the left and right sides; top and bottom start at 0, which
    // convertShape does not copy to the frame.
    m_conversion.wrap[0] = EmuToTwips(114300);
    m_conversion.wrap[1] = 0;
    m_conversion.wrap[2] = EmuToTwips(114300);
    m_conversion.wrap[3] = 0;
    m_conversion.hasWrap = true;
    OfficeArtPropertySet* from = set;
    // The distances were just reset, which wiped what an earlier pass over props2 had stored. When
    // this set has no group 14 of its own, that of props2 is therefore read again.
    if (set->group(14).count() == 0 && m_pCurrent != nullptr && m_pCurrent->props2 != nullptr &&
        m_pCurrent->props2 != set) {
      from = m_pCurrent->props2;
    }
    const KrTypedArray<OfficeArtProperty>& list = from->group(14);
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      // The other set's data are found by their identifier.
      const uint8_t* data = from == set ? take(p, &size)
                                        : (p.isComplex() ? from->complexData(p.number(), &size)
                                                         : nullptr);
      const uint32_t v = p.value;
      switch (p.number()) {
        case 897:
          if ((m_conversion.pictureFill || m_conversion.isPicture) && data != nullptr) {
            setPictureName(format, data, v < size ? v : size, m_conversion.pictureFill != 0);
          }
          break;
        case 898:
          // The hyperlink data are read as a fixed 44-byte part, with the value 2 expected at byte
          // 16 and the unit count at 40, followed by the address text.
          if (data != nullptr && size >= 44 && U32(data + 16) == 2) {
            const uint32_t units = U32(data + 40);
            // The count in the data is held to what really follows, so a too large one cannot read
            // past the end.
            const uint64_t room = (size - 44) / 2;
            m_conversion.link = UnitsOf(data + 44, static_cast<uint32_t>(room * 2),
                                        units < room ? units : static_cast<uint32_t>(room));
            if (m_conversion.link.length() > 0) {
              m_conversion.hasLink = 1;
              // The link stays in the conversion record even without a document or when the field
              // cannot be made; only the web-address field is left out then.
              if (m_pDoc != nullptr && frame != nullptr) {
                KrString empty;
                KwpField* field = nullptr;
                try {
                  field = new KwpField(KwpField::kWebAddress, frame->m_nId, &empty,
                                       &m_conversion.link, &empty);
                } catch (const std::bad_alloc&) {
                }
                if (field != nullptr) {
                  bool stored = false;
                  m_pDoc->m_fields.addField(field, &stored);
                  // addField reports through stored whether it took the field; if not, it still
                  // belongs to this code and is deleted.
                  if (!stored) delete field;
                }
              }
            }
          }
          break;
        case 900: case 901: case 902: case 903:
          m_conversion.wrap[p.number() - 900] = EmuToTwips(v);
          break;
        case 916:
          if (frame != nullptr) {
            // One value drives both bits together: nonzero sets the pair, 0 clears it.
            frame->m_nFlags1 = static_cast<uint8_t>(v != 0 ? (frame->m_nFlags1 | 0x0C)
                                                           : (frame->m_nFlags1 & ~0x0C));
          }
          break;
        case 923: case 924: case 925: case 926:
          // Comes after group 7 and so replaces the line colour set there; a reference ColourOf
          // cannot resolve keeps the current one.
          format->m_line.m_crColor = ColourOf(v, format->m_line.m_crColor);
          break;
        default:
          break;
      }
    }
  }
  // Group 15: the group-shape flags.
  {
    const KrTypedArray<OfficeArtProperty>& list = set->group(15);
    for (uint32_t i = 0; i < list.count(); ++i) {
      const OfficeArtProperty& p = *list.elementAt(i);
      uint32_t size = 0;
      take(p, &size);
      if (p.number() != 959) continue;
      const uint32_t v = p.value;
      // The top bit tells whether bit 15 is given. 0x80008000 gives 1, 0x80000000 gives 0, and
      // without the top bit the flag is 1.
      m_conversion.flagE = static_cast<int32_t>(v) < 0 ? ((v >> 15) & 1) : 1;
      // Each flag counts only together with its partner 16 bits higher: 0x20002 sets flagD, 0x2
      // alone does not. The same holds for 0x200020 and lockA.
      m_conversion.flagD = (v & 0x20000) != 0 && (v & 0x2) != 0 ? 1 : 0;
      m_conversion.lockA = (v & 0x200000) != 0 && (v & 0x20) != 0 ? 1 : 0;
    }
  }
  // Groups 16 and 17: the 1280 flag only.
  walk(16);
  {
    const OfficeArtProperty* p = set->find(1280);
    // The set being applied is asked first, and props2 only when it has no such property.
    if (p == nullptr && m_pCurrent != nullptr && m_pCurrent->props2 != nullptr) {
      p = m_pCurrent->props2->find(1280);
    }
    if (p != nullptr && p->value == 0) {
      m_conversion.flag1280 = 1;
      // convertShape writes this into the two low bits of the frame's m_nFlags1, in place of the
      // value taken from the frame.
      m_conversion.flagC = 1;
    }
    walk(17);
  }
  for (int32_t g = 18; g < kOfficeArtGroups; ++g) walk(g);
}
