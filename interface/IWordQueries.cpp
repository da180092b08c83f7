/*
 * Puts questions about the edited document to the engine and turns the answers into Java objects,
 * arrays, strings or integers. Record queries read a zeroed buffer by member or byte offset;
 * others collect separate outputs in locals whose starting value, 0 or -1, is what the host sees
 * for anything left unset. Native text is terminated and passed through CorrectUTF8Data before it
 * becomes a Java string. Some calls go the other way and take bookclips, bookmark labels or cell
 * line settings from the host. Failure is reported differently from one function to the next, as
 * null, 0, -1 or cleared flags.
 */
#include "interface/IWordQueries.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "interface/IHostObject_p.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "interface/keloBookClip.h"
#include "interface/nativeImgUtil.h"
#include "kwp/model/frames/KwpFrameStyles.h"
#include "viewer/engine/KrSummaryEntries.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/kwp/KrEditorTextQueries.h"
#include "viewer/kwp/PaintKwpGrapAttr.h"
#include "viewer/kwp/ViewerCaretQuery.h"
#include "viewer/screen/services/KrBookmarkEntries.h"

namespace {

constexpr size_t kSummaryTextBytes = 1024;
constexpr size_t kBookmarkNameBytes = 256;
constexpr size_t kCaretTextBytes = 1024;
// The limit given to KrGetMarkString_Editor for a buffer of kKrHyperLinkBufferSize bytes; it must
// not exceed that size.
constexpr int32_t kMarkStringLimit = 2079;
// Both the slot width in fontNames and the place of the forced terminator. The fill calls receive
// pointers but no width, so this has to match what the engine writes for one name.
constexpr size_t kFontNameBytes = 32;
// The label record: the label, then the document's path.
constexpr size_t kLabelBytes = 256;
// 256 + 1024 = 1280 bytes: the label takes bytes 0 to 255 and the path starts at byte 256.
constexpr size_t kLabelRecordBytes = kLabelBytes + 1024;

jint toHost(int32_t engineColour) { return static_cast<jint>(changeRGBColor(static_cast<uint32_t>(engineColour))); }

// A UTF-8 text field of `size` bytes, terminated and cut between characters.
void setText(HostObject& host, const char* name, char* text, size_t size) {
  // The size must be at least 1. The terminator comes first because CorrectUTF8Data is given no
  // length. In a full 32-byte buffer, a three-byte character at bytes 29 to 31 loses its last byte
  // to the terminator, which leaves an incomplete character for CorrectUTF8Data to deal with. The
  // caller's buffer is changed in place.
  text[size - 1] = 0;
  CorrectUTF8Data(text);
  host.setString(name, text);
}

jstring hostString(JNIEnv* env, char* text, size_t size) {
  text[size - 1] = 0;
  CorrectUTF8Data(text);
  return KrNewHostString(env, text);
}

// The host's bookclip object as the engine's record (null fields: empty).
bool readBookClip(JNIEnv* env, jobject object, keloBookClip* clip) {
  // Cleared before any check, so a caller that ignores a false answer still passes on an empty
  // record and not leftover stack contents.
  std::memset(clip, 0, sizeof *clip);
  if (env == nullptr || object == nullptr) return false;
  jclass cls = env->GetObjectClass(object);
  if (KrJniClearException(env) || cls == nullptr) return false;
  SetBookClipField2Native(env, cls, object, clip);
  // An exception left pending would restrict further JNI calls and be thrown in Java on return.
  // The answer is true even after one was cleared here.
  KrJniClearException(env);
  env->DeleteLocalRef(cls);
  return true;
}

// `count` names of 32-byte buffers filled by `fill`, as a string array.
template <typename Fill>
jobjectArray fontNames(JNIEnv* env, int32_t count, Fill fill) {
  if (count < 0 || count > 4096) return nullptr;
  const size_t n = static_cast<size_t>(count);
  // The extra byte and the extra table entry keep both vectors non-empty when count is 0. Three
  // names take 97 bytes, with slots at 0, 32 and 64.
  std::vector<char> buffers(n * kFontNameBytes + 1, 0);
  std::vector<char*> table(n + 1, nullptr);
  for (size_t i = 0; i < n; ++i) table[i] = buffers.data() + i * kFontNameBytes;
  if (n > 0) fill(table.data());
  for (size_t i = 0; i < n; ++i) {
    table[i][kFontNameBytes - 1] = 0;
    CorrectUTF8Data(table[i]);
  }
  return MakeStringArray(env, table.data(), count);
}

}  // namespace

