package com.corvane.office.qvengine;

/**
 * The host's query functions of the view, the word processor, slides and the pen, bound as they
 * are exported (the engine bridge library registers them); the events and lifecycle calls stay in
 * EngineBridge.
 */
final class QueryBridge {
  private QueryBridge() {}

  // View and configuration.
  static native void IGetConfig(Object a1);
  static native void IGetProperties(Object a1);
  static native void ISetProperties(Object a1);
  static native void IGetViewerProperties(long a1);
  static native void ISetViewerProperties(long a1);
  static native void IGetScreenPos(Object a1);
  static native void IGetFrameDetectionArea(Object a1);
  static native void ISetFrameDetectionArea(Object a1);
  static native void IGetMultiSelectPointInfo(int a1, int[] a2);
  static native void IGetTouchInfo(Object a1);
  static native void IGetPageDisplayInfo(Object[] a1);
  static native void IGetInvalidRect(Object a1);
  static native int IGetScrollInfo_Editor(Object a1);
  static native void IGetRulerbarPgInfo(Object a1);
  static native int IGetTextMarkRectInfo(short[] a1, int a2);
  static native int IGetCellMarkRectInfo(short[] a1, int a2);
}
