// The script actions of the host's shape-format panel and object commands:
// `shape-property SECTION VALUE` sends the shape-property record (event
// 342) with one group, as ISetShapeProperty does; `object-order` and
// `delete-object` send the object events of ISetObjPos and ISetObjDelete;
// `query shape` prints the selected object's groups through the engine's
// format queries; `format fill|line` on a document that is no workbook
// sends the fill or line groups (KmvShapeFormat).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/shape/KrFrameFormatRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScript.h"
#include "tools/kmvhost/KmvScriptRun.h"

namespace {

using A = KmvArg;

// The order matters: the position of a name is the number ShapeProperty switches on, so "fill" is
// 0 and "picture-pixels" is 19. A new name belongs at the end and needs its own case, since the
// default case would treat it as contrast.
constexpr const char* kSections =
    "fill|line|line-width|dash|transparency|shadow|reflection|glow|rotation|turn|flip|mirror|size|brightness|"
    "contrast|bevel|depth|rotation-3d|picture-fill|picture-pixels";

// The mask tells which groups of the record are filled in. The other fields start at zero, and the
// sections rely on that: "none" is sent as a selector left at 0, and a copied path ends at a zero
// byte already in place.
KrShapePropertyRecord NewRecord(uint32_t mask) {
  KrShapePropertyRecord r;
  std::memset(&r, 0, sizeof r);
  r.type = 342;
  r.recordUndo = 1;
  r.mask = mask;
  return r;
}

// The struct is encoded into a byte buffer first, and those bytes are what the engine gets. The
// buffer lives on the stack, so it is valid only until run.send returns.
KmvActionResult Send(KmvScriptContext& run, const KrShapePropertyRecord& r) {
  alignas(8) uint8_t bytes[kKrShapePropertyRecordSize];
  KrEncodeShapeProperty(r, bytes);
  return run.send(bytes);
}

// RRGGBB (optional '#') as the engine's 0x00BBGGRR; false otherwise.
bool Colour(const std::string& text, uint32_t* out) {
  const char* p = text.c_str();
  if (*p == '#') ++p;
  if (std::strlen(p) != 6) return false;
  char* end = nullptr;
  // FF8000 is read as 0xFF8000 and, with its outer bytes swapped, stored as 0x0080FF. The end
  // pointer must reach the terminator, so 12GG00 is refused although it has six characters. On
  // refusal *out is left as it was.
  const unsigned long v = std::strtoul(p, &end, 16);
  if (end == nullptr || *end != 0) return false;
  *out = static_cast<uint32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
  return true;
}

// The reverse of Colour: the low byte is printed first, so 0x0080FF gives FF8000. Each part is
// masked to one byte, which keeps the text at six digits and a terminator, within the eight bytes.
std::string Hex(uint32_t engineColour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", engineColour & 0xFF, (engineColour >> 8) & 0xFF,
                (engineColour >> 16) & 0xFF);
  return text;
}

// A whole number within [low, high]; false for anything else.
bool Whole(const std::string& text, long low, long high, long* out) {
  // strtol reads nothing from an empty text and leaves the end pointer on the terminator, so
  // without this test it would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // A number too large for a long comes back as the largest or smallest long, which the range test
  // then refuses for the limits used here.
  if (end == nullptr || *end != 0 || v < low || v > high) return false;
  *out = v;
  return true;
}

bool Number(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan", hence the isfinite test. The limit of a million keeps the
  // value well inside the range of a float.
  if (end == nullptr || *end != 0 || !std::isfinite(v) || std::fabs(v) > 1.0e6) return false;
  *out = static_cast<float>(v);
  return true;
}

// A wrong value is a failure with exit status 2, not a "not done", so it ends the script even when
// it is not strict.
KmvActionResult Bad(const char* section, const char* takes, const std::string& value) {
  return KmvActionResult::failed(std::string("shape-property ") + section + " takes " + takes + ": " + value, 2);
}

