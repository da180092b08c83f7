// Byte layouts of the GUI-event records that the document, view, navigation,
// search, bookmark and print I* functions build. Every record starts with the
// 16-bit event type; fields are little-endian at fixed offsets, and bytes a
// layout does not name are 0 (the builders clear the whole record first).
// The offsets are pinned below because the dispatcher and the handlers read
// the records by offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/keloBookClip.h"

// Types of the records built here (the dispatcher's table has them all).
enum KrGuiEventCode : uint16_t {
  kKrEvInitialize = 0,
  kKrEvFinalize = 1,
  kKrEvOpen = 2,
  kKrEvOpenEx = 3,
  kKrEvClose = 4,
  kKrEvMovePageFirst = 5,  // 5 + direction 0..5
  kKrEvMovePageTo = 11,
  kKrEvZoomIn = 12,
  kKrEvZoomOut = 13,
  kKrEvSetZoom = 14,
  kKrEvSetZoomFit = 15,
  kKrEvViewModeFirst = 16,  // 16..20
  kKrEvScrollFirst = 21,    // 21..26 by direction
  kKrEvScrollTo = 27,
  kKrEvScrollBy = 28,
  kKrEvViewModeOther = 29,
  kKrEvRotatePage = 30,  // 30..32
  kKrEvBookMarkOnOff = 34,
  kKrEvSaveBookMark = 35,
  kKrEvApplyBookMark = 36,
  kKrEvRemoveBookMark = 37,
  kKrEvPrint = 40,
  kKrEvPageMap = 42,
  kKrEvPageMapOther = 43,
  kKrEvChangeScreen = 44,
  kKrEvSearch = 45,
  kKrEvTimer = 46,
  kKrEvSuspend = 47,
  kKrEvResume = 48,
  kKrEvCancel = 49,
  kKrEvReDraw = 50,
  kKrEvSearchStop = 51,
  kKrEvFindWord = 52,
  kKrEvHyperLink = 53,
  kKrEvThumbnail = 54,
  kKrEvApplyBookClip = 60,
  kKrEvFlick = 61,
  kKrEvRulerbarImage = 105,
  kKrEvScrollAndFitToWidth = 111,
  kKrEvViewModeChange = 256,
  kKrEvViewModeChange1 = 257,
  kKrEvWebMode = 258,
  kKrEvPrintMode = 259,
  kKrEvViewModeChange2 = 260,
  kKrEvNewDocument = 261,
  kKrEvSaveDocument = 262,
  kKrEvHIDAction = 284,
  kKrEvScreenMode0 = 292,
  kKrEvScreenMode1 = 293,
  kKrEvEditPageRedrawBitmap = 522,
  kKrEvBookmarkEditor = 531,
  kKrEvHyperlinkEditor = 532,
  kKrEvPopupOffset = 533,
  kKrEvViewMode7 = 541,
  kKrEvPageThumbnail = 545,
  kKrEvNoMarginView = 553,
  kKrEvClearFrameSet = 563,
  kKrEvSetGuides = 568,
  kKrEvPageMode = 1545,
};

// The short form shared by many events: the type and one 32-bit value
// (IClose, ITimer, IThreadSuspend, ICancel, IReDraw, IRotatePage, ...).
struct KrValueEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nValue;  // +4
};
static_assert(sizeof(KrValueEvent) == 8, "value event is 8 bytes");
static_assert(offsetof(KrValueEvent, nValue) == 4, "+4");

