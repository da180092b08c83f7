package com.corvane.office.qvengine;

/**
 * The test host's native layer: each method is bound (RegisterNatives) to a small wrapper that
 * calls the engine's exported binding, string, callback and platform functions.
 */
public final class NativeBridge {
  private NativeBridge() {}

  static {
    System.loadLibrary("krhostbridge");
  }

  // Binding. fnSet 1 or 2 picks one of two sets of host functions (set 2's environment
  // function answers null); record 0 passes null, 1 or 2 one of two binding records.
  public static native int setJNIEnv(int fnSet, int record);
  /** {event process, preview, environment function, record}: which set / record is stored. */
  public static native int[] bindingState();
  /** Fills binding record 1 (or 2) with the VM, the callback object and its method table. */
  public static native void installHost(int record, QVCallback callback);

  public static native int changeBGRColor(int colour);
  public static native int changeRGBColor(int colour);
  public static native void setOrientation(int orientation);
  public static native int getOrientation();

  /** GetRangeID on the class, then the copy into the engine; {found, eight values}. */
  public static native int[] rangeToNative(Object range, String className);
  public static native int rangeToJava(Object range, String className, int[] values);
  /** A 1,280-byte keloBookClip that starts as `initial` and is filled from the object. */
  public static native byte[] bookClipToNative(QV.BOOKCLIP clip, byte[] initial);
  public static native int bookClipToJava(QV.BOOKCLIP clip, byte[] record);

  // JNI string helpers.
  public static native int copyJstring2Utf8(String text, int capacity, byte[] dest);
  public static native String[] makeStringArray();

  // Callbacks.
  /** {units copied, then the whole buffer of `capacity` units (prefilled with 0xFFFF)}. */
  public static native int[] getResString(int id, int capacity);
  public static native String[] getSystemFonts();
  public static native int sheetFieldsUntouched();
  public static native int sheetResult(int value, int value2);
  public static native void notifyHost();

  // Threads: a native thread attaches, calls Java, detaches; a bit mask of what worked.
  public static native int attachFromNativeThread();

  // Images.
  public static native int registerImgUtil(Object util);
  public static native int scale(short[] dest, int destRowWidth, int destHeight, int rx, int ry,
      int rw, int rh, short[] src, int srcRowLength, int srcBufferHeight, int sx, int sy, int sw,
      int sh);

  // Text conversion.
  public static native int registerConversion(Object converter);
  public static native boolean conversionWordsSet(Object converter);
  public static native String multiByteToWide(int codePage, byte[] bytes);
  public static native byte[] wideToMultiByte(int codePage, String text);
  public static native String codePage(int codePage);

  // Settings.
  public static native void setTempPath(String path);
  public static native byte[] tempPath();
  public static native void setBookMarkPath(String path);
  public static native byte[] bookmarkPath();
  public static native void setLocale(int locale);
}
