package com.corvane.office.qvengine;

import java.util.ArrayList;
import java.util.List;

/** The slide-show, video, pen, memo and spelling functions, and the pen and spelling events. */
final class SlideQueriesTest {
  private SlideQueriesTest() {}

  private static final int BIG = Integer.MAX_VALUE;
  private static final int SMALL = Integer.MIN_VALUE;

  static final String[][] DOCUMENTS = {
      {"a word-processor document", "docx/comment.docx"},
      {"a presentation", "pptx/keyframes.pptx"},
      {"a workbook", "xlsx/SampleSS.xlsx"},
      {"a PDF file", "pdf/pdfium-annots.pdf"},
  };

  static final class EFFECT {
    public int nEffectType = -1, nOptionType = -1, nDuration = -1, bAdvClick = -1, bAdvTime = -1, nAdvTime = -1;
  }

  static final class ANIMATION {
    public int nPageNum = -1, nIndex = -1, nMoveIndex = -1, nAnimationType = -1, nDirectionType = -1;
    public int nShapesType, nSpokesType, nVanishingPointType, nPresetType, nTriggerType = -1, nDuration, nDelay;
    public int nOrder, nFrameType, nFrameID;
  }

  static final class RECT {
    public int left = -9, top = -9, right = -9, bottom = -9;
  }

  static final class POS {
    public int nPosX = -9, nPosY = -9;
  }

  static final class MEMO {
    public boolean bShow;
    public int nMemoId = -9, nXPos, nYPos;
    public String strMemo;
  }

  private static HostQueriesTest.Row row(String name, HostQueriesTest.Call usual, HostQueriesTest.Call bad) {
    return new HostQueriesTest.Row(name, usual, bad);
  }

  private static HostQueriesTest.Row value(String name, HostQueriesTest.Call call) {
    return new HostQueriesTest.Row(name, call, call);
  }

