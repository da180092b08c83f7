/*
 * Packs the host's view commands (paging, zoom, scroll, rotation, view mode, thumbnails) into
 * typed event records and posts them. Each function clears a record with its event type first and
 * fills fields afterwards, since clearing later would wipe them; it returns the status of the
 * post. Commands carrying a single value share postValue, and view-mode commands share
 * postViewMode because their handler reads a longer record. Some functions refuse unknown
 * arguments with kKrEventRefused and post nothing, while others send them to a default event.
 */
#include "interface/IViewEvents.h"

#include <cstring>

#include "interface/IEventPost_p.h"
#include "interface/KrGUIEventRecords.h"
#include "viewer/engine/KrEngineQueries.h"

namespace {

jint postValue(uint16_t type, jint value) {
  KrValueEvent record;
  KrClearEvent(record, type);
  record.nValue = value;
  return KrPostEvent(record);
}

// The value field is still sent, as 0.
jint postTypeOnly(uint16_t type) { return postValue(type, 0); }

// The page's rotation in degrees: word 6 of the configuration block.
int32_t currentRotation() {
  int32_t config[kKrConfigWords] = {};
  KrGetConfig(config);
  return config[6];
}

}  // namespace

jint IMovePage(JNIEnv*, jobject, jint a1, jint a2) {
  KrMovePageEvent record;
  // The unsigned cast turns negative values into large ones, so -1 takes the else branch together
  // with everything above 5.
  uint32_t direction = static_cast<uint32_t>(a1);
  if (direction <= 5) {
    // Relies on six consecutive event numbers: direction 2 posts kKrEvMovePageFirst + 2. The page
    // in a2 counts only in the other branch.
    KrClearEvent(record, uint16_t(kKrEvMovePageFirst + direction));
  } else {
    KrClearEvent(record, kKrEvMovePageTo);
    record.nPage = a2;
  }
  return KrPostEvent(record);
}

jint IZoomInOut(JNIEnv*, jobject, jint a1, jint a2) {
  KrZoomEvent record;
  KrClearEvent(record, a1 != 0 ? kKrEvZoomIn : kKrEvZoomOut);
  record.nZoom = a2;
  return KrPostEvent(record);
}

jint ISetZoom(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7,
              jint a8, jint a9, jint a10, jint a11) {
  KrZoomEvent record;
  KrClearEvent(record, a1 != 0 ? kKrEvSetZoomFit : kKrEvSetZoom);
  record.nArg3 = a3;
  record.nArg4 = a4;
  record.nArg5 = a5;
  record.nArg6 = a6;
  // With a nonzero a1 only a3 to a6 are sent; a2, the zoom in a7 and a8 to a11 are ignored and
  // their fields stay cleared.
  if (a1 == 0) {
    record.nArg2 = a2;
    record.nArg8 = a8;
    record.nZoom = a7;
    record.nArg9 = a9;
    record.nArg10 = a10;
    record.nArg11 = a11;
  }
  return KrPostEvent(record);
}

jint ISetViewMode(JNIEnv*, jobject, jint a1) {
  uint16_t type;
  switch (a1) {
    case 1: {
      int32_t rotation = currentRotation();
      // Mode 1 depends on the page's present rotation: at 90 or 270 it posts 17, the same event as
      // mode 2, and at any other value 16.
      type = (rotation == 90 || rotation == 270) ? 17 : 16;
      break;
    }
    case 2:
      type = 17;
      break;
    case 3:
      type = 18;
      break;
    case 4:
      type = 19;
      break;
    case 5:
      type = 20;
      break;
    case 7:
      type = kKrEvViewMode7;
      break;
    // Takes every other value, including 0, 6 and negatives, so no mode is refused here.
    default:
      type = kKrEvViewModeOther;
      break;
  }
  // Only the type carries information; the zoom fields are left cleared.
  KrZoomEvent record;
  KrClearEvent(record, type);
  return KrPostEvent(record);
}

jint IScroll(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5) {
  KrScrollEvent record;
  uint32_t direction = static_cast<uint32_t>(a1);
  // Three forms: 0 to 5 scroll in a direction using a2, 6 goes to the position a3, a4, and
  // everything else, negatives included, moves by a3, a4. The last form does not send a5.
  if (direction <= 5) {
    KrClearEvent(record, uint16_t(kKrEvScrollFirst + direction));
    record.nArg2 = a2;
    // Only the low byte of a5 is kept, so 256 becomes 0.
    record.nArg5 = static_cast<uint8_t>(a5);
  } else if (direction == 6) {
    KrClearEvent(record, kKrEvScrollTo);
    record.nX = a3;
    record.nY = a4;
    record.nArg5 = static_cast<uint8_t>(a5);
  } else {
    KrClearEvent(record, kKrEvScrollBy);
    // The host gives the finger's movement; the view moves the other way.
    // Negated in unsigned arithmetic so that INT_MIN stays defined.
    record.nX = static_cast<int32_t>(0u - static_cast<uint32_t>(a3));
    // A movement of 30 is sent as -30.
    record.nY = static_cast<int32_t>(0u - static_cast<uint32_t>(a4));
  }
  return KrPostEvent(record);
}

