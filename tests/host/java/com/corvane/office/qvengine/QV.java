package com.corvane.office.qvengine;

/** The host's record classes, as the engine looks them up. */
public final class QV {
  private QV() {}

  /** A cell range and its rectangle on screen. */
  public static final class RANGE {
    public int nRow1, nCol1, nRow2, nCol2, nLeft, nTop, nRight, nBottom;

    public int[] values() {
      return new int[] {nRow1, nCol1, nRow2, nCol2, nLeft, nTop, nRight, nBottom};
    }
  }

  /** A range class of an older host, without the rectangle's bottom. */
  public static final class OLD_RANGE {
    public int nRow1, nCol1, nRow2, nCol2, nLeft, nTop, nRight;
  }

  /** A bookclip: its name and the file it belongs to. */
  public static final class BOOKCLIP {
    public String szClipName;
    public String szFilePath;
  }

  /** The chart-information object the chart query fills. */
  public static final class CHART_INFO {
    public int nResult, nType, nChart, nSeriesIn, nLegend, nDimension, nChartStyle;
    public RANGE tRange = new RANGE();
    public String szTitle, szXAxis, szYAxis;
    public boolean bStacked, bPercent, bCluster, bExternData, bPlotVisOnly;
  }

  /** The chart-type object: main type and subtype in place of the chart and its options. */
  public static final class CHART_TYPE_INFO {
    public int nResult, nType, nMainType, nSubType, nSeriesIn, nLegend, nChartStyle;
    public RANGE tRange = new RANGE();
    public String szTitle, szXAxis, szYAxis;
    public boolean bExternData, bPlotVisOnly;
  }

  /** The chart's title and borders. */
  public static final class CHART_TITLE_INFO {
    public int nResult, nType, nChart, nChartStyle;
    public boolean bShowTitle, bShowPlotBorder, bPlotVisOnly, bShowChartBorder;
  }

  /** The formula error of a cell and where its indicator is. */
  public static final class SHEET_FORMULA_ERR_INFO {
    public int nErrorType = -1;
    public RANGE tIndicatorPos = new RANGE();
  }
}
