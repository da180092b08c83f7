package com.corvane.office.qvengine;

import java.nio.ByteBuffer;

/** The host's text-conversion object, registered with the engine. */
public final class QVTextConverter {
  public String DecodeToUnicode(int codePage, ByteBuffer bytes) {
    return "";
  }

  public void EncodeToAscii(int codePage, String text, byte[] out) {}
}
