/*
 * Carries out a script's sheet object actions against the loaded library and turns each outcome
 * into a KmvActionResult. Control takes one of two routes: a function looked up by name through
 * run.engine().symbol and called directly, or a zeroed byte record filled at fixed offsets and
 * handed to run.send. On the first route a missing symbol ends in notDone before the pointer is
 * called. No state is kept here between calls.
 */
#include "tools/kmvhost/KmvScriptSheetObjects.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptRun.h"

KmvActionResult KmvSheetObjectCommand(KmvScriptContext& run, int32_t command, const std::vector<double>& values) {
  auto call = reinterpret_cast<int32_t (*)(int32_t, const double*, int32_t)>(run.engine().symbol("KrSheetObjectCommand"));
  if (call == nullptr) return KmvActionResult::notDone("the library has no KrSheetObjectCommand");
  // The count travels with the pointer because an empty vector's data() may be null.
  const int32_t answer = call(command, values.data(), static_cast<int32_t>(values.size()));
  switch (answer) {
    case 1:
      return KmvActionResult::done();
    case -1:
      return KmvActionResult::notDone("refused: a value out of range");
    case -5:
      return KmvActionResult::notDone("the sheet is protected");
    default:
      return KmvActionResult::notDone("nothing done (no workbook, no such object or nothing selected)");
  }
}

KmvActionResult KmvQueryObjects(KmvScriptContext& run) {
  auto list = reinterpret_cast<int32_t (*)(char*, int32_t)>(run.engine().symbol("KrGetSheetObjectList"));
  if (list == nullptr) return KmvActionResult::notDone("the library has no KrGetSheetObjectList");
  // The list is fetched in two calls: this one, with no buffer, only asks for the length, and the
  // second fills a buffer of that size.
  const int32_t length = list(nullptr, 0);
  if (length < 0) return KmvActionResult::notDone("not a workbook");
  // The extra zeroed byte leaves room for the terminator fputs needs, so a length of 0 still gives
  // a valid empty string.
  std::vector<char> text(static_cast<size_t>(length) + 1, 0);
  list(text.data(), static_cast<int32_t>(text.size()));
  std::fputs(text.data(), run.out());
  return KmvActionResult::done();
}


KmvActionResult KmvInsertShape(KmvScriptContext& run, int32_t id, const int32_t box[4], int32_t rotation,
                               int32_t style) {
  uint8_t record[64] = {};
  KmvPut16(record, 0, 306);
  KmvPut32(record, 4, id);
  KmvPut32(record, 12, style);  // the quick style
  // The box takes offsets 16, 20, 24 and 28, which puts the rotation right behind it at 32.
  for (int i = 0; i < 4; ++i) KmvPut32(record, 16 + 4 * static_cast<size_t>(i), box[i]);
  KmvPut32(record, 32, rotation);
  return run.send(record);
}

KmvActionResult KmvInsertPicture(KmvScriptContext& run, const std::string& path, bool replace) {
  // Must come before the copy: 1023 bytes from offset 2 end at 1024, so byte 1025 stays zero and
  // terminates the longest path.
  if (path.empty() || path.size() > 1023) return KmvActionResult::failed("PATH is 1 to 1023 bytes", 2);
  std::vector<uint8_t> record(2112, 0);
  KmvPut16(record.data(), 0, 512);
  std::memcpy(record.data() + 2, path.data(), path.size());
  record[1052] = replace ? 1 : 0;
  return run.send(record.data());
}

KmvActionResult KmvInsertPixels(KmvScriptContext& run, int32_t width, int32_t height, int32_t format, bool replace,
                                int32_t shownW, int32_t shownH) {
  // A pattern of bands and steps, the fill key colour 0xFCFCFC among them.
  const size_t bytes = format == 1 ? 4 : 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * bytes, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * bytes;
      // Tiles of 8 by 8 pixels form diagonal bands: x=16, y=8 gives 2+1=3, a key tile, while x=8,
      // y=0 gives 1 and gets the gradient.
      const bool key = ((x / 8 + y / 8) % 3) == 0;
      // The max keeps a picture one pixel wide from dividing by zero.
      const uint8_t r = key ? 0xFC : static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      const uint8_t g = key ? 0xFC : static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      const uint8_t b = key ? 0xFC : 0x40;
      if (format == 1) {
        pixels[at] = r, pixels[at + 1] = g, pixels[at + 2] = b, pixels[at + 3] = 255;
      } else {
        // Packs 5, 6 and 5 bits, stored low byte first; the key colour becomes 31, 63, 31, which
        // is 0xFFFF.
        const uint16_t v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        pixels[at] = static_cast<uint8_t>(v), pixels[at + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
  std::vector<uint8_t> record(2112, 0);
  // Same record kind as in KmvInsertPicture, but the path bytes stay zero and the pixel fields are
  // filled instead.
  KmvPut16(record.data(), 0, 512);
  // The address as the host interface passes it: its low half at +1028,
  // whole at +1056.
  const uintptr_t address = reinterpret_cast<uintptr_t>(pixels.data());
  KmvPut32(record.data(), 1028, static_cast<int32_t>(static_cast<uint32_t>(address & 0xFFFFFFFFu)));
  const uint64_t wide = address;
  std::memcpy(record.data() + 1056, &wide, sizeof wide);
  KmvPut32(record.data(), 1032, format);
  KmvPut32(record.data(), 1036, width);
  KmvPut32(record.data(), 1040, height);
  KmvPut32(record.data(), 1044, shownW);
  KmvPut32(record.data(), 1048, shownH);
  record[1052] = replace ? 1 : 0;
  // The record holds only the address of pixels, a local buffer, so that address is valid only
  // until this function returns.
  return run.send(record.data());
}

KmvActionResult KmvInsertTextBox(KmvScriptContext& run, const std::string& text) {
  auto call = reinterpret_cast<int32_t (*)(const char*)>(run.engine().symbol("KrInsertSheetTextBox"));
  if (call == nullptr) return KmvActionResult::notDone("the library has no KrInsertSheetTextBox");
  // Only a pointer is passed, so the callee sees the text up to its first zero byte.
  const int32_t answer = call(text.c_str());
  if (answer == 1) return KmvActionResult::done();
  return KmvActionResult::notDone(answer == -5 ? "the sheet is protected" : "nothing done (no workbook)");
}