// IInitialize (type 0).
struct KrInitializeEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg6;          // +4
  int32_t nScreenWidth;   // +8
  int32_t nScreenHeight;  // +12
  int32_t nUseBookmark;   // +16, the host's flag read as a byte
  int32_t nBookmarkType;  // +20
  uint16_t nScrollType;   // +24
  uint16_t reserved26;
  int32_t nFrameBufferSwap;  // +28
  int32_t nZero32;           // +32
  int32_t nResolution;       // +36, dpi; 0 lets start-up take 200
  uint8_t nZero40;           // +40
  uint8_t reserved41[3];
};
static_assert(sizeof(KrInitializeEvent) == 44, "IInitialize record is 44 bytes");
static_assert(offsetof(KrInitializeEvent, nScreenWidth) == 8, "+8");
static_assert(offsetof(KrInitializeEvent, nUseBookmark) == 16, "+16");
static_assert(offsetof(KrInitializeEvent, nScrollType) == 24, "+24");
static_assert(offsetof(KrInitializeEvent, nFrameBufferSwap) == 28, "+28");
static_assert(offsetof(KrInitializeEvent, nResolution) == 36, "+36");
static_assert(offsetof(KrInitializeEvent, nZero40) == 40, "+40");

// IFinalize (type 1).
struct KrFinalizeEvent {
  uint16_t type;
  uint16_t bCloseFirst;  // +2: close the document first
  int32_t nValue;        // +4
};
static_assert(sizeof(KrFinalizeEvent) == 8, "IFinalize record is 8 bytes");

// IOpen (type 2).
struct KrOpenEvent {
  uint16_t type;
  char szPath[1024];    // +2
  uint16_t nOpenFlags;  // +1026
  uint8_t reserved1028[8];
  uint32_t nBackColor;   // +1036, engine byte order
  uint32_t nTextColor;   // +1040, left as the host gave it for plain-text paths
  int32_t nArg7;         // +1044
  int32_t nArg8;         // +1048
  int32_t nArg9;         // +1052
  int32_t nArg10;        // +1056
  int32_t nArg11;        // +1060
  int32_t nArg2;         // +1064
  int32_t nArg3;         // +1068
  int32_t nOrientation;  // +1072
  uint8_t reserved1076[276];
};
static_assert(sizeof(KrOpenEvent) == 1352, "IOpen record is 1,352 bytes");
static_assert(offsetof(KrOpenEvent, szPath) == 2, "+2");
static_assert(offsetof(KrOpenEvent, nOpenFlags) == 1026, "+1026");
static_assert(offsetof(KrOpenEvent, nBackColor) == 1036, "+1036");
static_assert(offsetof(KrOpenEvent, nTextColor) == 1040, "+1040");
static_assert(offsetof(KrOpenEvent, nArg7) == 1044, "+1044");
static_assert(offsetof(KrOpenEvent, nArg2) == 1064, "+1064");
static_assert(offsetof(KrOpenEvent, nOrientation) == 1072, "+1072");

// IOpenEx (type 3): the path and the document password. The builder wipes
// the record when the call returns.
struct KrOpenExEvent {
  uint16_t type;
  char szPath[1024];      // +2
  char szPassword[1024];  // +1026
  uint8_t reserved2050[6];
};
static_assert(sizeof(KrOpenExEvent) == 2056, "IOpenEx record is 2,056 bytes");
static_assert(offsetof(KrOpenExEvent, szPassword) == 1026, "+1026");

// INewDocument (type 261).
struct KrNewDocumentEvent {
  uint16_t type;
  char szPath[1024];     // +2
  uint16_t nArg4;        // +1026
  int32_t nArg5;         // +1028
  int32_t nArg2;         // +1032
  int32_t nArg3;         // +1036
  int32_t nOrientation;  // +1040
  uint8_t reserved1044[12];
};
static_assert(sizeof(KrNewDocumentEvent) == 1056, "INewDocument record is 1,056 bytes");
static_assert(offsetof(KrNewDocumentEvent, nArg4) == 1026, "+1026");
static_assert(offsetof(KrNewDocumentEvent, nArg5) == 1028, "+1028");
static_assert(offsetof(KrNewDocumentEvent, nOrientation) == 1040, "+1040");

