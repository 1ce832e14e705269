#!/usr/bin/python3
"""Writes the import tests' workbooks from three independent writers and by hand.

    xlsx_fixtures.py OUT_DIR LXW_PROGRAM    every set (libxlsxwriter, openpyxl, LibreOffice,
                                            hand-made); OUT_DIR/ready is written last
    xlsx_fixtures.py OUT_DIR --only SET     one of lxw, openpyxl, libreoffice, handmade

Run with Debian's own python3 (openpyxl from python3-openpyxl); LibreOffice from
libreoffice-calc-nogui. A missing tool fails loudly, naming the package.
"""
import datetime
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"


def fail(msg):
    sys.stderr.write("xlsx_fixtures: %s\n" % msg)
    sys.exit(1)


# ---- openpyxl ------------------------------------------------------------------------

def openpyxl_set(out):
    try:
        import openpyxl
        from openpyxl.chart import BarChart, Reference
    except ImportError:
        fail("openpyxl is missing: install python3-openpyxl (tools/install-deps.sh) and run "
             "this script with Debian's /usr/bin/python3")
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Values"
    ws.append([7, 2.125, 2.675, "inline text", True, False, -3])
    ws["A2"] = datetime.date(2023, 3, 15)
    ws["B2"] = datetime.time(18, 0)
    ws["C2"] = datetime.datetime(2023, 3, 15, 12, 0)
    ws["D2"] = 45000
    ws["D2"].number_format = "[h]:mm"
    ws["E2"] = 0.5
    ws["E2"].number_format = "General"
    wb.save(os.path.join(out, "op_values.xlsx"))

    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "Data"
    for i in range(1, 5):
        data.append([i, i * i])
    chart = wb.create_chartsheet("Chart", 0)
    bars = BarChart()
    bars.add_data(Reference(data, min_col=2, min_row=1, max_row=4))
    chart.add_chart(bars)
    wb.save(os.path.join(out, "op_chart.xlsx"))


# ---- LibreOffice ---------------------------------------------------------------------

FODS_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <style:style style:name="red" style:family="table-cell"><style:table-cell-properties fo:background-color="#ff0000"/></style:style>
 <style:style style:name="blue" style:family="table-cell"><style:table-cell-properties fo:background-color="#0000ff" style:text-align-source="fix" style:vertical-align="top"/><style:paragraph-properties fo:text-align="start"/></style:style>
 <style:style style:name="rb" style:family="table-cell"><style:table-cell-properties style:text-align-source="fix" style:vertical-align="bottom"/><style:paragraph-properties fo:text-align="end"/></style:style>
 <style:style style:name="cm" style:family="table-cell"><style:table-cell-properties style:text-align-source="fix" style:vertical-align="middle" fo:background-color="#00ff00"/><style:paragraph-properties fo:text-align="center"/></style:style>
 <style:style style:name="date" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
FODS_TAIL = "</office:spreadsheet></office:body></office:document>\n"


def cell(kind, value=None, style=None, span=None):
    a = []
    if style:
        a.append('table:style-name="%s"' % style)
    if span:
        a.append('table:number-rows-spanned="%d" table:number-columns-spanned="%d"' % span)
    if kind == "float":
        a.append('office:value-type="float" office:value="%s"' % value)
        text = value
    elif kind == "string":
        a.append('office:value-type="string"')
        text = value
    elif kind == "date":
        a.append('office:value-type="date" office:date-value="%s"' % value)
        text = value
    elif kind == "bool":
        a.append('office:value-type="boolean" office:boolean-value="%s"' % value)
        text = value
    elif kind == "covered":
        return "<table:covered-table-cell/>"
    else:
        return "<table:table-cell %s/>" % " ".join(a)
    return "<table:table-cell %s><text:p>%s</text:p></table:table-cell>" % (" ".join(a), text)


def table(name, rows):
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(r) for r in rows)
    return '<table:table table:name="%s">%s</table:table>' % (name, body)