  private static List<HostQueriesTest.Row> rows() {
    List<HostQueriesTest.Row> t = new ArrayList<>();
    t.add(row("IIsNoneEffect", () -> QueryBridge.IIsNoneEffect(2, 0), () -> QueryBridge.IIsNoneEffect(BIG, SMALL)));
    t.add(value("IGetIsValidateScreenSlides", QueryBridge::IGetIsValidateScreenSlides));
    t.add(row("IGetSlideShowEffect", () -> QueryBridge.IGetSlideShowEffect(1, new EFFECT()),
        () -> { QueryBridge.IGetSlideShowEffect(BIG, new EFFECT()); QueryBridge.IGetSlideShowEffect(-1, null); }));
    t.add(row("IGetAnimationInfo", () -> QueryBridge.IGetAnimationInfo(1, new ANIMATION()),
        () -> { QueryBridge.IGetAnimationInfo(BIG, new ANIMATION()); QueryBridge.IGetAnimationInfo(SMALL, null); }));
    t.add(row("IGetDualViewPosForSlideShow", () -> QueryBridge.IGetDualViewPosForSlideShow(10, 20, new POS()),
        () -> QueryBridge.IGetDualViewPosForSlideShow(BIG, SMALL, null)));
    t.add(value("IIsNextEffect", QueryBridge::IIsNextEffect));
    t.add(value("IStopFlicking", QueryBridge::IStopFlicking));
    t.add(value("IIsWaiting", QueryBridge::IIsWaiting));
    t.add(row("IGetVideoRect", () -> QueryBridge.IGetVideoRect(new RECT()), () -> QueryBridge.IGetVideoRect(null)));
    t.add(row("IGetSlideShowVideoInfo", () -> QueryBridge.IGetSlideShowVideoInfo(10, 10, new RECT()),
        () -> QueryBridge.IGetSlideShowVideoInfo(BIG, SMALL, null)));
    t.add(row("IGetSlideAreaForSlideShow", () -> QueryBridge.IGetSlideAreaForSlideShow(new RECT()),
        () -> QueryBridge.IGetSlideAreaForSlideShow(null)));
    // Pen events and data.
    t.add(row("ISetCorvaPenShow", () -> QueryBridge.ISetCorvaPenShow(1), () -> QueryBridge.ISetCorvaPenShow(SMALL)));
    t.add(value("ICorvaPenAllErase", QueryBridge::ICorvaPenAllErase));
    t.add(row("ISetPenMode", () -> { QueryBridge.ISetPenMode(1, 1); QueryBridge.ISetPenMode(0, 0); },
        () -> QueryBridge.ISetPenMode(BIG, SMALL)));
    t.add(row("ISetPenColor", () -> QueryBridge.ISetPenColor(0xFF0000), () -> QueryBridge.ISetPenColor(0)));
    t.add(row("ISetPenSize", () -> QueryBridge.ISetPenSize(40), () -> QueryBridge.ISetPenSize(SMALL)));
    t.add(row("ISetPenTransparency", () -> QueryBridge.ISetPenTransparency(50), () -> QueryBridge.ISetPenTransparency(BIG)));
    t.add(row("ISetPenPosition", () -> QueryBridge.ISetPenPosition(new int[] {1, 2}, new int[] {3, 4}, new int[2], new int[2], 2),
        () -> {
          QueryBridge.ISetPenPosition(null, null, null, null, BIG);
          QueryBridge.ISetPenPosition(new int[1], new int[0], new int[1], new int[1], 1);
        }));
    t.add(row("ISetClearAllPen", () -> QueryBridge.ISetClearAllPen(0), () -> QueryBridge.ISetClearAllPen(BIG)));
    t.add(row("ISetMarkingByPen", () -> QueryBridge.ISetMarkingByPen(10, 10, 200, 10),
        () -> QueryBridge.ISetMarkingByPen(SMALL, BIG, SMALL, BIG)));
    t.add(row("IIsPenDataForSlideShow", () -> QueryBridge.IIsPenDataForSlideShow(1),
        () -> QueryBridge.IIsPenDataForSlideShow(SMALL)));
    t.add(row("ISetCorvaPenDrawMode", () -> { QueryBridge.ISetCorvaPenDrawMode(1); QueryBridge.ISetCorvaPenDrawMode(0); },
        () -> QueryBridge.ISetCorvaPenDrawMode(BIG)));
    t.add(value("IGetCorvaPenDrawMode", QueryBridge::IGetCorvaPenDrawMode));
    t.add(value("IsPenDrawFrameShow", QueryBridge::IsPenDrawFrameShow));
    t.add(row("ISetFillColor", () -> QueryBridge.ISetFillColor(0xFF0000), () -> QueryBridge.ISetFillColor(-1)));
    t.add(value("IIsPenDataForFreeDraw", QueryBridge::IIsPenDataForFreeDraw));
    t.add(row("IDeletePenDataForSlideShow", () -> QueryBridge.IDeletePenDataForSlideShow(1),
        () -> QueryBridge.IDeletePenDataForSlideShow(SMALL)));
    t.add(value("IDeletePenDataForFreeDraw", QueryBridge::IDeletePenDataForFreeDraw));
    // Spelling.
    t.add(row("ISpellCheckWrong", () -> QueryBridge.ISpellCheckWrong("teh", 1, 0, 0, 0, 3, 0, 0),
        () -> QueryBridge.ISpellCheckWrong(null, BIG, SMALL, BIG, SMALL, BIG, SMALL, BIG)));
    t.add(row("IReplaceWrongSpell", () -> QueryBridge.IReplaceWrongSpell("teh", "the"),
        () -> QueryBridge.IReplaceWrongSpell(null, null)));
    t.add(row("ISpellCheckScreen", () -> QueryBridge.ISpellCheckScreen(1), () -> QueryBridge.ISpellCheckScreen(SMALL)));
    t.add(row("IGetWrongSpell", () -> QueryBridge.IGetWrongSpell(10, 10), () -> QueryBridge.IGetWrongSpell(BIG, SMALL)));
    // Memo commands that change nothing, and every command on bad objects.
    t.add(row("IMemoCommand", () -> {
          for (int c : new int[] {0, 6, 8, 10, 11, 13, 14}) QueryBridge.IMemoCommand(c, new MEMO());
        }, () -> {
          for (int c = -1; c <= 15; ++c) QueryBridge.IMemoCommand(c, null);
          QueryBridge.IMemoCommand(BIG, new Object());
        }));
    return t;
  }

  private static void none(String state) {
    HostTestMain.equal(1, QueryBridge.IIsNoneEffect(3, 0), state + ": no effect without slides");
    HostTestMain.equal(0, QueryBridge.IIsWaiting(), state + ": no show waits");
    RECT rect = new RECT();
    HostTestMain.equal(null, QueryBridge.IGetSlideShowVideoInfo(10, 10, rect), state + ": no video");
    HostTestMain.equal(-9, rect.left, state + ": the rectangle untouched");
    HostTestMain.equal(-1, QueryBridge.IGetVideoRect(new RECT()), state + ": no selected video");
    HostTestMain.equal(null, QueryBridge.IGetWrongSpell(1, 1), state + ": no misspelled word");
    HostTestMain.equal(1, QueryBridge.IsPenDrawFrameShow(), state + ": the pen's marks are not hidden");
    MEMO memo = new MEMO();
    HostTestMain.equal(0, QueryBridge.IMemoCommand(5, memo), state + ": command 5 is not sent");
    HostTestMain.equal(0, QueryBridge.IMemoCommand(15, memo), state + ": nor 15");
    HostTestMain.equal(-9, memo.nMemoId, state + ": the memo untouched");
    HostTestMain.equal(1, QueryBridge.ISpellCheckWrong("teh", 1, 0, 0, 0, 3, 0, 0), state + ": the misspelling answers 1");
  }