// ---- records ----

void IGetCaretInfo(JNIEnv* env, jobject, jobject a1) {
  uint8_t b[sizeof(KrCaretInfo)];
  std::memset(b, 0, sizeof b);
  KrGetCaretInfo_Editor(b);
  HostObject host(env, a1);
  // The offsets follow the layout of KrCaretInfo, and each reader must match its member's width:
  // 16 bits at 0, single bytes at 20 and 21, 32 bits for the rest. nFrameType sits at 24, ahead of
  // nDirection at 28, although it is written after it.
  host.setInt("nType", KrRecordU16(b, 0));
  host.setInt("nX", KrRecordI32(b, 4));
  host.setInt("nY", KrRecordI32(b, 8));
  host.setInt("nWidth", KrRecordI32(b, 12));
  host.setInt("nHeight", KrRecordI32(b, 16));
  host.setInt("bCaret", KrRecordU8(b, 20));
  host.setInt("bOnlyCaretMove", KrRecordU8(b, 21));
  host.setInt("nDirection", KrRecordI32(b, 28));
  host.setInt("nFrameType", KrRecordI32(b, 24));
}

void IGetFontAttInfo(JNIEnv* env, jobject, jobject a1) {
  KrFontAttInfo info;
  std::memset(&info, 0, sizeof info);
  KrGetFontAttInfo_Editor(&info);
  HostObject host(env, a1);
  if (!host.ok()) return;
  host.setInt("nType", info.nType);
  // sizeof gives the capacity only while szFontName is an array member; for a pointer it would
  // give the pointer's size.
  setText(host, "szFontName", info.szFontName, sizeof info.szFontName);
  host.setInt("nFontAtt", info.nFontAtt);
  host.setInt("nFSize", info.nFSize);
  host.setInt("nUNum", info.nUNum);
  host.setInt("nMaskFontAtt", info.nMaskFontAtt);
  host.setInt("nFColor", toHost(static_cast<int32_t>(info.nFColor)));
  host.setInt("nBColor", toHost(info.nBColor));
  host.setInt("nUColor", toHost(static_cast<int32_t>(info.nUColor)));
  host.setInt("nWidth", info.nWidth);
  host.setInt("nHeight", info.nHeight);
}

void IGetKWPOpInfo(JNIEnv* env, jobject, jobject a1) {
  int32_t record[4] = {};
  KrGetKWPOpInfo_Editor(record);
  HostObject host(env, a1);
  host.setInt("nCaretMode", record[0]);
  host.setInt("nStatusOP", record[1]);
  host.setInt("nObjectType", record[2]);
}

void IGetKWPSplitCellMaxNum(JNIEnv* env, jobject, jobject a1) {
  int32_t rows = 0, columns = 0;
  KrGetKWPSplitCellMaxNum_Editor(&rows, &columns);
  HostObject host(env, a1);
  host.setInt("nRow", rows);
  host.setInt("nCol", columns);
}

