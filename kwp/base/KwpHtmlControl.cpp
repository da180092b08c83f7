#include "kwp/base/KwpHtmlControl.h"

#include <cstring>

#include "common/context/KrHeap.h"

namespace {

char* heapCopy(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n)));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

KwpHtmlControl::~KwpHtmlControl() {
  KrFree(name);
  if (options != nullptr) {
    for (uint16_t i = 0; i < optionCount; ++i) {
      KrFree(options[i].first);
      KrFree(options[i].second);
    }
    KrFree(options);
  }
  KrFree(value);
}

void KwpHtmlControl::setName(const char* text) {
  KrFree(name);
  name = heapCopy(text);
}

void KwpHtmlControl::setValue(const char* text) {
  KrFree(value);
  value = heapCopy(text);
}