  private static void open(String state) {
    // The pen's show mode is queued as the shape operation it is.
    HostTestMain.equal(1, QueryBridge.ISetCorvaPenShow(0), state + ": the pen show is queued");
    HostTestMain.pumpUntilIdle(2000);
    switch (state) {
      case "a word-processor document": {
        // The document's comment: found by its id, read; command 8 answers
        // the active memo (none until one is made active).
        MEMO memo = new MEMO();
        HostTestMain.equal(1, QueryBridge.IMemoCommand(8, memo), state + ": the active memo is asked");
        HostTestMain.equal(-1, memo.nMemoId, state + ": no active memo");
        MEMO first = new MEMO();
        first.nMemoId = 0;
        QueryBridge.IMemoCommand(13, first);
        MEMO activate = new MEMO();
        activate.nMemoId = first.nMemoId;
        HostTestMain.equal(1, QueryBridge.IMemoCommand(9, activate), state + ": the first memo made active");
        MEMO active = new MEMO();
        QueryBridge.IMemoCommand(8, active);
        HostTestMain.equal(first.nMemoId, active.nMemoId, state + ": the active memo is the first");
        MEMO read = new MEMO();
        read.nMemoId = first.nMemoId;
        HostTestMain.equal(1, QueryBridge.IMemoCommand(6, read), state + ": its text is read");
        HostTestMain.check(read.strMemo != null && read.strMemo.startsWith("This is the"),
            state + ": the comment's text (" + read.strMemo + ")");
        MEMO missing = new MEMO();
        missing.nMemoId = 9999;
        missing.strMemo = "kept";
        HostTestMain.equal(0, QueryBridge.IMemoCommand(6, missing), state + ": no memo of that id");
        HostTestMain.equal("kept", missing.strMemo, state + ": its text untouched");
        HostTestMain.equal(9999, missing.nMemoId, state + ": its id written back");
        // A memo added, its text changed, then deleted.
        MEMO added = new MEMO();
        added.strMemo = "a second note";
        HostTestMain.equal(1, QueryBridge.IMemoCommand(2, added), state + ": a memo is added");
        MEMO still = new MEMO();
        QueryBridge.IMemoCommand(8, still);
        HostTestMain.equal(first.nMemoId, still.nMemoId, state + ": adding a memo leaves the active one");
        added.strMemo = "changed";
        HostTestMain.equal(1, QueryBridge.IMemoCommand(3, added), state + ": its text is set");
        MEMO back = new MEMO();
        back.nMemoId = added.nMemoId;
        QueryBridge.IMemoCommand(6, back);
        HostTestMain.equal("changed", back.strMemo, state + ": the new text");
        HostTestMain.equal(1, QueryBridge.IMemoCommand(4, added), state + ": deleted");
        HostTestMain.equal(0, QueryBridge.IMemoCommand(4, added), state + ": and gone from the text");
        break;
      }
      case "a presentation": {
        EFFECT effect = new EFFECT();
        QueryBridge.IGetSlideShowEffect(1, effect);
        HostTestMain.check(effect.nDuration >= 0, state + ": the first slide's transition (" + effect.nDuration + ")");
        ANIMATION animation = new ANIMATION();
        QueryBridge.IGetAnimationInfo(1, animation);
        HostTestMain.equal(1, animation.nPageNum, state + ": on the current slide");
        HostTestMain.equal(1, animation.nIndex, state + ": the first effect");
        HostTestMain.check(animation.nAnimationType >= 0, state + ": its effect code (" + animation.nAnimationType + ")");
        HostTestMain.check(animation.nTriggerType >= 0 && animation.nTriggerType <= 2, state + ": its start");
        RECT area = new RECT();
        QueryBridge.IGetSlideAreaForSlideShow(area);
        // The area is answered only while the show runs: none here.
        HostTestMain.check(area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0,
            state + ": no slide area without a show");
        HostTestMain.equal(0, QueryBridge.IIsPenDataForSlideShow(1), state + ": no show strokes");
        HostTestMain.equal(0, QueryBridge.IDeletePenDataForSlideShow(1), state + ": none to delete");
        break;
      }
      case "a workbook":
        HostTestMain.equal(0, QueryBridge.IIsPenDataForFreeDraw(), state + ": no ink");
        HostTestMain.equal(2, QueryBridge.IDeletePenDataForSlideShow(1), state + ": the workbook's class");
        break;
      default:
        break;
    }
  }

  static void run() throws java.io.IOException {
    HostQueriesTest.family("slides", DOCUMENTS, rows(), SlideQueriesTest::none, SlideQueriesTest::open);
  }
}