def libreoffice_set(out):
    soffice = shutil.which("soffice")
    if not soffice:
        fail("soffice is missing: install libreoffice-calc-nogui (tools/install-deps.sh)")
    book = FODS_HEAD + table("S,2", [
        [cell("string", "merged", "red", (2, 2)), cell("covered"), cell("float", "7"),
         cell("float", "2.125", "rb")],
        [cell("covered"), cell("covered"), cell("date", "2023-03-15", "date"),
         cell("bool", "true")],
        [cell("string", "left top", "blue"), cell("string", "centre", "cm"),
         cell("bool", "false"), cell("float", "3.14159")],
        [cell("string", "wide", None, (1, 3)), cell("covered"), cell("covered"),
         cell("string", "end", "rb")],
    ]) + table("Second", [
        [cell("float", "1"), cell("float", "2")],
        [cell("string", "x", "red"), cell("float", "0.5")],
    ]) + FODS_TAIL
    single = FODS_HEAD + table("Only", [
        [cell("float", "7"), cell("float", "45000.5"), cell("string", "Ab")],
    ]) + FODS_TAIL
    work = tempfile.mkdtemp(prefix="xlsx-lo-")
    try:
        sources = []
        for name, text in (("lo_book", book), ("lo_single", single)):
            p = os.path.join(work, name + ".fods")
            with open(p, "w", encoding="utf-8") as f:
                f.write(text)
            sources.append(p)
        env = dict(os.environ)
        env["HOME"] = work
        env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        profile = "file://" + os.path.join(work, "profile")
        r = subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless",
                            "--norestore", "--convert-to", "xlsx", "--outdir", out] + sources,
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=240)
        for name in ("lo_book", "lo_single"):
            if not os.path.exists(os.path.join(out, name + ".xlsx")):
                fail("LibreOffice did not convert %s: %s" % (name, r.stdout.decode(errors="replace")))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- hand-made packages ---------------------------------------------------------------

def content_types():
    return ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
            'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
            'relationships+xml"/></Types>')


def rels(items):
    body = "".join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % i for i in items)
    return '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s</Relationships>' % (
        PKG_REL, body)


def sheet_xml(rows, merges=()):
    m = ""
    if merges:
        m = '<mergeCells count="%d">%s</mergeCells>' % (
            len(merges), "".join('<mergeCell ref="%s"/>' % r for r in merges))
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s" xmlns:r="%s">'
            '<dimension ref="A1:B2"/><sheetData>%s</sheetData>%s</worksheet>') % (NS_MAIN, NS_R, rows, m)


PLAIN_STYLES = ('<styleSheet xmlns="%s"><fills count="2"><fill><patternFill patternType="none"/>'
                '</fill><fill><patternFill patternType="gray125"/></fill></fills><cellXfs count="1">'
                '<xf numFmtId="0" fillId="0"/></cellXfs></styleSheet>') % NS_MAIN


def package(path, sheets, shared=None, styles=PLAIN_STYLES, pr="", absolute=False, omit=(),
            replace=None):
    """sheets: list of (name, kind, xml); kind "worksheet" or "chartsheet"."""
    parts = {"[Content_Types].xml": content_types(),
             "_rels/.rels": rels([("rId1", REL, "officeDocument", "xl/workbook.xml")])}
    wrels = []
    entries = []
    for i, (name, kind, xml) in enumerate(sheets, 1):
        folder = "worksheets" if kind == "worksheet" else "chartsheets"
        part = "xl/%s/sheet%d.xml" % (folder, i)
        target = ("/" + part) if absolute else part[3:]
        wrels.append(("rId%d" % i, REL, kind, target))
        entries.append('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i, i))
        parts[part] = xml
    n = len(sheets)
    wrels.append(("rId%d" % (n + 1), REL, "styles", "/xl/styles.xml" if absolute else "styles.xml"))
    parts["xl/styles.xml"] = styles
    if shared is not None:
        wrels.append(("rId%d" % (n + 2), REL, "sharedStrings",
                      "/xl/sharedStrings.xml" if absolute else "sharedStrings.xml"))
        parts["xl/sharedStrings.xml"] = shared
    parts["xl/_rels/workbook.xml.rels"] = rels(wrels)
    parts["xl/workbook.xml"] = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" '
                                'xmlns:r="%s">%s<sheets>%s</sheets></workbook>') % (
        NS_MAIN, NS_R, pr, "".join(entries))
    if replace:
        parts.update(replace)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            if name in omit:
                continue
            z.writestr(name, data if isinstance(data, bytes) else data.encode("utf-8"))