// Each case checks the value, fills one group and sends it. Where a group holds more than the
// script names, the engine's current group is read first and a single setting is changed in it, so
// the rest goes back as it was read. The value is checked before a missing selection is reported,
// so a bad value is a failure whether or not an object is selected.
KmvActionResult ShapeProperty(KmvScriptContext& run, long section, const std::string& v) {
  long n = 0;
  float f = 0;
  uint32_t colour = 0;
  switch (section) {
    case 0: {  // fill RRGGBB|none
      KrShapePropertyRecord r = NewRecord(kKrShapeFill);
      // For "none" nothing is filled in, and the selector 0 goes out, which KmvQueryShape prints
      // as "none" too.
      if (v != "none") {
        if (!Colour(v, &colour)) return Bad("fill", "RRGGBB or none", v);
        r.fill.nFillSelector = 1;
        r.fill.nSolidColor = colour;
      }
      return Send(run, r);
    }
    case 1: {  // line RRGGBB|none
      KrShapePropertyRecord r = NewRecord(kKrShapeLineColor);
      if (v != "none") {
        if (!Colour(v, &colour)) return Bad("line", "RRGGBB or none", v);
        r.lineColor.nLineColorSelector = 1;
        r.lineColor.nSolidColor = colour;
      }
      return Send(run, r);
    }
    case 2:    // line-width TWIPS
    case 3: {  // dash 0-8
      // The engine's query is looked up by name at run time and may be missing. The group then
      // starts from zeros and carries little more than the one field set below.
      auto* query = reinterpret_cast<int32_t (*)(KR_FRAME_FORMAT_LINE_STYLE*)>(
          run.engine().symbol("KrGetFrameLineStyle_Editor"));
      KrShapePropertyRecord r = NewRecord(kKrShapeLineStyle);
      if (query != nullptr) query(&r.lineStyle);  // the other fields as they are
      if (section == 2) {
        // A twip is a twentieth of a point, so the upper limit of 31680 is 1584 points or 22
        // inches.
        if (!Whole(v, 0, 31680, &n)) return Bad("line-width", "0-31680 twips", v);
        r.lineStyle.nWidth = static_cast<int32_t>(n);
      } else {
        if (!Whole(v, 0, 8, &n)) return Bad("dash", "0-8", v);
        r.lineStyle.nDashType = static_cast<int32_t>(n);
      }
      // A compound type of 0, as in a group no query has filled, is replaced by 1; any other value
      // is kept.
      if (r.lineStyle.nCompoundType == 0) r.lineStyle.nCompoundType = 1;
      return Send(run, r);
    }
    case 4: {  // transparency PERCENT (of the solid fill it has)
      if (!Whole(v, 0, 100, &n)) return Bad("transparency", "0-100", v);
      auto* query =
          reinterpret_cast<int32_t (*)(KR_FRAME_FORMAT_FILL*)>(run.engine().symbol("KrGetFrameFill_Editor"));
      KrShapePropertyRecord r = NewRecord(kKrShapeFill);
      // The tests run left to right, so the selector is looked at only after the query has filled
      // the group. Reading it first also keeps the fill's colour, which goes back with the new
      // percentage.
      if (query == nullptr || query(&r.fill) != 1 || r.fill.nFillSelector != 1)
        return KmvActionResult::notDone("the selected object has no solid fill");
      r.fill.nSolidTransparency = static_cast<int32_t>(n);
      return Send(run, r);
    }
    case 5: {  // shadow PRESET: black, 60 %, blur 4 pt, 45 degrees, 3 pt away
      if (!Whole(v, 0, 27, &n)) return Bad("shadow", "a preset 0-27", v);
      KrShapePropertyRecord r = NewRecord(kKrShapeShadow);
      // The values go in by position, so this line depends on the field order of the shadow
      // struct. Only the preset comes from the script.
      r.shadow = {static_cast<int32_t>(n), 0, 60, 100.0f, 4.0f, 45.0f, 3.0f};
      return Send(run, r);
    }
    case 6: {  // reflection PRESET
      if (!Whole(v, 0, 10, &n)) return Bad("reflection", "a preset 0-10", v);
      KrShapePropertyRecord r = NewRecord(kKrShapeReflection);
      r.reflection = {static_cast<int32_t>(n), 50, 55.0f, 0.0f, 0.5f};
      return Send(run, r);
    }
    case 7: {  // glow RRGGBB|none: 8 points, 60 %
      KrShapePropertyRecord r = NewRecord(kKrShapeGlow);
      if (v != "none") {
        if (!Colour(v, &colour)) return Bad("glow", "RRGGBB or none", v);
        // Any colour goes with preset 1. "none" leaves the whole group at zero, preset included.
        r.glow = {1, colour, 8.0f, 60};
      }
      return Send(run, r);
    }
    case 8:    // rotation DEGREES (the size kept)
    case 9:    // turn 90|180|270
    case 10:   // flip
    case 11:   // mirror
    case 12: {  // size WxH (millimetres)
      // Five sections share the size group. Flip and mirror take no value and do not look at v.
      float w = 0, h = 0;
      if (section == 8 && !Number(v, &f)) return Bad("rotation", "degrees", v);
      // The range alone would let 135 through; the remainder test leaves just 90, 180 and 270.
      if (section == 9 && (!Whole(v, 90, 270, &n) || n % 90 != 0)) return Bad("turn", "90, 180 or 270", v);
      if (section == 12) {
        // The text is split at the first x, so 120x80 gives a width of 120 and a height of 80. In
        // 120x80x5 the second part is "80x5", which Number refuses.
        const size_t x = v.find('x');
        if (x == std::string::npos || !Number(v.substr(0, x), &w) || !Number(v.substr(x + 1), &h))
          return Bad("size", "WxH in millimetres", v);
      }
      auto* query =
          reinterpret_cast<int32_t (*)(KR_FRAME_FORMAT_SIZE*)>(run.engine().symbol("KrGetFrameSize_Editor"));
      KrShapePropertyRecord r = NewRecord(kKrShapeSize);
      // The current size has to be read first: a rotation alone would otherwise be sent with a
      // width and height of zero.
      if (query == nullptr || query(&r.size) != 1) return KmvActionResult::notDone("no object is selected");
      if (section == 8) r.size.nRotation = f;
      // One field carries turns and flips as codes: 90, 180 and 270 degrees become 1, 2 and 3, and
      // the next line uses 4 for flip and 5 for mirror.
      if (section == 9) r.size.nRotationPreset = static_cast<int32_t>(n / 90);
      if (section == 10 || section == 11) r.size.nRotationPreset = section == 10 ? 4 : 5;
      // The comma joins both assignments into one statement, so the if governs the height as well
      // as the width.
      if (section == 12) r.size.nWidth = w, r.size.nHeight = h;
      return Send(run, r);
    }
    case 15:    // bevel KIND (0-12): 6 x 6 points at the top
    case 16: {  // depth POINTS (0-1584) in the line's colour
      auto* query = reinterpret_cast<int32_t (*)(KR_FRAME_FORMAT_3D_FORMAT*)>(
          run.engine().symbol("KrGetFrame3DFormat_Editor"));
      KrShapePropertyRecord r = NewRecord(kKrShape3DFormat);
      // Bevel and depth sit in the same group, so reading it first lets one be changed without
      // resetting the other.
      if (query != nullptr) query(&r.format3D);  // the other fields as they are
      if (section == 15) {
        if (!Whole(v, 0, 12, &n)) return Bad("bevel", "a kind 0-12", v);
        r.format3D.nBevelTopType = static_cast<int32_t>(n);
        r.format3D.nBevelTopWidth = r.format3D.nBevelTopHeight = 6.0f;
      } else {
        if (!Whole(v, 0, 1584, &n)) return Bad("depth", "0-1584 points", v);
        r.format3D.nBackDepth = static_cast<float>(n);
      }
      return Send(run, r);
    }
    case 17: {  // rotation-3d PRESET (0-11)
      if (!Whole(v, 0, 11, &n)) return Bad("rotation-3d", "a preset 0-11", v);
      KrShapePropertyRecord r = NewRecord(kKrShape3DRotation);
      r.rotation3D.nPreset = static_cast<int32_t>(n);
      return Send(run, r);
    }
    case 18: {  // picture-fill PATH
      // The length must stay below the array size, because the memcpy below copies no terminator;
      // the zero left after the path ends the string.
      if (v.empty() || v.size() >= sizeof(KR_FRAME_FORMAT_FILL_PICTURE::szPictureFilePath))
        return Bad("picture-fill", "a path of 1 to 1023 bytes", v);
      KrShapePropertyRecord r = NewRecord(kKrShapeFill);
      // Selector 3 is a picture fill, as in the list KmvQueryShape prints from. The source kind is
      // 1 for a file path here and 2 for pixels in memory in the next case.
      r.fill.nFillSelector = 3;
      r.fill.picture.nSourceKind = 1;
      std::memcpy(r.fill.picture.szPictureFilePath, v.data(), v.size());
      return Send(run, r);
    }
    case 19: {  // picture-pixels RRGGBB: 16 x 16 pixels of one colour from the host's memory
      if (!Colour(v, &colour)) return Bad("picture-pixels", "RRGGBB", v);
      constexpr int32_t kSide = 16;
      // The buffer is 16 x 16 x 4 = 1024 bytes. It belongs to this case and is freed on return, so
      // the address put in the record is good only during Send.
      std::vector<uint8_t> pixels(size_t{kSide} * kSide * 4);
      for (size_t i = 0; i < pixels.size(); i += 4) {
        // The low byte of the engine's colour is red, so the bytes of a pixel run red, green,
        // blue, then 0xFF. FF8000 is stored as FF 80 00 FF.
        pixels[i] = static_cast<uint8_t>(colour & 0xFF);
        pixels[i + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
        pixels[i + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
        pixels[i + 3] = 0xFF;
      }
      KrShapePropertyRecord r = NewRecord(kKrShapeFill);
      r.fill.nFillSelector = 3;
      r.fill.picture.nSourceKind = 2;
      r.fill.picture.nPixelFormat = 1;
      r.fill.picture.nPixelWidth = kSide;
      r.fill.picture.nPixelHeight = kSide;
      // The address is sent twice: its low 32 bits in nPixelAddress and all 64 in
      // nPixelAddressWide. On a 64-bit host the short field alone may not hold the whole pointer.
      const uint64_t address = reinterpret_cast<uintptr_t>(pixels.data());
      r.fill.picture.nPixelAddress = static_cast<uint32_t>(address);
      std::memcpy(r.fill.picture.nPixelAddressWide, &address, sizeof address);
      // The engine reads the pixels while it handles the record.
      return Send(run, r);
    }
    // Sections 13 and 14 end up here. Both values share one group, so the query keeps the contrast
    // when the brightness changes, and the other way round.
    default: {  // brightness|contrast PERCENT
      if (!Whole(v, -100, 100, &n)) return Bad(section == 13 ? "brightness" : "contrast", "-100-100", v);
      auto* query = reinterpret_cast<int32_t (*)(KR_FRAME_FORMAT_PICTURE_CORRECTION*)>(
          run.engine().symbol("KrGetFramePictureCorrection_Editor"));
      KrShapePropertyRecord r = NewRecord(kKrShapePictureCorrection);
      if (query == nullptr || query(&r.pictureCorrection) != 1)
        return KmvActionResult::notDone("the selected object shows no picture");
      (section == 13 ? r.pictureCorrection.nBrightness : r.pictureCorrection.nContrast) = static_cast<float>(n);
      return Send(run, r);
    }
  }
}

// `object-order front|back|forward|backward`: ISetObjPos's event (297, +2
// the code: 1 forward, 2 backward, 3 to the front, 4 to the back).
KmvActionResult ObjectOrder(KmvScriptContext& run, long which) {
  // The index is the position in the choice list front|back|forward|backward, so front (0) sends 3
  // and backward (3) sends 2. The value is not checked here and must be 0 to 3.
  static const uint16_t kCodes[] = {3, 4, 1, 2};
  uint8_t r[8] = {};
  // The type goes in low byte first: 297 is 0x0129, so the bytes are 29 01. The high byte of the
  // code stays at the zero it was initialised with.
  r[0] = 297 & 0xFF;
  r[1] = 297 >> 8;
  r[2] = static_cast<uint8_t>(kCodes[which]);
  return run.send(r);
}

// `delete-object`: ISetObjDelete's event (302).
KmvActionResult DeleteObject(KmvScriptContext& run) {
  // The record holds the type (302 is 0x012E, bytes 2E 01) and zeros; it names no object.
  uint8_t r[8] = {};
  r[0] = 302 & 0xFF;
  r[1] = 302 >> 8;
  return run.send(r);
}

}  // namespace

// ISetCroppingMode's record: the cropping group alone, the mode on or off
// with the cut kept or dropped.
KmvActionResult KmvWorkbookCropMode(KmvScriptContext& run, int32_t mode) {
  KrShapePropertyRecord r = NewRecord(kKrShapeCropping);
  r.cropping.nCropSelector = 1;
  // Mode 0 switches cropping on, mode 1 switches it off and keeps the cut, and any other mode
  // switches it off with both flags at 0.
  r.cropping.bCroppingMode = mode == 0 ? 1 : 0;
  r.cropping.bCroppingApply = mode == 1 ? 1 : 0;
  return Send(run, r);
}

KmvActionResult KmvShapeFormat(KmvScriptContext& run, bool line, const std::string& value) {
  // Fill is section 0 of shape-property, so it accepts "none" as well, and a bad value is reported
  // under that action's name.
  if (!line) return ShapeProperty(run, 0, value);
  // `format line RRGGBB WIDTH`: the colour and the width together.
  std::istringstream in(value);
  std::string colourText, widthText;
  in >> colourText >> widthText;
  uint32_t colour = 0;
  long width = 0;
  // If a word is missing, its string stays empty and is refused here. Unlike the line section of
  // shape-property, this form does not accept "none".
  if (!Colour(colourText, &colour) || !Whole(widthText, 0, 31680, &width))
    return KmvActionResult::failed("format line takes RRGGBB WIDTH (twips): " + value, 2);
  // Both group bits are set, so the colour and the width reach the engine in a single event.
  KrShapePropertyRecord r = NewRecord(kKrShapeLineColor | kKrShapeLineStyle);
  r.lineColor.nLineColorSelector = 1;
  r.lineColor.nSolidColor = colour;
  // The style is written whole with fixed values and not read from the engine first, so only the
  // width comes from the script.
  r.lineStyle = {static_cast<int32_t>(width), 1, 1, 0, 0, {0, 0, 0, 0}};
  return Send(run, r);
}

KmvActionResult KmvQueryShape(KmvScriptContext& run) {
  KmvEngine& e = run.engine();
  // A query the engine lacks answers -1, so the callers treat it like one that was refused: only 1
  // means the record was filled.
  auto ask = [&e](const char* name, void* record) {
    auto* fn = reinterpret_cast<int32_t (*)(void*)>(e.symbol(name));
    return fn != nullptr ? fn(record) : -1;
  };
  FILE* out = run.out();
  KR_FRAME_FORMAT_FILL fill{};
  // The fill query doubles as the test for a selected object. After it, a group whose query does
  // not answer 1 is left out of the output, and the action still ends as done.
  if (ask("KrGetFrameFill_Editor", &fill) != 1) return KmvActionResult::notDone("no object's formats to read");
  static const char* const kFills[] = {"none", "solid", "gradient", "picture", "pattern"};
  // The selector comes from the engine, so its range is checked before it is used as an index; a
  // value outside 0 to 4 prints "?".
  std::fprintf(out, "shape fill %s", fill.nFillSelector >= 0 && fill.nFillSelector <= 4 ? kFills[fill.nFillSelector] : "?");
  if (fill.nFillSelector == 1) std::fprintf(out, " %s %d%%", Hex(fill.nSolidColor).c_str(), fill.nSolidTransparency);
  std::fprintf(out, "\n");
  KR_FRAME_FORMAT_LINE_COLOR lineColor{};
  KR_FRAME_FORMAT_LINE_STYLE lineStyle{};
  // The line is printed from two groups, so both queries must succeed; if either does not, no line
  // entry appears at all.
  if (ask("KrGetFrameLineColor_Editor", &lineColor) == 1 && ask("KrGetFrameLineStyle_Editor", &lineStyle) == 1) {
    if (lineColor.nLineColorSelector == 1)
      std::fprintf(out, "shape line %s %d%% width %d dash %d\n", Hex(lineColor.nSolidColor).c_str(),
                   lineColor.nSolidTransparency, lineStyle.nWidth, lineStyle.nDashType);
    else
      std::fprintf(out, "shape line none\n");
  }
  KR_FRAME_FORMAT_SHADOW shadow{};
  if (ask("KrGetFrameShadow_Editor", &shadow) == 1)
    std::fprintf(out, "shape shadow %d %s %d%% blur %.2f angle %.1f distance %.2f\n", shadow.nPreset,
                 Hex(shadow.nColor).c_str(), shadow.nTransparency, shadow.nBlur, shadow.nAngle, shadow.nDistance);
  KR_FRAME_FORMAT_GLOW glow{};
  if (ask("KrGetFrameGlow_Editor", &glow) == 1)
    std::fprintf(out, "shape glow %d %s %.2f %d%%\n", glow.nPreset, Hex(glow.nColor).c_str(), glow.nSize,
                 glow.nTransparency);
  KR_FRAME_FORMAT_SIZE size{};
  if (ask("KrGetFrameSize_Editor", &size) == 1)
    std::fprintf(out, "shape size %.1fx%.1f mm rotation %.0f flip %d mirror %d\n", size.nWidth, size.nHeight,
                 size.nRotation, size.bFlip, size.bMirror);
  return KmvActionResult::done();
}

const std::vector<KmvScriptAction>& KmvShapeScriptActions() {
  // The table is built on the first call and lives until the program ends, so callers may keep the
  // reference. For a choice argument the number is the position in its list, which ShapeProperty
  // and ObjectOrder depend on.
  static const std::vector<KmvScriptAction> table = {
      {"shape-property",
       {{A::kChoice, "SECTION", false, 0, 0, kSections}, {A::kText, "VALUE", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return ShapeProperty(run, a[0].number, a[1].text); }},
      {"object-order",
       {{A::kChoice, "front|back|forward|backward", false, 0, 0, "front|back|forward|backward"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return ObjectOrder(run, a[0].number); }},
      {"delete-object", {}, [](KmvScriptContext& run, const KmvArgs&) { return DeleteObject(run); }},
  };
  return table;
}