void IGetKWPGrapAttrInfo(JNIEnv* env, jobject, jobject a1) {
  KrGrapAttrInfo r;
  std::memset(&r, 0, sizeof r);
  KrGetKWPGrapAttrInfo_Editor(&r, 0);
  HostObject host(env, a1);
  if (!host.ok()) return;
  host.setInt("nFillColor", toHost(r.nFillColor));
  host.setInt("nGradient", r.nGradient);
  host.setInt("nBorderColor", toHost(r.nBorderColor));
  host.setInt("nBorderWidth", r.nBorderWidth);
  host.setInt("nBorderStyle", r.nBorderStyle);
  host.setInt("nArrowType", r.nArrowType);
  host.setInt("nWidth", r.nWidth);
  host.setInt("nHeight", r.nHeight);
  host.setInt("nRate", r.nRate);
  host.setInt("eObjectType", r.eObjectType);
  host.setInt("nBright", r.nBright);
  host.setInt("nContrast", r.nContrast);
  host.setInt("nTransparency", r.nTransparency);
  host.setInt("nShadowStyle", r.nShadowStyle);
  host.setInt("nShapeStyle", r.nShapeStyle);
  host.setInt("bMirror", r.bMirror);
  host.setInt("bFlip", r.bFlip);
  host.setInt("nShapeType", r.nShapeType);
  host.setInt("nTableStyleID", r.nTableStyleID);
  host.setInt("nTableStyleOption", r.nTableStyleOption);
  host.setInt("bRotationAllowed", r.bRotationAllowed);
  host.setInt("bReplacementAllowed", r.bReplacementAllowed);
  host.setInt("bHyperlinkAllowed", r.bHyperlinkAllowed);
}

jint IGetParaAttInfo(JNIEnv* env, jobject, jobject a1) {
  KrParaAttInfo p;
  std::memset(&p, 0, sizeof p);
  // An answer of -1 returns 0 and leaves a1 untouched; any other answer counts as success.
  if (KrGetParaAttInfo_Editor(&p) == -1) return 0;
  HostObject host(env, a1);
  host.setInt("nVAlignType", p.nVAlignType);
  host.setInt("nHAlignType", p.nHAlignType);
  host.setInt("nLeftMarginValue", p.nLeftMarginValue);
  host.setInt("nRightMarginValue", p.nRightMarginValue);
  host.setInt("FirstLineType", p.FirstLineType);
  host.setInt("FirstLineValue", p.FirstLineValue);
  host.setInt("nLineSpace", p.nLineSpace);
  host.setInt("nLineSpaceValue", p.nLineSpaceValue);
  host.setInt("ParaTopValue", p.ParaTopValue);
  host.setInt("ParaBottomValue", p.ParaBottomValue);
  host.setInt("nLineHeight", p.nLineHeight);
  host.setInt("nParaDirection", p.nParaDirection);
  host.setInt("nTextFlow", p.nTextFlow);
  return 1;
}

void IGetBorderProperty(JNIEnv* env, jobject, jobject a1) {
  uint8_t b[kKrBorderPropertyBytes];
  std::memset(b, 0, sizeof b);
  KrGetBorderProerty_Editor(b);
  HostObject host(env, a1);
  if (!host.ok()) return;
  host.setInt("nType", KrRecordU16(b, 0));
  host.setInt("nStyleID", KrRecordU16(b, 2));
  host.setInt("nBorderMask", KrRecordI32(b, 4));
  host.setInt("nBorderStyle", KrRecordI32(b, 8));
  host.setInt("nBorderWidth", KrRecordI32(b, 12));
  static const char* const kColours[6] = {"nBorderLeftColor",   "nBorderTopColor",      "nBorderRightColor",
                                          "nBorderBottomColor", "nBorderVerticalColor", "nBorderHorizontalColor"};
  // Six colours in a row from byte 16: nBorderLeftColor at 16, nBorderHorizontalColor at 16 + 4 *
  // 5 = 36. Bytes 40 to 47 are not passed on, so nCellColor at 48 does not continue the row.
  for (size_t i = 0; i < 6; ++i) host.setInt(kColours[i], toHost(KrRecordI32(b, 16 + 4 * i)));
  host.setInt("nCellColor", toHost(KrRecordI32(b, 48)));
  // JNI finds a field by name and type together, so setBool and setInt cannot be swapped without
  // changing the Java class too.
  host.setBool("bBorderVerticalEnabled", KrRecordU8(b, 52));
  host.setBool("bBorderHorizantalEnabled", KrRecordU8(b, 56));
}

