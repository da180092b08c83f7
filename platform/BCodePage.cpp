#include "platform/BCodePage.h"

#include <cstring>

#include "platform/BSettings.h"
#include "platform/BSettings_p.h"
#include "platform/KrIcuConverters.h"

namespace {

struct CodePageName {
  int32_t codePage;
  const char* name;
};

constexpr CodePageName kCodePages[] = {
    {850, "cp850"},         {863, "cp863"},         {865, "cp865"},         {874, "cp874"},
    {932, "cp932"},         {936, "windows-936"},   {949, "windows-949"},   {950, "windows-950"},
    {1200, "UTF-16LE"},     {1201, "UTF-16BE"},     {1250, "cp1250"},       {1251, "cp1251"},
    {1252, "cp1252"},       {1253, "cp1253"},       {1254, "cp1254"},       {1255, "cp1255"},
    {1256, "cp1256"},       {1257, "cp1257"},       {1258, "cp1258"},       {20420, "IBM-420"},
    {20424, "IBM-424"},     {20866, "koi8-r"},      {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},  {38598, "ISO-8859-8-I"},
    {50220, "ISO-2022-JP"}, {50225, "ISO-2022-KR"}, {50229, "ISO-2022-CN"}, {51932, "EUC-JP"},
    {51949, "EUC-KR"},      {54936, "GB18030"},     {65001, "UTF-8"},
};

constexpr char kDefaultName[] = "windows-949";

char g_lookupBuffer[kBCodePageCapacity];

// The converter name into a caller's buffer, so that conversions on two
// threads do not share getCodePage's static one.
void converterName(int32_t codePage, char (&name)[kBCodePageCapacity]) {
  const char* source = codePage == 0 ? BCurrentCodePageBuffer() : BCodePageName(codePage);
  std::strncpy(name, source, kBCodePageCapacity - 1);
  name[kBCodePageCapacity - 1] = '\0';
}

// A converter for the code page, or null. ICU's warnings (an ambiguous alias
// among them) still give a usable converter.
UConverter* openConverter(int32_t codePage) {
  char name[kBCodePageCapacity];
  converterName(codePage, name);
  int32_t status = kIcuZeroError;
  UConverter* converter = ucnv_open_48(name, &status);
  if (converter != nullptr && status > kIcuZeroError) {
    ucnv_close_48(converter);
    return nullptr;
  }
  return converter;
}

// Whether a conversion's status still left usable output: success, a warning,
// or an overflow (the destination holds what fitted).
bool usable(int32_t status) { return status <= kIcuZeroError || status == kIcuBufferOverflowError; }

bool isHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

const char* BCodePageName(int32_t codePage) {
  for (const CodePageName& entry : kCodePages) {
    if (entry.codePage == codePage) return entry.name;
  }
  return kDefaultName;
}

const char* getCodePage(int32_t codePage) {
  if (codePage == 0) return BCurrentCodePageBuffer();
  std::strncpy(g_lookupBuffer, BCodePageName(codePage), kBCodePageCapacity - 1);
  return g_lookupBuffer;
}

int32_t BMultiByteToWideChar(int32_t codePage, const char* src, int32_t srcLength, uint16_t* dest,
                             int32_t destCapacity) {
  if (dest == nullptr || destCapacity <= 0) return 0;
  dest[0] = 0;
  if (src == nullptr) return 0;
  if (srcLength < 0) srcLength = static_cast<int32_t>(std::strlen(src));
  if (srcLength == 0) return 0;
  UConverter* converter = openConverter(codePage);
  if (converter == nullptr) return 0;
  int32_t status = kIcuZeroError;
  int32_t produced = ucnv_toUChars_48(converter, dest, destCapacity, src, srcLength, &status);
  ucnv_close_48(converter);
  if (!usable(status) || produced <= 0) {
    dest[0] = 0;
    return 0;
  }
  // ICU leaves the destination unterminated when the text fills it; cut one
  // unit for the terminator, and a lone high surrogate with it.
  int32_t kept = produced < destCapacity ? produced : destCapacity - 1;
  if (kept > 0 && kept < produced && isHighSurrogate(dest[kept - 1])) --kept;
  dest[kept] = 0;
  int32_t length = 0;
  while (dest[length] != 0) ++length;  // up to the terminator, as the callers count
  return length;
}

int32_t BWideCharToMultiByte(int32_t codePage, const uint16_t* src, int32_t srcLength, char* dest,
                             int32_t destCapacity) {
  if (dest == nullptr || destCapacity <= 0) return 0;
  dest[0] = '\0';
  if (src == nullptr) return 0;
  if (srcLength < 0) {
    srcLength = 0;
    while (src[srcLength] != 0) ++srcLength;
  }
  if (srcLength == 0) return 0;
  UConverter* converter = openConverter(codePage);
  if (converter == nullptr) return 0;
  int32_t status = kIcuZeroError;
  int32_t produced = ucnv_fromUChars_48(converter, dest, destCapacity, src, srcLength, &status);
  ucnv_close_48(converter);
  if (!usable(status) || produced <= 0) {
    dest[0] = '\0';
    return 0;
  }
  int32_t kept = produced < destCapacity ? produced : destCapacity - 1;
  dest[kept] = '\0';
  return static_cast<int32_t>(std::strlen(dest));
}
