#include "tools/kmvhost/KmvScriptSheetObjects.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptRun.h"

KmvActionResult KmvSheetObjectCommand(KmvScriptContext& run, int32_t command, const std::vector<double>& values) {
  auto call = reinterpret_cast<int32_t (*)(int32_t, const double*, int32_t)>(run.engine().symbol("KrSheetObjectCommand"));
  if (call == nullptr) return KmvActionResult::notDone("the library has no KrSheetObjectCommand");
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
  const int32_t length = list(nullptr, 0);
  if (length < 0) return KmvActionResult::notDone("not a workbook");
  std::vector<char> text(static_cast<size_t>(length) + 1, 0);
  list(text.data(), static_cast<int32_t>(text.size()));
  std::fputs(text.data(), run.out());
  return KmvActionResult::done();
}

namespace {

void Put16(uint8_t* r, size_t at, uint32_t v) {
  r[at] = static_cast<uint8_t>(v);
  r[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* r, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

KmvActionResult KmvInsertShape(KmvScriptContext& run, int32_t id, const int32_t box[4], int32_t rotation) {
  uint8_t record[64] = {};
  Put16(record, 0, 306);
  Put32(record, 4, id);
  Put32(record, 12, 0);  // the quick style
  for (int i = 0; i < 4; ++i) Put32(record, 16 + 4 * static_cast<size_t>(i), box[i]);
  Put32(record, 32, rotation);
  return run.send(record);
}

KmvActionResult KmvInsertPicture(KmvScriptContext& run, const std::string& path) {
  if (path.empty() || path.size() > 1023) return KmvActionResult::failed("PATH is 1 to 1023 bytes", 2);
  std::vector<uint8_t> record(2112, 0);
  Put16(record.data(), 0, 512);
  std::memcpy(record.data() + 2, path.data(), path.size());
  return run.send(record.data());
}

KmvActionResult KmvInsertTextBox(KmvScriptContext& run, const std::string& text) {
  auto call = reinterpret_cast<int32_t (*)(const char*)>(run.engine().symbol("KrInsertSheetTextBox"));
  if (call == nullptr) return KmvActionResult::notDone("the library has no KrInsertSheetTextBox");
  const int32_t answer = call(text.c_str());
  if (answer == 1) return KmvActionResult::done();
  return KmvActionResult::notDone(answer == -5 ? "the sheet is protected" : "nothing done (no workbook)");
}
