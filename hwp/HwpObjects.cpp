// Embedded objects of HWP documents for the view: each object frame carries
// a record naming its object, and the importer that made it hands the
// object's native data to the engine's OLE object, which writes it out as a
// file for the host.
#include <cctype>
#include <new>
#include <string>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "hwp/Hwp50DocInfo.h"
#include "hwp/Hwp50Importer.h"
#include "image/KrOleObject.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/layout/HwpObjectRecord.h"
#include "kwp/layout/HwpRecList.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

// At most this many objects are written out for one document.
constexpr size_t kMaxNativeObjects = 4096;

}  // namespace

HwpObjectRecord* Hwp50Importer::attachObjectRecord(KwpFrame* f, const std::string& name, uint32_t binId) {
  if (f == nullptr || f->m_nType != kKwpFrameEmbedded || name.empty()) return nullptr;
  HwpObjectRecord* record = nullptr;
  try {
    record = new HwpObjectRecord(static_cast<int32_t>(m_serial), KrString(name.c_str()),
                                 HwpRecList(), sourceVersion());
  } catch (const std::bad_alloc&) {
    return nullptr;  // the frame keeps its picture; the object cannot be opened
  }
  record->m_twoWords[0] = static_cast<int32_t>(binId);
  f->setContent(static_cast<KwpObject*>(record));
  ++m_objectRecords;
  return record;
}

bool Hwp50Importer::loadHwpOleObject(const std::string& name, KrOleObject* object) {
  if (object == nullptr || m_storage == nullptr) return false;
  // Only an OLE item holds an object's storage.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("OLE") == std::string::npos) return false;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (!loadBinDataNamed(name, &bytes, &size)) return false;
  bool loaded = false;
  if (size > 4) {
    // A length, then the object's compound file.
    KrStorage storage;
    storage.attach(bytes + 4, size - 4);
    if (storage.takeError() == 0) {
      if (storage.openStream("\002OlePres000") != nullptr) {
        // The object shows its own presentation: nothing to hand over.
      } else {
        storage.takeError();
        KrStream* native = storage.openStream("\001Ole10Native");
        loaded = native != nullptr && object->writeNative(native) == 1;
      }
      storage.takeError();
    }
  }
  KrFree(bytes);
  return loaded;
}

bool Hwp50Importer::loadOleNative(const HwpObjectRecord& record, KrOleObject* object) {
  // By the stream the record names: a copy of the frame opens it too.
  const char* name = record.m_name.latin1();
  return loadHwpOleObject(name != nullptr ? name : "", object);
}

int32_t Hwp50Importer::ExtractObject(const HwpObjectRecord& record) {
  KwpDoc* doc = KwpDoc::current();
  auto* importer =
      doc != nullptr ? dynamic_cast<Hwp50Importer*>(doc->m_pHwpImporter) : nullptr;
  if (importer == nullptr || static_cast<uint32_t>(record.m_nWord) != importer->m_serial ||
      record.m_nSourceVersion != importer->sourceVersion()) {
    return 0;
  }
  const char* name = record.m_name.latin1();
  const std::string key = name != nullptr ? name : "";
  // An object written out before is handed over again.
  for (const auto& o : importer->m_nativeObjects) {
    if (o.first == key) return 1;
  }
  if (importer->m_nativeObjects.size() >= kMaxNativeObjects) return 0;
  KrOleObject* object = new KrOleObject(0, KrOleObject::kNothing, 0);
  if (object == nullptr) return 0;
  bool loaded = false;
  try {
    loaded = importer->loadOleNative(record, object);
    if (loaded) importer->m_nativeObjects.emplace_back(key, object);
  } catch (...) {
    delete object;
    throw;
  }
  if (!loaded) {
    delete object;
    return 0;
  }
  return 1;
}
