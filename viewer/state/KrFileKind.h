// File kind by extension: before a document opens (and when a page count is
// asked for a file that is not open) the viewer decides from the name alone
// which kind of document it is and which format code the host knows it by.
// A separate table of document types that the engine API keeps for the host
// (KrDocumentType.h) is not this one.
#pragma once

#include <cstdint>

// Document kinds (16 bits).
enum ViewerDocKind : uint16_t {
  kViewerKindOwn = 0,
  kViewerKindWord = 1,
  kViewerKindSheet = 2,
  kViewerKindSlide = 4,
  kViewerKindPdf = 8,
  kViewerKindImage = 16,
  kViewerKindRecord = 32,
  kViewerKindSheetX = 4098,
  kViewerKindSlideX = 4100,
};

// What the classification records beside the engine context's file name,
// host format code, error word and picture-decoding percentage.
struct ViewerFileKindState {
  uint16_t docKind = 0;
  int32_t imageOrRecordMarker = 0;  // 2 after an image or record file
  int32_t loadStatus = 0;           // -3 after an unknown extension
};
// The process-wide record (one engine context per process).
ViewerFileKindState* ViewerGetFileKindState();

// The part of name from its last '.', lower-cased A-Z, into out (8 bytes
// with the NUL). 0 without a dot or when that part is longer than 7
// characters (out untouched), else 1.
int32_t ViewerGetFileExtension(const char* name, char out[8]);
// The file format code a new or saved document of the name takes from its
// extension (any letter case): 10 XLS, 19 XLSX, 3 DOC, 11 PPT, 15 DOCX,
// 20 PPTX, 4 TXT, 27 NOTE; -1 for any other name.
int32_t ViewerFileFormatOfName(const char* name);
// The document kind of the name (0 on failure, and for ".kmv"). On success
// the name, format code and kind are recorded; on failure nothing is, and the
// error word gets -4 (null name) or -3.
int32_t ViewerClassifyFile(const char* name);
// 1 when the host's fixed-width setting is on and the host format code is
// one of the web formats (7 to 10).
int32_t ViewerIsFixedWidthWeb();
// The host's fixed-width viewer property (bFixedWidth).
void ViewerSetFixedWidth(int8_t on);
