#!/usr/bin/env python3
"""Lists the fields of the records the host and the engine exchange, for the
layout test (tests/interface/HostRecordLayoutTest.cpp): writes
tests/interface/HostRecordFields.inc from the headers below. Run it again
after adding a record or a field, then update the test's layout files."""
import os
import re

HEADERS = """
interface/KrGUIEventRecords.h interface/KrChartEventRecords.h interface/KeloRange.h
interface/KrHostBinding.h interface/keloBookClip.h viewer/sheet/KrSheetEventRecords.h
viewer/kwp/KrEditorQueries.h viewer/kwp/ViewerCaretQuery.h viewer/engine/KrViewerProperties.h
viewer/host/KrHostScreen.h viewer/screen/commands/KrPrintRequest.h
viewer/views/KrFrameImageDescription.h viewer/host/KrHostMessage.h sheet/frame/xlsHostCellInfo.h sheet/frame/xlsHostFormatRecords.h
sheet/frame/xlsHostSelectionInfo.h pdf/viewer/PdfHostRecords.h pdf/viewer/PdfViewerHostApi.h
kwp/records/KrChartData.h graphics/shape/KrFrameFormatRecords.h common/services/KrSummaryInfo.h
common/geometry/KrBitmapInfoHeader.h platform/android/bitmap.h viewer/screen/files/ViewerBookClip.h
viewer/state/KrNamedEntry.h
""".split()
top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = ["// Written by tools/host-record-fields.py: the records and fields of the layout test."]
def strip_comments(s):
    s=re.sub(r'/\*.*?\*/','',s,flags=re.S)
    return re.sub(r'//[^\n]*','',s)
for h in HEADERS:
    src=strip_comments(open(os.path.join(top, h)).read())
    lines=src.split('\n')
    i=0
    recs=[]
    while i<len(lines):
        m=re.match(r'^(struct|class)\s+(\w+)\s*(final\s*)?(:[^{]*)?\{\s*$',lines[i])
        if m and m.group(1)=='struct':
            name=m.group(2); body=[]; depth=1; i+=1
            while i<len(lines) and depth>0:
                l=lines[i]
                d0=depth
                depth+=l.count('{')-l.count('}')
                if d0==1: body.append(l)
                i+=1
            fields=[]
            # One statement a line: a declaration carried over several lines
            # (static constants) is joined first.
            joined=[]; pending=''
            for l in body:
                t=l.strip()
                if t.startswith('#') and not pending:
                    joined.append(t); continue
                pending=(pending+' '+t).strip()
                if pending.endswith((';','{','}')) or not pending:
                    joined.append(pending); pending=''
            for t in joined:
                if t.startswith('#'):
                    fields.append(('#',t)); continue
                if not t.endswith(';') or '(' in t or t.startswith(('static','constexpr','using','typedef','friend','enum','template','public','private','}','struct','union')):
                    continue
                if ':' in t.replace('::',''): continue  # bit fields
                t=t[:-1]
                t=re.sub(r'\{[^}]*\}','',t)
                t=re.sub(r'=[^,]*','',t)
                # type then names
                m2=re.match(r'^((?:const\s+)?[\w:<>]+(?:\s*\*)*)\s+(.*)$',t)
                if not m2: continue
                for part in m2.group(2).split(','):
                    nm=re.match(r'^\**\s*(\w+)',part.strip())
                    if nm: fields.append(('f',nm.group(1)))
            if any(k=='f' for k,_ in fields): recs.append((name,fields))
            continue
        i+=1
    if recs:
        out.append('// '+h)
        for name,fields in recs:
            out.append(f'KR_RECORD({name})')
            for k,v in fields:
                out.append(v if k=='#' else f'KR_FIELD({name}, {v})')
with open(os.path.join(top, 'tests/interface/HostRecordFields.inc'), 'w') as f:
    f.write('\n'.join(out) + '\n')
