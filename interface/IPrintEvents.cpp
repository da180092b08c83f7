/*
 * Four host entries fill the same print record and post it as a kKrEvPrint event, differing only
 * in the fields they set. Each prepares the record with KrClearEvent before filling it, so a field
 * an entry does not set keeps what that call left there. The returned value is the answer to
 * posting.
 */
#include "interface/IPrintEvents.h"

#include "interface/IEventPost_p.h"
#include "interface/KrGUIEventRecords.h"

jint ISetPrint(JNIEnv* env, jobject, jint a1, jint a2, jint a3, jstring a4, jint a5) {
  KrPrintEvent record;
  KrClearEvent(record, kKrEvPrint);
  record.nPaperSize = a1;
  record.nFirstPage = a2;
  record.nLastPage = a3;
  KrCopyHostText(env, record.szFilePath, a4);
  record.nPrintOption = a5;
  return KrPostEvent(record);
}

// ISetPrint's fields at the same positions, plus the page boundary, output path and four margins.
jint ISetPrintEx(JNIEnv* env, jobject, jint a1, jint a2, jint a3, jstring a4, jint a5, jstring a6,
                 jstring a7, jint a8, jint a9, jint a10, jint a11) {
  KrPrintEvent record;
  KrClearEvent(record, kKrEvPrint);
  record.nPaperSize = a1;
  record.nFirstPage = a2;
  record.nLastPage = a3;
  KrCopyHostText(env, record.szFilePath, a4);
  record.nPrintOption = a5;
  KrCopyHostText(env, record.szPageBoundary, a6);
  KrCopyHostText(env, record.szOutputPath, a7);
  record.nLeftPrintMargin = a8;
  record.nTopPrintMargin = a9;
  record.nRightPrintMargin = a10;
  record.nBottomPrintMargin = a11;
  return KrPostEvent(record);
}

// Here a1 is the first page, not the paper size, which this entry leaves unset along with the
// margins. The thumbnail flag is what marks the event as a thumbnail request.
jint ISetThumbnailByPrint(JNIEnv* env, jobject, jint a1, jint a2, jstring a3, jint a4, jstring a5,
                          jstring a6, jint a7, jint a8) {
  KrPrintEvent record;
  KrClearEvent(record, kKrEvPrint);
  record.nFirstPage = a1;
  record.nLastPage = a2;
  KrCopyHostText(env, record.szFilePath, a3);
  record.nPrintOption = a4;
  record.nThumbnailFlag = kKrPrintThumbnailFlag;
  KrCopyHostText(env, record.szPageBoundary, a5);
  KrCopyHostText(env, record.szOutputPath, a6);
  record.nWidth = a7;
  record.nHeight = a8;
  return KrPostEvent(record);
}

// Sets a size but not the thumbnail flag, and its one path goes to szOutputPath, leaving
// szFilePath unset.
jint ISaveThumbnailAt(JNIEnv* env, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jstring a6,
                      jint a7) {
  KrPrintEvent record;
  KrClearEvent(record, kKrEvPrint);
  record.nPaperSize = a1;
  record.nFirstPage = a2;
  record.nLastPage = a3;
  record.nWidth = a4;
  record.nHeight = a5;
  KrCopyHostText(env, record.szOutputPath, a6);
  record.nPrintOption = a7;
  return KrPostEvent(record);
}
