#include "kwp/base/KwpHtmlControl.h"

#include <cstring>
#include <new>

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

KwpHtmlControl* KwpHtmlControl::copy() const {
  KwpHtmlControl* c = nullptr;
  try {
    c = new KwpHtmlControl();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  c->kind = kind;
  c->width = width;
  c->height = height;
  c->name = heapCopy(name);
  c->value = heapCopy(value);
  if ((name != nullptr && c->name == nullptr) || (value != nullptr && c->value == nullptr)) {
    delete c;
    return nullptr;
  }
  if (options != nullptr && optionCount > 0) {
    c->options = static_cast<Option*>(KrMalloc(static_cast<int32_t>(optionCount * sizeof(Option))));
    if (c->options == nullptr) {
      delete c;
      return nullptr;
    }
    for (uint16_t i = 0; i < optionCount; ++i) {
      c->options[i].first = heapCopy(options[i].first);
      c->options[i].second = heapCopy(options[i].second);
      c->optionCount = static_cast<uint16_t>(i + 1);
    }
  }
  return c;
}