// ISaveDocument and IExportPDF (type 262).
constexpr int kKrExportPageCapacity = 1024;
struct KrSaveDocumentEvent {
  uint16_t type;
  char szPath[1024];  // +2
  uint8_t reserved1026[6];
  uint8_t nOne1032;  // +1032: 1
  uint8_t reserved1033[3];
  int32_t nZero1036;                      // +1036
  int32_t nPages[kKrExportPageCapacity];  // +1040, IExportPDF's page numbers
  int32_t nPageCount;                     // +5136
  uint8_t nSaveOption;                    // +5140, ISaveDocument's second argument
  uint8_t nZero5141;
  uint8_t reserved5142[2];
};
static_assert(sizeof(KrSaveDocumentEvent) == 5144, "save record is 5,144 bytes");
static_assert(offsetof(KrSaveDocumentEvent, nOne1032) == 1032, "+1032");
static_assert(offsetof(KrSaveDocumentEvent, nZero1036) == 1036, "+1036");
static_assert(offsetof(KrSaveDocumentEvent, nPages) == 1040, "+1040");
static_assert(offsetof(KrSaveDocumentEvent, nPageCount) == 5136, "+5136");
static_assert(offsetof(KrSaveDocumentEvent, nSaveOption) == 5140, "+5140");

// IEditDocument (types 285-287, 336-338, 345). The text is a C-heap block
// (malloc) that passes to the engine with the event. Built for 32-bit ARM
// with a 32-bit word at +8; the pointer is pointer-sized here, which the
// 16-byte record still holds.
struct KrEditDocumentEvent {
  uint16_t type;
  uint16_t reserved2;
  uint8_t nZero4;   // +4
  uint8_t nZero5;   // +5
  uint16_t nValue;  // +6
  char* pText;      // +8, owned by the engine once posted
#if UINTPTR_MAX == 0xFFFFFFFFu
  uint8_t reserved12[4];
#endif
};
static_assert(sizeof(KrEditDocumentEvent) == 16, "IEditDocument record is 16 bytes");
static_assert(offsetof(KrEditDocumentEvent, nValue) == 6, "+6");
static_assert(offsetof(KrEditDocumentEvent, pText) == 8, "+8");

// IMovePage (types 5-11).
struct KrMovePageEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nPage;  // +4, type 11 only
  int32_t reserved8;
};
static_assert(sizeof(KrMovePageEvent) == 12, "IMovePage record is 12 bytes");

// IZoomInOut, ISetZoom (types 12-15) and ISetViewMode (16-20, 29, 541).
struct KrZoomEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg2;   // +4
  int32_t nArg3;   // +8
  int32_t nArg4;   // +12
  int32_t nArg5;   // +16
  int32_t nArg6;   // +20
  int32_t nArg8;   // +24
  int32_t nZoom;   // +28: IZoomInOut's a2, ISetZoom's a7
  int32_t nArg9;   // +32
  int32_t nArg10;  // +36
  int32_t nArg11;  // +40
  uint8_t reserved44[12];
};
static_assert(sizeof(KrZoomEvent) == 56, "zoom record is 56 bytes");
static_assert(offsetof(KrZoomEvent, nArg8) == 24, "+24");
static_assert(offsetof(KrZoomEvent, nZoom) == 28, "+28");
static_assert(offsetof(KrZoomEvent, nArg11) == 40, "+40");

// IScroll (types 21-28).
struct KrScrollEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg2;  // +4
  int32_t nX;     // +8
  int32_t nY;     // +12
  uint8_t nArg5;  // +16
  uint8_t reserved17[3];
};
static_assert(sizeof(KrScrollEvent) == 20, "IScroll record is 20 bytes");
static_assert(offsetof(KrScrollEvent, nArg5) == 16, "+16");

