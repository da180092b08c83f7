#include "html/HtmlSource.h"

KwpObject* HtmlSource::parse(KwpDoc* doc, const char* path) { return nullptr; }

bool HtmlImport::import(KwpObject* loader, KwpDoc* doc) { return false; }