def sst(items):
    return '<sst xmlns="%s">%s</sst>' % (NS_MAIN, "".join(items))


def handmade_set(out):
    p = lambda n: os.path.join(out, n)
    chart = '<chartsheet xmlns="%s"/>' % NS_MAIN
    package(p("hm_chartfirst.xlsx"),
            [("Chart", "chartsheet", chart),
             ("Only", "worksheet", sheet_xml('<row r="1"><c r="A1"><v>1.5</v></c></row>'))])

    styles = ('<styleSheet xmlns="%s"><numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/>'
              '<numFmt numFmtId="165" formatCode="&quot;d&quot;0.00"/></numFmts>'
              '<fills count="7"><fill><patternFill patternType="none"/></fill>'
              '<fill><patternFill patternType="gray125"/></fill>'
              '<fill><patternFill patternType="solid"><fgColor theme="4"/></patternFill></fill>'
              '<fill><patternFill patternType="solid"><fgColor indexed="10"/></patternFill></fill>'
              '<fill><patternFill patternType="solid"><fgColor rgb="FF123456"/><bgColor rgb="FF654321"/></patternFill></fill>'
              '<fill><patternFill patternType="darkUp"><fgColor rgb="FF123456"/><bgColor rgb="FF654321"/></patternFill></fill>'
              '<fill><patternFill patternType="solid"><fgColor auto="1"/></patternFill></fill>'
              '</fills><cellXfs count="9"><xf numFmtId="0" fillId="0"/><xf numFmtId="0" fillId="2"/>'
              '<xf numFmtId="0" fillId="3"/><xf numFmtId="0" fillId="4"/><xf numFmtId="0" fillId="5"/>'
              '<xf numFmtId="0" fillId="6"/><xf numFmtId="164" fillId="0"/><xf numFmtId="165" fillId="0"/>'
              '<xf numFmtId="14" fillId="99"><alignment horizontal="right" vertical="center"/></xf>'
              '</cellXfs></styleSheet>') % NS_MAIN
    cells = "".join('<c r="%s1" s="%d"><v>%d</v></c>' % ("ABCDEF"[i], i, i) for i in range(6))
    package(p("hm_colors.xlsx"),
            [("Colours", "worksheet", sheet_xml(
                '<row r="1">%s</row><row r="2"><c r="A2" s="6"><v>45000</v></c>'
                '<c r="B2" s="7"><v>45000</v></c><c r="C2" s="8"><v>45000.25</v></c>'
                '<c r="D2" s="42"><v>1</v></c></row>' % cells))], styles=styles)
    package(p("hm_1904.xlsx"),
            [("Dates", "worksheet", sheet_xml(
                '<row r="1"><c r="A1" s="6"><v>45000</v></c><c r="B1" s="8"><v>0.5</v></c></row>'))],
            styles=styles, pr='<workbookPr date1904="1"/>')
    package(p("hm_absolute.xlsx"),
            [("Abs", "worksheet", sheet_xml('<row r="1"><c r="A1" t="s"><v>1</v></c>'
                                            '<c r="B1" t="s"><v>0</v></c></row>'))],
            shared=sst(['<si><t>zero</t></si>', '<si><t>one</t></si>']), absolute=True)
    shared = sst([
        '<si><t xml:space="preserve">  kept  </t></si>',
        '<si><r><t>Ka</t></r><r><rPr><b/></rPr><t>nji</t></r><rPh sb="0" eb="1"><t>KANA</t></rPh>'
        '<phoneticPr fontId="0"/></si>',
        '<si><t>a,b</t></si>'])
    rows = ('<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c r="E1" t="s"><v>2</v></c><c><v>1.25</v></c></row>'
            '<row><c t="n"/><c t="e"><v>#DIV/0!</v></c><c t="str"><v>formula text</v></c>'
            '<c t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r><rPh><t>x</t></rPh></is></c></row>'
            '<row r="5"><c r="ZZZZZZZZ99999999999"><v>9</v></c><c r="A0"><v>9</v></c><c r="a1"><v>9</v></c>'
            '<c r="XFE1"><v>9</v></c><c r="A1048577"><v>9</v></c><c r="B5" t="b"><v>1</v></c>'
            '<c r="C5" t="b"><v>0</v></c><c r="D5" t="d"><v>2023-03-15T12:30:00</v></c></row>'
            '<row r="x"><c><v>8</v></c></row>')
    package(p("hm_nor.xlsx"), [("Loose", "worksheet", sheet_xml(
        rows, ["A1:B2", "B2:C3", "D5:C4", "E1:E1", "A5:G5", "A3:A4", "A3:A4", "ZZZ1:A1"]))],
        shared=shared)
    package(p("hm_missingpart.xlsx"), [("Gone", "worksheet", sheet_xml("<row/>"))],
            omit=("xl/worksheets/sheet1.xml",))
    package(p("hm_noworkbook.xlsx"), [("Gone", "worksheet", sheet_xml("<row/>"))],
            omit=("xl/workbook.xml",))
    package(p("hm_malformed.xlsx"),
            [("Bad", "worksheet", sheet_xml('<row r="1"><c r="A1"><v>1</v></c></row>')[:-20])])
    package(p("hm_malformedstyles.xlsx"),
            [("Bad", "worksheet", sheet_xml('<row r="1"><c r="A1"><v>1</v></c></row>'))],
            styles="<styleSheet><fills>")
    package(p("hm_empty.xlsx"), [("Empty", "worksheet", sheet_xml(""))])
    # Values at opposite corners and one merged range over the whole worksheet between them:
    # a file of a few hundred bytes.
    package(p("hm_farmerge.xlsx"), [("Far", "worksheet", sheet_xml(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c></row>'
        '<row r="1048576"><c r="XFD1048576" t="inlineStr"><is><t>last</t></is></c></row>',
        ["A1:XFD1048576"]))])
    package(p("hm_nosheets.xlsx"), [("Chart", "chartsheet", chart)])
    package(p("hm_notworksheet.xlsx"),
            [("Page", "worksheet", "<html><body><table><tr><td>1</td></tr></table></body></html>")])

    # A shared-strings part of 256 MiB of spaces, deflated as a stream to a few hundred KB.
    with zipfile.ZipFile(p("hm_bomb.xlsx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        tmp = p("hm_bomb.src")
        package(tmp, [("Bomb", "worksheet", sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))],
                shared=sst(["<si><t>x</t></si>"]))
        with zipfile.ZipFile(tmp) as src:
            for info in src.infolist():
                if info.filename != "xl/sharedStrings.xml":
                    z.writestr(info.filename, src.read(info.filename))
        os.remove(tmp)
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as f:
            f.write(('<sst xmlns="%s"><si><t>' % NS_MAIN).encode())
            block = b" " * (1 << 20)
            for _ in range(256):
                f.write(block)
            f.write(b"</t></si></sst>")
    many = "<si><t/></si>" * 2000000
    package(p("hm_twomillion.xlsx"),
            [("Many", "worksheet", sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))],
            shared=sst([many]))
    manycells_set(out)


