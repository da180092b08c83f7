#include "html/HtmlSource.h"

#include "kwp/KwpReaderHooks.h"

KwpObject* HtmlSource::parse(KwpDoc* doc, const char* path) { return nullptr; }

bool HtmlImport::import(KwpObject* loader, KwpDoc* doc) { return false; }

namespace {

KwpObject* NewSource() { return new HtmlSource(); }
KwpObject* Parse(KwpObject* source, KwpDoc* doc, const char* path) {
  return static_cast<HtmlSource*>(source)->parse(doc, path);
}

}  // namespace

void HtmlInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.htmlNewSource = NewSource;
  hooks.htmlParse = Parse;
  hooks.htmlImport = HtmlImport::import;
}