void IGetSectionInfo(JNIEnv* env, jobject, jobject a1) {
  HostObject host(env, a1);
  int32_t words[16] = {};
  // Word 0 carries the question in and is written back to the host afterwards, so it has to be set
  // before the query runs.
  words[0] = host.getInt("nTargetPageNum");
  KrGetSectionPageLayout_Editor(words);
  uint8_t b[sizeof words];
  // The words are read as bytes because the three section flags are single bytes inside word 4, at
  // offsets 16 to 18. Word 1, at byte 4, is not passed on.
  std::memcpy(b, words, sizeof b);
  host.setInt("nTargetPageNum", KrRecordI32(b, 0));
  host.setInt("nSectionNum", KrRecordI32(b, 8));
  host.setInt("nTotalSectionNum", KrRecordI32(b, 12));
  host.setBool("bSectionFirstPage", KrRecordU8(b, 16));
  host.setBool("bSectionOddPage", KrRecordU8(b, 17));
  host.setBool("bSectionEvenPage", KrRecordU8(b, 18));
}

void IGetHeaderFooterOption(JNIEnv* env, jobject, jobject a1) {
  HostObject host(env, a1);
  uint8_t b[12] = {};
  // The requested page goes in at byte 0. The flags come back as single bytes behind it: 4 and 5
  // for the differing pages, 6 and 7 for the links.
  KrRecordPut32(b, 0, host.getInt("a_nTargetPageNum"));
  KrGetSectionFrameHeaderFooterOption_Editor(b);
  host.setInt("a_linkToPrevHeader", KrRecordU8(b, 6));
  host.setInt("a_linkToPrevFooter", KrRecordU8(b, 7));
  host.setBool("a_diffFirstPage", KrRecordU8(b, 4));
  host.setBool("a_diffOddEvenPages", KrRecordU8(b, 5));
}

// ---- separate outputs ----

void IGetCaretPos(JNIEnv* env, jobject, jobject a1) {
  int32_t para = 0, column = 0;
  const int32_t answer = KrGetCharPos_Editor(&para, &column);
  HostObject host(env, a1);
  // The query's answer becomes bCorrectValue, and both positions are written whatever it is.
  host.setInt("bCorrectValue", answer);
  host.setInt("nParaPos", para);
  host.setInt("nColPos", column);
}

jint IGetBulletType(JNIEnv* env, jobject, jobject a1) {
  int32_t mode = -1, type = -1;
  const int32_t answer = KrGetBulletType_Editor(&mode, &type);
  // On -1 the host object keeps its old values. In every other case an output the query leaves
  // alone arrives as its starting -1.
  if (answer == -1) return -1;
  HostObject host(env, a1);
  host.setInt("nBulletMode", mode);
  host.setInt("nBulletType", type);
  return answer;
}

void IGetDrawCellLineProperty(JNIEnv* env, jobject, jobject a1) {
  int32_t type = -1, width = -1, colour = -1;
  KrGetDrawCellLineProperty_Editor(&type, &width, &colour);
  HostObject host(env, a1);
  host.setInt("a_Type", type);
  host.setInt("a_Width", width);
  host.setInt("a_Color", colour);
}

void IGetCellProperty(JNIEnv* env, jobject, jobject a1) {
  // The addresses go to the query in the order of kFields below, so both lists must change
  // together. A value the query does not set reaches the host as -1.
  int32_t v[5] = {-1, -1, -1, -1, -1};
  KrGetCellProperty_Editor(&v[0], &v[1], &v[2], &v[3], &v[4]);
  HostObject host(env, a1);
  static const char* const kFields[5] = {"a_CellColor", "a_BorderColor", "a_CellBorderType", "a_BorderLineWidthType",
                                         "a_BorderLineStyle"};
  for (int i = 0; i < 5; ++i) host.setInt(kFields[i], v[i]);
}

void IGetTableStyleInfo(JNIEnv* env, jobject, jobject a1) {
  int32_t id = 0, option = 0;
  KrGetCurrentTableStyleInfo_Editor(&id, &option);
  HostObject host(env, a1);
  host.setInt("nID", id);
  host.setInt("nOption", option);
}

