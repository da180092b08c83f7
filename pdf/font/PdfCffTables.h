// The predefined tables of the Compact Font Format, shared read-only by
// every CFF reader: the standard strings by string identifier, the Expert
// encoding by code (the Standard encoding is kPdfStandardEncoding) and the
// three predefined charsets as string identifiers by glyph.
#pragma once

#include <cstdint>

constexpr int32_t kPdfCffNumStdStrings = 391;
extern const char* const kPdfCffStandardStrings[kPdfCffNumStdStrings];
extern const char* const kPdfExpertEncoding[256];
extern const uint16_t kPdfCffISOAdobeCharset[229];
extern const uint16_t kPdfCffExpertCharset[166];
extern const uint16_t kPdfCffExpertSubsetCharset[87];