// IChangeScreen (type 44).
struct KrChangeScreenEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg2;  // +4
  int32_t nArg3;  // +8
  int32_t nArg4;  // +12
  int32_t nArg5;  // +16
  int32_t reserved20;
  int32_t nOrientation;  // +24, the first argument
};
static_assert(sizeof(KrChangeScreenEvent) == 28, "IChangeScreen record is 28 bytes");
static_assert(offsetof(KrChangeScreenEvent, nOrientation) == 24, "+24");

// ISetPageMap (types 42, 43). The dispatcher takes the low byte of +4 as its
// drain flag.
struct KrPageMapEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg4;  // +4
  int32_t nArg3;  // +8
  int32_t nWord12;
  int32_t nWord16;
  int32_t nWord20;
  int32_t nArg5;  // +24
  int32_t nArg6;  // +28
  int32_t reserved32;
};
static_assert(sizeof(KrPageMapEvent) == 36, "ISetPageMap record is 36 bytes");
static_assert(offsetof(KrPageMapEvent, nWord12) == 12, "+12");
static_assert(offsetof(KrPageMapEvent, nArg5) == 24, "+24");

// IThumbnail (type 54).
struct KrThumbnailEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArgs[5];  // +4 .. +20: a1 .. a5
  uint8_t reserved24[1028];
};
static_assert(sizeof(KrThumbnailEvent) == 1052, "IThumbnail record is 1,052 bytes");

// IFlick (type 61).
struct KrFlickEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg1;  // +4
  int32_t nArg2;  // +8
  int32_t reserved12;
};
static_assert(sizeof(KrFlickEvent) == 16, "IFlick record is 16 bytes");

// IGetRulerbarImage (type 105).
struct KrRulerbarImageEvent {
  uint16_t type;
  uint8_t nOne2;  // +2
  uint8_t reserved3;
  int32_t nArg1;   // +4
  int32_t nArg2;   // +8
  int32_t nOne12;  // +12
  uint8_t reserved16[1136];
};
static_assert(sizeof(KrRulerbarImageEvent) == 1152, "ruler-bar record is 1,152 bytes");

// IScrollAndFitToWidth (type 111).
struct KrScrollFitEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg1;  // +4
  int32_t nArg2;  // +8
  int32_t nArg3;  // +12
  int32_t nMode;  // +16: 4,648
};
static_assert(sizeof(KrScrollFitEvent) == 20, "IScrollAndFitToWidth record is 20 bytes");

// IChangeViewMode (types 256, 257, 260).
struct KrChangeViewModeEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg2;  // +4
  int32_t nArg3;  // +8
  uint8_t nArg4;  // +12
  uint8_t nArg5;  // +13
  uint8_t nArg6;  // +14
  uint8_t reserved15;
};
static_assert(sizeof(KrChangeViewModeEvent) == 16, "IChangeViewMode record is 16 bytes");
static_assert(offsetof(KrChangeViewModeEvent, nArg6) == 14, "+14");

// IHIDAction (type 284).
struct KrHIDActionEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg1;  // +4
  int32_t nArg2;  // +8
  int32_t nArg3;  // +12
  int32_t nArg4;  // +16, unless a4 is 1000
  int32_t reserved20;
  int32_t nIs1000;  // +24: 1 when a4 is 1000
  int32_t nArg5;    // +28
  int32_t nArg6;    // +32
};
static_assert(sizeof(KrHIDActionEvent) == 36, "IHIDAction record is 36 bytes");
static_assert(offsetof(KrHIDActionEvent, nIs1000) == 24, "+24");

// IPopupOffset (type 533).
struct KrPopupOffsetEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg1;  // +4
  int32_t nArg2;  // +8
  int32_t nArg4;  // +12
  int32_t nArg3;  // +16
  int32_t nArg5;  // +20
};
static_assert(sizeof(KrPopupOffsetEvent) == 24, "IPopupOffset record is 24 bytes");