void IGetPaperInfo(JNIEnv* env, jobject, jobject a1) {
  int32_t v[8] = {};
  KrGetPaperLayout_Editor(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
  HostObject host(env, a1);
  static const char* const kFields[8] = {"a_OrientationType", "a_SizeType", "a_MarginType", "a_Column",
                                         "a_Left",            "a_Top",      "a_Right",      "a_Bottom"};
  for (int i = 0; i < 8; ++i) host.setInt(kFields[i], v[i]);
}

void IGetSummaryData(JNIEnv* env, jobject, jobject a1) {
  std::vector<char> title(kSummaryTextBytes, 0), author(kSummaryTextBytes, 0), modifier(kSummaryTextBytes, 0);
  int32_t pages = 0, words = 0;
  KrGetSummaryData(title.data(), author.data(), modifier.data(), &pages, &words);
  HostObject host(env, a1);
  if (!host.ok()) return;
  setText(host, "szTitle", title.data(), title.size());
  setText(host, "szAuthor", author.data(), author.size());
  setText(host, "szModifiedBy", modifier.data(), modifier.size());
  host.setInt("nPage", pages);
  host.setInt("nWords", words);
}

void IGetGuides(JNIEnv* env, jobject, jobject a1) {
  int32_t v[7] = {};
  KrGetGridInfo_Editor(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
  HostObject host(env, a1);
  // Of the seven outputs only the last three have a host field, and any non-zero value becomes
  // true.
  host.setBool("a_SmartGuides", v[4] != 0);
  host.setBool("a_Sides", v[5] != 0);
  host.setBool("a_Center", v[6] != 0);
}

jint IGetHyperLinkInfo(JNIEnv* env, jobject, jobject a1) {
  std::vector<char> text(kKrHyperLinkBufferSize, 0), target(kKrHyperLinkBufferSize, 0);
  int32_t use = 0, autoLink = 0, kind = 0, value = 0;
  uint8_t redraw = 0;
  const int32_t answer = KrGetHyperLinkInfo_Editor(&use, text.data(), target.data(), &redraw, &autoLink, &kind, &value);
  HostObject host(env, a1);
  // Only the flags are reset here. szHyperText and szHyperLink keep their earlier content, so the
  // host must test bUse or the return value before reading them.
  if (answer != 1) {
    host.setFlag("bUse", 0);
    host.setFlag("bReDraw", 0);
    host.setFlag("bAutoHyper", 0);
    return 0;
  }
  setText(host, "szHyperText", text.data(), text.size());
  setText(host, "szHyperLink", target.data(), target.size());
  host.setFlag("bUse", use);
  host.setFlag("bReDraw", redraw);
  host.setFlag("bAutoHyper", autoLink);
  return 1;
}

jint IGetHyperLinkInfoEx(JNIEnv* env, jobject, jint a1, jint a2, jobject a3) {
  std::vector<char> text(kKrHyperLinkBufferSize, 0), target(kKrHyperLinkBufferSize, 0);
  int32_t autoLink = 0, kind = 0, value = 0;
  const int32_t answer = KrGetHyperLinkInfoWithPos_Editor(a1, a2, text.data(), target.data(), &autoLink, &kind, &value);
  HostObject host(env, a3);
  // Any non-zero answer is a success here, whereas IGetHyperLinkInfo demands exactly 1.
  if (answer == 0) {
    host.setFlag("bUse", 0);
    host.setFlag("bReDraw", 0);
    host.setFlag("bAutoHyper", 0);
    return 0;
  }
  setText(host, "szHyperText", text.data(), text.size());
  setText(host, "szHyperLink", target.data(), target.size());
  // This query has no outputs for use and redraw, so a link that is found sets both flags to 1.
  host.setFlag("bUse", 1);
  host.setFlag("bReDraw", 1);
  host.setFlag("bAutoHyper", autoLink);
  return 1;
}

void IGetBookmarkLabel(JNIEnv* env, jobject, jint a1, jobject a2) {
  std::vector<char> record(kLabelRecordBytes, 0);
  KrGetBookmarkLabel(a1, record.data());
  HostObject host(env, a2);
  if (!host.ok()) return;
  // Each part is terminated within its own range, at bytes 255 and 1279, so a label that fills its
  // part cannot run on into the path.
  setText(host, "szLabel", record.data(), kLabelBytes);
  setText(host, "szFilePath", record.data() + kLabelBytes, kLabelRecordBytes - kLabelBytes);
}

void ISetBookmarkLabel(JNIEnv* env, jobject, jobject a1, jint a2) {
  std::vector<char> record(kLabelRecordBytes, 0);
  HostObject host(env, a1);
  host.getText("szLabel", record.data(), static_cast<int32_t>(kLabelBytes));
  host.getText("szFilePath", record.data() + kLabelBytes, static_cast<int32_t>(kLabelRecordBytes - kLabelBytes));
  // Only the low byte of a2 goes on: 257 arrives as 1 and -1 as 255.
  KrSetBookmarkLabel(record.data(), a2 & 0xFF);
}

jint IGetCurrentTableMaxRowColInfo_Editor(JNIEnv* env, jobject, jintArray a1) {
  int32_t size[2] = {0, 0};
  const int32_t answer = KrGetCurrentTableMaxRowColInfo_Editor(&size[0], &size[1]);
  // The array is written before the answer is judged, so it also changes when 0 is returned. Only
  // an answer of exactly 1 is reported as success.
  KrCopyToHostArray(env, a1, size, 2);
  return answer == 1 ? 1 : 0;
}

// ---- bookclips ----

jint ISetBookClip(JNIEnv* env, jobject, jobject a1) {
  keloBookClip clip;
  // For a null a1 the record stays empty and still goes to the engine; the count and delete calls
  // do the same.
  readBookClip(env, a1, &clip);
  return KrSetBookClip(&clip);
}

jint IGetBookClipCount(JNIEnv* env, jobject, jobject a1) {
  keloBookClip clip;
  readBookClip(env, a1, &clip);
  return KrGetBookClipCount(&clip);
}

void IGetBookClipName(JNIEnv* env, jobject, jint a1, jobject a2) {
  keloBookClip clip;
  // Stops here, unlike the other bookclip calls, because without an object there is nowhere to
  // write the name. A true answer also means env and a2 are not null for the calls below.
  if (!readBookClip(env, a2, &clip)) return;
  // The record goes in with the host's own field values and comes back as the answer, so reading
  // a2 first is part of the question.
  KrGetBookClipName(a1, &clip);
  clip.szClipName[sizeof clip.szClipName - 1] = 0;
  clip.szFilePath[sizeof clip.szFilePath - 1] = 0;
  CorrectUTF8Data(clip.szClipName);
  CorrectUTF8Data(clip.szFilePath);
  jclass cls = env->GetObjectClass(a2);
  if (KrJniClearException(env) || cls == nullptr) return;
  SetBookClipField2Java(env, cls, a2, &clip);
  KrJniClearException(env);
  env->DeleteLocalRef(cls);
}

void IDeleteBookClip(JNIEnv* env, jobject, jobject a1) {
  keloBookClip clip;
  readBookClip(env, a1, &clip);
  KrDeleteBookClip(&clip);
}

// ---- strings ----

jobjectArray IGetBookmarkInfo(JNIEnv* env, jobject) {
  const int32_t n = KrGetBookmarkCount_Editor();
  // No bookmarks gives null, not an empty array. The upper bound caps the buffer at 65535 * 256
  // bytes, just under 16 MB.
  if (n < 1 || n > 65535) return nullptr;
  std::vector<char> buffers(static_cast<size_t>(n) * kBookmarkNameBytes, 0);
  std::vector<char*> table(static_cast<size_t>(n), nullptr);
  for (int32_t i = 0; i < n; ++i) {
    char* name = buffers.data() + static_cast<size_t>(i) * kBookmarkNameBytes;
    // Each name has its own 256-byte slot, so the name at index 2 starts at byte 512.
    // IGetBookmarkInfo_Editor sizes its buffer for the same query by kKrBookmarkNameBytes, and a
    // slot must be no smaller than what that query writes.
    KrGetBookmarkInfo_Editor(i, name);
    name[kBookmarkNameBytes - 1] = 0;
    CorrectUTF8Data(name);
    table[static_cast<size_t>(i)] = name;
  }
  return MakeStringArray(env, table.data(), n);
}

jstring IGetBookmarkInfo_Editor(JNIEnv* env, jobject, jint a1) {
  char buffer[kKrBookmarkNameBytes] = {};
  KrGetBookmarkInfo_Editor(a1, buffer);
  return hostString(env, buffer, sizeof buffer);
}

jstring IGetSeparateMarkString_Editor(JNIEnv* env, jobject) {
  char buffer[kKrSeparateMarkBytes] = {};
  KrGetSeparateMarkString_Editor(buffer);
  return hostString(env, buffer, sizeof buffer);
}

jstring IGetMarkString(JNIEnv* env, jobject) {
  std::vector<char> buffer(kKrHyperLinkBufferSize, 0);
  KrGetMarkString_Editor(buffer.data(), kMarkStringLimit);
  return hostString(env, buffer.data(), buffer.size());
}

jstring IGetTouchString(JNIEnv* env, jobject, jint a1, jint a2) {
  std::vector<char> buffer(kKrTouchStringBytes, 0);
  if (KrGetTouchStringInfo(a1, a2, buffer.data(), BEventProcess) == 0) return nullptr;
  return hostString(env, buffer.data(), buffer.size());
}

namespace {

// Shared by the before and after queries, which take the same arguments. Only an answer of 1 turns
// the buffer into a string; anything else gives null.
template <typename Query>
jstring caretText(JNIEnv* env, jint count, Query query) {
  std::vector<char> buffer(kCaretTextBytes, 0);
  if (query(buffer.data(), count) != 1) return nullptr;
  return hostString(env, buffer.data(), buffer.size());
}

}  // namespace

jstring IGetCaretBeforeString(JNIEnv* env, jobject, jint a1) {
  return caretText(env, a1, KrGetCaretBeforeString_Editor);
}

jstring IGetCaretAfterString(JNIEnv* env, jobject, jint a1) {
  return caretText(env, a1, KrGetCaretAfterString_Editor);
}

jobjectArray IGetUseFontNames(JNIEnv* env, jobject) {
  int16_t n = 0;
  // The count has to come first: it sizes the table, and the name query is not told how many slots
  // there are, so both must describe the same list. A negative count or one above 4096 makes
  // fontNames return null without asking for names.
  KrGetUseFontCount_Editor(&n);
  return fontNames(env, n, [](char** names) { KrGetUseFontName_Editor(names); });
}

jobjectArray IGetSystemFontNames(JNIEnv* env, jobject) {
  int16_t n = 0;
  KrGetSystemFontCount_Editor(&n);
  return fontNames(env, n, [](char** names) { KrGetSystemFontName_Editor(names); });
}

// ---- values ----

jint IGetUseFontCount(JNIEnv*, jobject) {
  int16_t n = 0;
  KrGetUseFontCount_Editor(&n);
  return n;
}

jint IGetSystemFontCount(JNIEnv*, jobject) {
  int16_t n = 0;
  KrGetSystemFontCount_Editor(&n);
  return n;
}

jint IGetEditStauts(JNIEnv*, jobject) {
  int32_t status = 0;
  // The status comes back through the pointer, while the call's own answer signals failure. A
  // status of -1 therefore looks the same to the host as a failed query.
  return KrGetEditStauts_Editor(&status) == -1 ? -1 : status;
}

// The first integer from Java is not passed on but belongs to the signature the host calls, so a2
// to a4 must keep their places.
void ISetDrawCellLineProperty(JNIEnv*, jobject, jint, jint a2, jint a3, jint a4) {
  KrSetDrawCellLineProperty_Editor(a2, a3, static_cast<int32_t>(changeRGBColor(static_cast<uint32_t>(a4))));
}

jint ICanCellDelete(JNIEnv*, jobject) { return KrCanCellDelete_Editor() != 0 ? 1 : 0; }
jint IHasDocComments(JNIEnv*, jobject) { return KrGetDocumentMemoExist_Editor() != 0 ? 1 : 0; }
// Accepts only 1, while its neighbours accept any non-zero value: an answer of 2 gives 0 here and
// 1 from them.
jint IIsComplexColumn(JNIEnv*, jobject) { return KrIsComplexColumn_Editor() == 1 ? 1 : 0; }
jint IsLassoViewMode_Editor(JNIEnv*, jobject) { return KrGetLasso_Editor() != 0 ? 1 : 0; }
// Calls the engine's setter with a1, so despite the name this is not a plain read.
jint IGetLineSpaceUnitChange(JNIEnv*, jobject, jint a1) { return KrSetLineSpaceUnitChange_Editor(a1); }
jint IGetObjectType(JNIEnv*, jobject, jint a1, jint a2) { return KrGetObjectType(a1, a2); }
void ISetFindModeChange(JNIEnv*, jobject, jint a1) { KrSetFindModeChange(a1); }
jint IIsSupportFocusTextToSpeach(JNIEnv*, jobject) { return B_SupportFocus_TextToSpeech(); }
jint IGetTopUndoDataInfo(JNIEnv*, jobject) { return KrGetTopUndoDataInfo(); }
jint IGetTopRedoDataInfo(JNIEnv*, jobject) { return KrGetTopRedoDataInfo(); }
// Asks a different query from IGetBookmarkCount_Editor. IGetBookmarkInfo sizes its array by that
// other count, so this one should not be used to predict its length.
jint IGetBookmarkCounter(JNIEnv*, jobject) { return KrGetBookmarkCount(); }

void IGetTableGuides(JNIEnv* env, jobject, jobject a1) {
  HostObject host(env, a1);
  static const char* const kFields[8] = {"a_row_left", "a_row_top", "a_row_right", "a_row_bottom",
                                         "a_col_left", "a_col_top", "a_col_right", "a_col_bottom"};
  for (const char* name : kFields) host.setInt(name, 0);
}

// ---- the engine's answer unchanged ----

jint IGetEditorMode(JNIEnv*, jobject) { return KrGetEditorMode_Editor(); }
jint IGetEditorMode_Editor(JNIEnv*, jobject) { return KrGetEditorMode_Editor(); }
jint IsWebMode(JNIEnv*, jobject) { return KrIsWebMode_Editor(); }
jint IGetViewOption(JNIEnv*, jobject) { return KrGetViewOption_Editor(); }
jint IGetCompatibilityModeVersion(JNIEnv*, jobject) { return KrGetCompatibilityModeVersion_Editor(); }
jint ISetResetUndoData(JNIEnv*, jobject, jint a1, jint a2, jint a3) { return KrSetResetUndoData_Editor(a1, a2, a3); }
jint IGetTextWrapType(JNIEnv*, jobject) { return KrGetTextWrap_Editor(); }
jint IGetColumn(JNIEnv*, jobject) { return KrGetColumnCnt_Editor(); }
jint IGetFontStyle(JNIEnv*, jobject) { return KrGetCurrentFontStyleAttr_Editor(); }
// The answer is not reduced to 0 or 1 as in the group above, so a caller should not assume that
// only those two values occur.
jint IIsItalicAttr(JNIEnv*, jobject) { return KrIsItalicAtt_Editor(); }
jint IGetBookmarkCount_Editor(JNIEnv*, jobject) { return KrGetBookmarkCount_Editor(); }
jint IIsInsertBookmark_Editor(JNIEnv*, jobject) { return KrIsInsertBookmark_Editor(); }
jint IIsStartOfSentence_Editor(JNIEnv*, jobject) { return KrIsStartOfSentence_Editor(); }
jint IIsContinuePageView_Editor(JNIEnv*, jobject) { return KrIsContinuePageView_Editor(); }
jint IGetKWPCellStatusInfo(JNIEnv*, jobject) { return KrGetKWPCellStatusInfo_Editor(); }
jint IGetKWPProtectStatusInfo(JNIEnv*, jobject) { return KrGetProtectStatus_Editor(); }
