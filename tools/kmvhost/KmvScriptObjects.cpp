#include "tools/kmvhost/KmvScriptObjects.h"

#include <cstdio>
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