jint IRotatePage(JNIEnv*, jobject, jint a1, jint a2) {
  if (a1 == 0) return postValue(kKrEvRotatePage, a2);
  // The value a2 is used only when a1 is 0. Here 1 posts event 31 and any other value posts 32.
  return postTypeOnly(a1 == 1 ? 31 : 32);
}

jint IChangeScreen(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5) {
  // Set directly and before the post, so the orientation has already changed when the event is
  // handled. It is reduced to 0 or 1, while the event carries a1 as given: a1 = 2 sets 1 but sends
  // 2.
  setOrientation(a1 != 0 ? 1 : 0);
  KrChangeScreenEvent record;
  KrClearEvent(record, kKrEvChangeScreen);
  record.nArg2 = a2;
  record.nArg3 = a3;
  record.nArg4 = a4;
  record.nArg5 = a5;
  record.nOrientation = a1;
  return KrPostEvent(record);
}

jint ISetPageMap(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6) {
  KrPageMapEvent record;
  // a1 selects both the event and a pattern for words 12, 16 and 20, which start at zero. Only
  // cases 0 and 1 use a2, and they differ just in word 16. Case 5 leaves all three words at 0.
  switch (a1) {
    case 0:
      KrClearEvent(record, kKrEvPageMap);
      record.nWord12 = a2;
      record.nWord16 = 1;
      record.nWord20 = 1;
      break;
    case 1:
      KrClearEvent(record, kKrEvPageMap);
      record.nWord12 = a2;
      record.nWord20 = 1;
      break;
    case 2:
      KrClearEvent(record, kKrEvPageMapOther);
      record.nWord12 = 1;
      record.nWord16 = 2;
      break;
    case 3:
      KrClearEvent(record, kKrEvPageMapOther);
      record.nWord20 = 1;
      break;
    case 4:
      KrClearEvent(record, kKrEvPageMapOther);
      record.nWord16 = 2;
      break;
    case 5:
      KrClearEvent(record, kKrEvPageMap);
      break;
    default:
      // Returns before anything is posted.
      return kKrEventRefused;
  }
  // Sent for every accepted a1, whatever the pattern above.
  record.nArg4 = a4;
  record.nArg3 = a3;
  record.nArg5 = a5;
  record.nArg6 = a6;
  return KrPostEvent(record);
}

jint ITimer(JNIEnv*, jobject) { return postValue(kKrEvTimer, 0); }

// The same event as ITimer; only the value 1 instead of 0 sets it apart.
jint ISlideShowContinue(JNIEnv*, jobject) { return postValue(kKrEvTimer, 1); }

jint IThreadSuspend(JNIEnv*, jobject, jint a1) {
  // Only exactly 1 suspends. Any other value resumes and is sent along, so 2 posts the resume
  // event with value 2.
  return postValue(a1 == 1 ? kKrEvSuspend : kKrEvResume, a1);
}

jint ICancel(JNIEnv*, jobject, jint a1) { return postValue(kKrEvCancel, a1); }

jint IReDraw(JNIEnv*, jobject, jint a1) { return postValue(kKrEvReDraw, a1); }

jint IThumbnail(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5) {
  KrThumbnailEvent record;
  KrClearEvent(record, kKrEvThumbnail);
  const jint args[5] = {a1, a2, a3, a4, a5};
  // Copies 20 bytes, so nArgs must hold at least five 32-bit values in the order of the
  // parameters.
  std::memcpy(record.nArgs, args, sizeof args);
  return KrPostEvent(record);
}

jint IFlick(JNIEnv*, jobject, jint a1, jint a2) {
  KrFlickEvent record;
  KrClearEvent(record, kKrEvFlick);
  record.nArg1 = a1;
  record.nArg2 = a2;
  return KrPostEvent(record);
}

jint IGetRulerbarImage(JNIEnv*, jobject, jint a1, jint a2) {
  KrRulerbarImageEvent record;
  KrClearEvent(record, kKrEvRulerbarImage);
  // This field and nOne12 are fixed at 1; the host supplies only a1 and a2.
  record.nOne2 = 1;
  record.nArg1 = a1;
  record.nArg2 = a2;
  record.nOne12 = 1;
  return KrPostEvent(record);
}

jint IScrollAndFitToWidth(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  KrScrollFitEvent record;
  KrClearEvent(record, kKrEvScrollAndFitToWidth);
  record.nArg1 = a1;
  record.nArg2 = a2;
  record.nArg3 = a3;
  // A fixed mode that the host cannot choose.
  record.nMode = 4648;
  return KrPostEvent(record);
}