// IGetPageThumbnail (type 545); the dispatcher's timer builds it too.
struct KrPageThumbnailEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg2;           // +4
  int32_t nArg3;           // +8
  int32_t nArg4;           // +12
  int32_t nArg1;           // +16
  char szImagePath[1024];  // +20
  uint8_t reserved1044[12];
  int32_t nArg6;  // +1056
};
static_assert(sizeof(KrPageThumbnailEvent) == 1060, "page-thumbnail record is 1,060 bytes");
static_assert(offsetof(KrPageThumbnailEvent, szImagePath) == 20, "+20");
static_assert(offsetof(KrPageThumbnailEvent, nArg6) == 1056, "+1056");

// ISetGuides (type 568).
struct KrGuidesEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nArg1;  // +4
  uint8_t reserved8[10];
  uint16_t nGuide18;  // +18, +20, +22: a2 three times
  uint16_t nGuide20;
  uint16_t nGuide22;
};
static_assert(sizeof(KrGuidesEvent) == 24, "ISetGuides record is 24 bytes");
static_assert(offsetof(KrGuidesEvent, nGuide18) == 18, "+18");

// Bookmark events (types 34-37).
struct KrBookmarkEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nOn;        // +4
  int32_t nAll;       // +8
  char szName[1024];  // +12
};
static_assert(sizeof(KrBookmarkEvent) == 1036, "bookmark record is 1,036 bytes");
static_assert(offsetof(KrBookmarkEvent, szName) == 12, "+12");

// ISearchStart and ISetReplace (type 45).
struct KrSearchEvent {
  uint16_t type;
  char pStrFind[128];  // +2
  uint16_t reserved130;
  int32_t nArg2;   // +132
  int32_t nArg3;   // +136
  int32_t nArg4;   // +140
  int32_t nFlags;  // +144: 16 for ISearchStart's a5
  int32_t reserved148;
  uint16_t nArg6;  // +152, ISetReplace
  uint8_t reserved154[10];
  char pStrReplace[128];  // +164
};
static_assert(sizeof(KrSearchEvent) == 292, "search record is 292 bytes");
static_assert(offsetof(KrSearchEvent, nArg2) == 132, "+132");
static_assert(offsetof(KrSearchEvent, nFlags) == 144, "+144");
static_assert(offsetof(KrSearchEvent, nArg6) == 152, "+152");
static_assert(offsetof(KrSearchEvent, pStrReplace) == 164, "+164");

// ISheetFindReplace (type 45).
struct KrSheetFindEvent {
  uint16_t type;
  char szFind[128];     // +2
  char szReplace[128];  // +130
  uint8_t reserved258[2];
  uint16_t nAll260;  // +260: 0xFFFF
  uint8_t reserved262[58];
  int32_t nMinus320;  // +320: -1
  uint8_t reserved324[44];
  int32_t nMinus368;  // +368: -1
  uint8_t reserved372[8];
  uint16_t nAll380;  // +380: 0xFFFF
  uint8_t reserved382[58];
  int32_t nMinus440;  // +440: -1
  uint8_t reserved444[44];
  int32_t nMinus488;  // +488: -1
  uint8_t reserved492[8];
  int32_t nArg3;  // +500
};
static_assert(sizeof(KrSheetFindEvent) == 504, "sheet find record is 504 bytes");
static_assert(offsetof(KrSheetFindEvent, szReplace) == 130, "+130");
static_assert(offsetof(KrSheetFindEvent, nAll260) == 260, "+260");
static_assert(offsetof(KrSheetFindEvent, nMinus320) == 320, "+320");
static_assert(offsetof(KrSheetFindEvent, nMinus368) == 368, "+368");
static_assert(offsetof(KrSheetFindEvent, nAll380) == 380, "+380");
static_assert(offsetof(KrSheetFindEvent, nMinus440) == 440, "+440");
static_assert(offsetof(KrSheetFindEvent, nMinus488) == 488, "+488");
static_assert(offsetof(KrSheetFindEvent, nArg3) == 500, "+500");

