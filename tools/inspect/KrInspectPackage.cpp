// Developer commands over the OOXML package:
//
//   package FILE        lists the entries with their content types, then the
//                       package relationships and each part's relationships
//   part FILE NAME      prints the part's bytes
//
// Failures print one line and exit with 1.
#include <cstdio>
#include <memory>
#include <string>

#include "common/KrHeap.h"
#include "common/KrString.h"
#include "tools/inspect/KrInspectEngine.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

std::string Text(const KrString& s) {
  const char* p = s.latin1();
  return p != nullptr ? p : "";
}

void PrintRelationships(const char* owner, OoxmlRelationships* rels) {
  for (int32_t i = 0; rels != nullptr && i < rels->count(); ++i) {
    OoxmlRelationship* r = rels->at(i);
    std::printf("rel     %-24s %-6s %s -> %s%s\n", owner, Text(r->getId()).c_str(),
                Text(r->getType()).c_str(), Text(r->target().toString(false, false)).c_str(),
                r->isExternal() ? "  (external)" : "");
  }
}

void Open(OoxmlPackage& package, const char* file) {
  if (!package.open(KrString(file))) {
    KrInspectFail("%s: not an OOXML package (no usable archive, content types or package relationships)",
                  file);
  }
}

int List(const char* file) {
  OoxmlPackage package;
  Open(package, file);
  std::printf("package %s: %d entries\n", file, package.entryCount());
  for (int32_t i = 0; i < package.entryCount(); ++i) {
    const ZipEntryInfo* info = package.entryInfo(i);
    std::unique_ptr<OoxmlPartName> name(OoxmlUri::normalize(KrString(info->name)));
    std::printf("part    %10u  %-60s %s\n", info->uncompressedSize, info->name,
                Text(package.contentTypes()->contentTypeOf(name.get())).c_str());
  }
  PrintRelationships("(package)", package.relationships());
  for (int32_t i = 0; i < package.entryCount(); ++i) {
    const ZipEntryInfo* info = package.entryInfo(i);
    OoxmlPartName* name = OoxmlUri::normalize(KrString(info->name));
    if (name->isRelationshipsPart()) {
      delete name;
      continue;
    }
    OoxmlPart* part = package.getOrCreatePart(name);
    if (part == nullptr || part->name() != name) delete name;
    if (part != nullptr) PrintRelationships(info->name, part->getRelationships());
  }
  return 0;
}

int Print(const char* file, const char* name) {
  OoxmlPackage package;
  Open(package, file);
  const int32_t index = package.findEntry(name);
  if (index < 0) KrInspectFail("%s: no part %s", file, name);
  if (package.entryInfo(index)->uncompressedSize > OoxmlPackage::kMaxPartSize) {
    KrInspectFail("%s: part %s is 128,000,000 bytes or more", file, name);
  }
  uint32_t size = 0;
  uint8_t* bytes = package.loadEntry(index, &size);
  if (bytes == nullptr) KrInspectFail("%s: part %s could not be read", file, name);
  std::fwrite(bytes, 1, size, stdout);
  std::fputc('\n', stdout);
  KrFree(bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KrInspectEngine engine;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "package" && argc == 3) return List(argv[2]);
  if (command == "part" && argc == 4) return Print(argv[2], argv[3]);
  KrInspectFail("usage: package FILE | part FILE NAME");
}