jint IChangeViewMode(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6) {
  KrChangeViewModeEvent record;
  // Values other than 1 and 2 all select the general event rather than being refused.
  KrClearEvent(record, a1 == 1   ? kKrEvViewModeChange1
                       : a1 == 2 ? kKrEvViewModeChange2
                                 : kKrEvViewModeChange);
  record.nArg2 = a2;
  record.nArg3 = a3;
  // a4 to a6 are narrowed to one byte each, so only their low 8 bits arrive.
  record.nArg4 = static_cast<uint8_t>(a4);
  record.nArg5 = static_cast<uint8_t>(a5);
  record.nArg6 = static_cast<uint8_t>(a6);
  return KrPostEvent(record);
}

// The view-mode events share one handler, which reads IChangeViewMode's
// 16-byte record: the shorter calls send that record with its value at +4
// and the rest zero.
namespace {
jint postViewMode(uint16_t type, jint value) {
  KrChangeViewModeEvent record;
  KrClearEvent(record, type);
  record.nArg2 = value;
  return KrPostEvent(record);
}
}  // namespace

jint ISetModeStatus(JNIEnv*, jobject, jint a1) {
  if (a1 != 0 && a1 != 1) return kKrEventRefused;
  // Posts the same events as IChangeViewMode with a1 of 0 or 1, but with every argument zero.
  return postViewMode(a1 == 0 ? kKrEvViewModeChange : kKrEvViewModeChange1, 0);
}

jint ISetWebMode(JNIEnv*, jobject, jint a1) { return postViewMode(kKrEvWebMode, a1); }

jint ISetPrintMode(JNIEnv*, jobject, jint a1) { return postViewMode(kKrEvPrintMode, a1); }

jint IHIDAction(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6) {
  KrHIDActionEvent record;
  KrClearEvent(record, kKrEvHIDAction);
  record.nArg1 = a1;
  record.nArg2 = a2;
  record.nArg3 = a3;
  // The value 1000 is sent as a flag instead of a number: nIs1000 becomes 1 and nArg4 stays 0. Any
  // other a4 goes into nArg4 and leaves the flag at 0.
  if (a4 == 1000) {
    record.nIs1000 = 1;
  } else {
    record.nArg4 = a4;
  }
  record.nArg5 = a5;
  record.nArg6 = a6;
  return KrPostEvent(record);
}

jint ISetScreenMode(JNIEnv*, jobject, jint a1) {
  // Checked first because the choice below would otherwise treat every nonzero value as mode 1.
  if (a1 != 0 && a1 != 1) return kKrEventRefused;
  return postTypeOnly(a1 == 0 ? kKrEvScreenMode0 : kKrEvScreenMode1);
}

jint IEditPageRedrawBitmap(JNIEnv*, jobject, jint a1) {
  return postValue(kKrEvEditPageRedrawBitmap, a1);
}

jint IPopupOffset(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5) {
  KrPopupOffsetEvent record;
  KrClearEvent(record, kKrEvPopupOffset);
  record.nArg1 = a1;
  record.nArg2 = a2;
  record.nArg4 = a4;
  record.nArg3 = a3;
  record.nArg5 = a5;
  return KrPostEvent(record);
}

jint IGetPageThumbnail(JNIEnv* env, jobject, jint a1, jint a2, jint a3, jint a4, jstring a5,
                       jint a6) {
  KrPageThumbnailEvent record;
  KrClearEvent(record, kKrEvPageThumbnail);
  record.nArg2 = a2;
  record.nArg3 = a3;
  record.nArg4 = a4;
  record.nArg1 = a1;
  // Copies the host's path into the record, so the event does not depend on the Java string. The
  // returned status says nothing about whether an image was written.
  KrCopyHostText(env, record.szImagePath, a5);
  record.nArg6 = a6;
  return KrPostEvent(record);
}

jint INoMarginView(JNIEnv*, jobject, jint a1) { return postValue(kKrEvNoMarginView, a1); }

jint IClearFrameSet(JNIEnv*, jobject, jint a1) { return postValue(kKrEvClearFrameSet, a1); }

jint ISetGuides(JNIEnv*, jobject, jint a1, jint a2) {
  KrGuidesEvent record;
  KrClearEvent(record, kKrEvSetGuides);
  record.nArg1 = a1;
  // One value for all three guide fields, cut to 16 bits: 65537 would be stored as 1 in each.
  record.nGuide18 = record.nGuide20 = record.nGuide22 = static_cast<uint16_t>(a2);
  return KrPostEvent(record);
}

jint ISetPageMode(JNIEnv*, jobject, jint a1) { return postValue(kKrEvPageMode, a1); }