// ISearchStop (type 51).
struct KrSearchStopEvent {
  uint16_t type;
  uint16_t nOne2;  // +2: 1
  int32_t reserved4;
};
static_assert(sizeof(KrSearchStopEvent) == 8, "ISearchStop record is 8 bytes");

// IFindWord* (type 52).
struct KrFindWordEvent {
  uint16_t type;
  uint16_t nActive;  // +2
  int32_t nArg4;     // +4
  int32_t nArg8;     // +8
  int32_t nArg12;    // +12
};
static_assert(sizeof(KrFindWordEvent) == 16, "find-word record is 16 bytes");

// IHyperLink, IHyperLinkEnd (type 53).
struct KrHyperLinkEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nKind;  // +4: 2 follow, 0 end
  int32_t nArg1;  // +8
  int32_t nArg2;  // +12
  int32_t nArg3;  // +16
};
static_assert(sizeof(KrHyperLinkEvent) == 20, "hyperlink record is 20 bytes");

// IApplyBookClip (type 60).
struct KrBookClipEvent {
  uint16_t type;
  keloBookClip clip;  // +2 name (256), +258 path (1,024)
};
static_assert(sizeof(KrBookClipEvent) == 1282, "bookclip record is 1,282 bytes");
static_assert(offsetof(KrBookClipEvent, clip) == 2, "+2");

// IBookmarkEditor (type 531).
struct KrBookmarkEditorEvent {
  uint16_t type;
  uint16_t nAction;  // +2: 1 or 2, else 0
  char szName[128];  // +4
};
static_assert(sizeof(KrBookmarkEditorEvent) == 132, "bookmark editor record is 132 bytes");

// IHyperlinkEditor (type 532).
struct KrHyperlinkEditorEvent {
  uint16_t type;
  char szText[2083];    // +2
  char szTarget[2083];  // +2085
};
static_assert(sizeof(KrHyperlinkEditorEvent) == 4168, "hyperlink editor record is 4,168 bytes");
static_assert(offsetof(KrHyperlinkEditorEvent, szTarget) == 2085, "+2085");

// The print record (type 40) of ISetPrint, ISetPrintEx, ISetThumbnailByPrint
// and ISaveThumbnailAt.
struct KrPrintEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nPaperSize;      // +4
  int32_t nFirstPage;      // +8
  int32_t nLastPage;       // +12
  char szFilePath[1024];   // +16
  int32_t nPrintOption;    // +1040
  int32_t nThumbnailFlag;  // +1044: 32 for a thumbnail made by printing
  int32_t nPngLevel;           // +1048: PNG files' zlib level + 1 (1-10); 0 the engine's default
  char szPageBoundary[128];    // +1052
  char szOutputPath[1024];     // +1180
  int32_t nWidth;              // +2204
  int32_t nHeight;             // +2208
  int32_t nLeftPrintMargin;    // +2212
  int32_t nTopPrintMargin;     // +2216
  int32_t nRightPrintMargin;   // +2220
  int32_t nBottomPrintMargin;  // +2224
};
static_assert(sizeof(KrPrintEvent) == 2228, "print record is 2,228 bytes");
static_assert(offsetof(KrPrintEvent, szFilePath) == 16, "+16");
static_assert(offsetof(KrPrintEvent, nPrintOption) == 1040, "+1040");
static_assert(offsetof(KrPrintEvent, nThumbnailFlag) == 1044, "+1044");
static_assert(offsetof(KrPrintEvent, szPageBoundary) == 1052, "+1052");
static_assert(offsetof(KrPrintEvent, szOutputPath) == 1180, "+1180");
static_assert(offsetof(KrPrintEvent, nWidth) == 2204, "+2204");
static_assert(offsetof(KrPrintEvent, nLeftPrintMargin) == 2212, "+2212");
static_assert(offsetof(KrPrintEvent, nBottomPrintMargin) == 2224, "+2224");
constexpr int32_t kKrPrintThumbnailFlag = 32;