def manycells_set(out):
    """128 rows of 16384 empty cells: 8.4 MB of XML in an 11 KB package."""
    package(os.path.join(out, "hm_manycells.xlsx"),
            [("Cells", "worksheet", sheet_xml(("<row>" + "<c/>" * 16384 + "</row>") * 128))])


def mutants(out, count=3000, seed=41):
    """Damaged copies of the small fixtures: flipped bytes inside XML parts, archives cut
    short, numbers made huge, negative or not numbers, merges duplicated and reversed."""
    import random
    import re
    rnd = random.Random(seed)
    folder = os.path.join(out, "mutants")
    os.makedirs(folder, exist_ok=True)
    sources = sorted(f for f in os.listdir(out)
                     if f.endswith(".xlsx") and os.path.getsize(os.path.join(out, f)) < 100000
                     and f not in ("hm_twomillion.xlsx", "hm_manycells.xlsx"))
    books = []
    for f in sources:
        with zipfile.ZipFile(os.path.join(out, f)) as z:
            books.append([(i.filename, z.read(i.filename)) for i in z.infolist()])
    numbers = [b"-1", b"-2147483649", b"99999999999999999999", b"4294967296", b"x", b"", b"1e9",
               b"0", b"16385", b"1048577", b"2147483647"]
    for n in range(count):
        parts = [list(p) for p in rnd.choice(books)]
        kind = n % 5
        xml = [p for p in parts if p[0].endswith(".xml") or p[0].endswith(".rels")]
        target = rnd.choice(xml)
        data = bytearray(target[1])
        if kind == 0 and data:
            for _ in range(rnd.randint(1, 8)):
                i = rnd.randrange(len(data))
                data[i] = rnd.randrange(256)
        elif kind == 1:
            pass  # the archive itself is cut below
        elif kind == 2:
            spots = [m.span(1) for m in re.finditer(rb'="([^"]*)"', bytes(data))]
            for _ in range(min(len(spots), rnd.randint(1, 6))):
                a, b = rnd.choice(spots)
                data[a:b] = b"\0" * (b - a)  # placeholder, replaced below
                data = bytearray(bytes(data).replace(b"\0" * (b - a), rnd.choice(numbers), 1))
                spots = [m.span(1) for m in re.finditer(rb'="([^"]*)"', bytes(data))]
        elif kind == 3:
            sheet = [p for p in parts if "worksheets/" in p[0] and p[0].endswith(".xml")]
            if sheet:
                target = rnd.choice(sheet)
                data = bytearray(target[1])
            refs = [b"A1:B2", b"B2:A1", b"C3:C3", b"A1:XFD1048576", b"D4:A1", b"A1:A1048576",
                    b"Z9:B2", b"A1:ZZZZ1"]
            merges = b"".join(b'<mergeCell ref="' + rnd.choice(refs) + b'"/>' for _ in range(rnd.randint(1, 12)))
            merges = merges + merges
            block = b'<mergeCells count="99">' + merges + b"</mergeCells>"
            if b"</sheetData>" in data:
                data = bytearray(bytes(data).replace(b"</sheetData>", b"</sheetData>" + block, 1))
        else:
            for _ in range(rnd.randint(1, 4)):
                i = rnd.randrange(len(data) + 1)
                data[i:i] = rnd.choice([b"<", b">", b"&", b'"', b"</c>", b"<c>", b"<row>", b"\xff"])
        target[1] = bytes(data)
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
            for name, d in parts:
                # a fixed time, so that a second run writes the same bytes
                info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o600 << 16
                z.writestr(info, d)
        package_bytes = buf.getvalue()
        if kind == 1:
            package_bytes = package_bytes[:rnd.randrange(1, len(package_bytes))]
        write_if_changed(os.path.join(folder, "m%04d.xlsx" % n), package_bytes)


def write_if_changed(path, data):
    """A file left as it is when it already holds data: rewriting thousands of files costs
    the file system far more than reading them."""
    try:
        with open(path, "rb") as f:
            if f.read(len(data) + 1) == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def lxw_set(out, program):
    r = subprocess.run([program, out])
    if r.returncode != 0:
        fail("the libxlsxwriter writer failed")


def main():
    if len(sys.argv) < 3:
        fail(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    ready = os.path.join(out, "ready")
    if os.path.exists(ready):
        os.remove(ready)
    if sys.argv[2] == "--only":
        {"openpyxl": openpyxl_set, "libreoffice": libreoffice_set,
         "handmade": handmade_set, "mutants": mutants, "manycells": manycells_set}[sys.argv[3]](out)
        return
    lxw_set(out, sys.argv[2])
    handmade_set(out)
    openpyxl_set(out)
    libreoffice_set(out)
    mutants(out)
    with open(ready, "w") as f:
        f.write("ok\n")


if __name__ == "__main__":
    main()
