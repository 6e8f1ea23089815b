#!/usr/bin/env python3
"""Hostile files a teacher may be handed, imported one by one.

    bench/hostile_inputs.py path/to/qingwu

Each file is made here (one, a crash of liborcus's parser that the reader
fuzzer found, is kept in bench/hostile/; another, made here, crashes the
reader) and imported into a roster of one record; endless input comes
through a pipe, with its spool in TMPDIR, in /tmp, on a small tmpfs (where
root may mount one) or nowhere. Each import must end within a few seconds,
with a peak resident memory under 512 MB as the kernel counts it for the
program and the reader
it waits for (wait4), die of no signal, say what it must and leave the
roster as it was, with nothing left beside it or in its spool's file system.
Prints a table; exits 1 when a case misses.

Then a valid list of 2*10^5 records is checked (--dry-run) as it is and
padded to several times its bytes (long columns the import ignores, blank
lines): the peak must grow with the records the import would write, not
with the file's bytes, so the padded files' peaks stay within a few MB of
the plain one's.

The files are made by a process of their own: the peak the kernel keeps
for a program includes what the process it was forked from held before
the exec, so the process that measures holds nothing large.
"""

import io
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

MOST_SECONDS = 5.0
MOST_KIB = 512 * 1024
ROSTER = "张三\t1\t男\t1\t20050917\n\n".encode("gbk")

TOO_LARGE = "表格文件太大或太复杂，没有导入"
NOT_A_SPREADSHEET = "不是能读的表格文件（CSV、制表符分隔的文本、.xlsx、.ods 或 .xls）"
READER_FAILED = "不是能读的表格文件（读取时出错）"
ANY_REFUSAL = (TOO_LARGE, NOT_A_SPREADSHEET, READER_FAILED)

HEADER_ROW = '<row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c>' \
             '<c r="B1" t="inlineStr"><is><t>学号</t></is></c>' \
             '<c r="C1" t="inlineStr"><is><t>性别</t></is></c>' \
             '<c r="D1" t="inlineStr"><is><t>宿舍号</t></is></c>' \
             '<c r="E1" t="inlineStr"><is><t>出生日期</t></is></c></row>'


def xlsx(sheet_data, shared_strings=None, prolog=""):
    """A workbook of one sheet whose <sheetData> holds `sheet_data`."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                   '<sheets><sheet name="名单" sheetId="1" r:id="rId1"/></sheets></workbook>')
        rels = ('<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
                'Target="worksheets/sheet1.xml"/>')
        if shared_strings is not None:
            rels += ('<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
                     'Target="sharedStrings.xml"/>')
            z.writestr("xl/sharedStrings.xml", shared_strings)
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + rels + '</Relationships>')
        z.writestr("xl/worksheets/sheet1.xml",
                   '<?xml version="1.0"?>' + prolog +
                   '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
                   + sheet_data + '</sheetData></worksheet>')
    return out.getvalue()


def ods(table):
    """An OpenDocument spreadsheet of one table holding `table`."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
                   '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                   '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                   '</manifest:manifest>')
        z.writestr("content.xml",
                   '<?xml version="1.0"?><office:document-content '
                   'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                   'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                   'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
                   '<office:body><office:spreadsheet><table:table table:name="名单">'
                   + table + '</table:table></office:spreadsheet></office:body></office:document-content>')
    return out.getvalue()


def reader_crash():
    """An .ods that crashes liborcus 0.17 inside the contained reader.

    A comment opened three characters before the end of content.xml: the
    parser's comment() asserts that more remain (SIGABRT), whatever lies in
    memory after the part.
    """
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", '<?xml version="1.0"?><office:document-content '
                   'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"><!--;>')
    return out.getvalue()


def claiming_huge_sizes(workbook):
    """The zip with every part's inflated size, in both its headers, 4 GiB."""
    data = bytearray(workbook)
    huge = (0xFFFFFFF0).to_bytes(4, "little")
    at = 0
    while (at := data.find(b"PK\x03\x04", at)) >= 0:
        data[at + 22:at + 26] = huge
        at += 4
    at = 0
    while (at := data.find(b"PK\x01\x02", at)) >= 0:
        data[at + 24:at + 28] = huge
        at += 4
    return bytes(data)


def exported_workbook(qingwu, records):
    """An .xlsx the program itself writes, of `records` records."""
    work = tempfile.mkdtemp()
    try:
        with open(os.path.join(work, "Student.txt"), "wb") as roster:
            for i in range(records):
                roster.write(f"学生{i}\t{i}\t男\t{i % 9}\t20050917\n\n".encode("gbk"))
        subprocess.run([qingwu, "--export", "list.xlsx"], cwd=work, check=True, capture_output=True)
        with open(os.path.join(work, "list.xlsx"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(work)


def make_cases(qingwu, here):
    laughs = '<!DOCTYPE worksheet [<!ENTITY lol "lol">' + "".join(
        f'<!ENTITY lol{i} "' + f"&lol{i - 1 if i > 1 else ''};" * 10 + '">' for i in range(1, 10)) + "]>"
    laughs = laughs.replace("&lol0;", "&lol;")
    external = '<!DOCTYPE worksheet [<!ENTITY e SYSTEM "file:///etc/passwd">]>'
    wide_repeat = ('<table:table-row table:number-rows-repeated="1000000">'
                   '<table:table-cell table:number-columns-repeated="16384" office:value-type="float" '
                   'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" office:value="1"/>'
                   '</table:table-row>')
    shared = ('<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
              'count="10000000" uniqueCount="10000000">' + "<si><t>a</t></si>" * 10_000_000 + "</sst>")
    exported = exported_workbook(qingwu, 2000)
    with open(os.path.join(here, "hostile", "orcus_parser_abort.ods"), "rb") as f:
        fuzzer_found = f.read()
    # 4000 cells of one shared string of 60000 bytes: 240 MB of cells from
    # a file of 10 KB, past the bound on the cells a reader sends back.
    long_string = ('<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'count="4000" uniqueCount="1"><si><t>' + "学" * 20000 + "</t></si></sst>")
    long_cells = "".join(f'<row r="{row}">' + "".join(f'<c r="{column}{row}" t="s"><v>0</v></c>'
                                                    for column in "ABCDEFGHIJKLMNOP") + "</row>"
                         for row in range(1, 251))
    one_line = b"a," * (8 << 20)
    utf16 = b"\xff\xfe" + "姓名,学号,性别,宿舍号,出生日期\r\n李四,7,女,2,1".encode("utf-16-le") + b"\x00\xd8\x31"

    # (name, file bytes or a stdin source, what the program must say)
    yield "zip headers claiming 4 GiB a part", claiming_huge_sizes(xlsx(HEADER_ROW)), (TOO_LARGE,)
    yield "XML nested 100000 deep", xlsx(HEADER_ROW + "<x>" * 100000 + "</x>" * 100000), (TOO_LARGE,)
    yield ".ods repeat counts (10^6 rows x 16384)", ods(wide_repeat), (TOO_LARGE,)
    yield "shared strings, 10^7 entries", xlsx('<row r="1"><c r="A1" t="s"><v>0</v></c></row>', shared), (TOO_LARGE,)
    yield "10 KB of .xlsx, 240 MB of cells", xlsx(long_cells, long_string), (TOO_LARGE,)
    yield "a cell at XFE1", xlsx(HEADER_ROW + '<row r="2"><c r="XFE2"><v>1</v></c></row>'), (TOO_LARGE,)
    yield "a cell at A1048577", xlsx(HEADER_ROW + '<row r="1048577"><c r="A1048577"><v>1</v></c></row>'), (TOO_LARGE,)
    yield "billion laughs", xlsx(HEADER_ROW + '<row r="2"><c r="A2" t="inlineStr"><is><t>&lol9;</t></is></c></row>',
                                 prolog=laughs), ANY_REFUSAL
    yield "an external entity", xlsx(HEADER_ROW + '<row r="2"><c r="A2" t="inlineStr"><is><t>&e;</t></is></c>'
                                     '<c r="B2"><v>2</v></c><c r="C2" t="inlineStr"><is><t>女</t></is></c>'
                                     '<c r="D2"><v>1</v></c><c r="E2"><v>1</v></c></row>', prolog=external), ANY_REFUSAL
    for percent in (10, 50, 90):
        yield f"an exported workbook cut at {percent} %", exported[:len(exported) * percent // 100], ANY_REFUSAL
    # liborcus's XML parser aborted on it, reading past the end of the part,
    # while the parts it was given ended with liborcus's own NUL; since
    # they no longer do, it is refused as unreadable. Either way, no crash
    # of the program.
    yield "a fuzzer-found file (liborcus abort)", fuzzer_found, (READER_FAILED, NOT_A_SPREADSHEET)
    # It crashes the reader (tests/e2e/contained_reader_test.cc sees the
    # signal): only the child dies.
    yield "a file crashing the reader (liborcus abort)", reader_crash(), (READER_FAILED,)
    yield "random bytes (/dev/urandom)", "/dev/urandom", (NOT_A_SPREADSHEET,)
    yield "yes | qingwu --import -", ["yes"], ("第1行：学号为空",)
    yield "a 16 MB CSV line of short cells", one_line, ("第1行：这一行超过 1000 个单元格",)
    # A line without end, through a pipe: the first MiB says it is refused.
    yield "an endless CSV line through a pipe", \
        ["python3", "-c", "exec('while(1):__import__(\"sys\").stdout.write(\"a,\"*65536)')"], \
        ("第1行：这一行超过 1000 个单元格",)
    yield "UTF-16 with an odd byte count", utf16, ("第2行：",)
    # Endless valid rows through a pipe end at the bound of what a pipe may
    # hold (256 MiB), wherever they are kept meanwhile: the spool in TMPDIR,
    # in /tmp where TMPDIR is unset or unusable, and in memory where the
    # spool fills a small tmpfs or cannot be written at all.
    for where in ("TMPDIR unset", "TMPDIR unusable", "small tmpfs", "no spool (fsize)"):
        yield f"endless valid rows, {where}", ["yes", "a,1,M,1,1"], (TOO_LARGE,)


BOUNDED_RECORDS = 200_000
HEADER = "姓名,学号,性别,宿舍号,出生日期"


def bounded_cases():
    """A list of BOUNDED_RECORDS records, as it is and padded: (name, bytes); a
    name that starts with | is of a file given through a pipe (`cat FILE |`)."""
    def rows(extra=""):
        return "".join(f"学生{i},{i},{'男' if i % 2 else '女'},{i % 9 + 1},2005{i % 12 + 1:02d}{i % 28 + 1:02d}"
                       f"{extra}\r\n" for i in range(1, BOUNDED_RECORDS + 1))
    yield "plain CSV", (HEADER + "\r\n" + rows()).encode()
    yield "+ 12 ignored columns of 20 bytes a row", \
        (HEADER + ",备注" * 12 + "\r\n" + rows(",ignored-column-text." * 12)).encode()
    yield "+ 40 blank lines after each row", \
        (HEADER + "\r\n" + rows("\r\n" + " ,\r\n" * 40)).encode()
    yield "+ 12 ignored columns, in UTF-16", \
        b"\xff\xfe" + (HEADER + ",备注" * 12 + "\r\n" + rows(",ignored-column-text." * 12)).encode("utf-16-le")
    yield "|+ 12 ignored columns, through a pipe", \
        (HEADER + ",备注" * 12 + "\r\n" + rows(",ignored-column-text." * 12)).encode()


def make_files(qingwu, directory):
    """Writes each case's input to `directory`; the table of cases as lines."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(directory, "bounded"), "w", encoding="utf-8") as table:
        for number, (name, data) in enumerate(bounded_cases()):
            path = os.path.join(directory, f"bounded{number}")
            with open(path, "wb") as f:
                f.write(data)
            table.write(f"{name}\t{path}\n")
    with open(os.path.join(directory, "cases"), "w", encoding="utf-8") as table:
        for number, (name, source, expected) in enumerate(make_cases(qingwu, here)):
            if isinstance(source, bytes):
                with open(os.path.join(directory, str(number)), "wb") as f:
                    f.write(source)
                source = ("file", os.path.join(directory, str(number)))
            elif isinstance(source, list):
                source = ("command", " ".join(source))
            else:
                source = ("path", source)
            table.write("\t".join([name, source[0], source[1], "|".join(expected)]) + "\n")


def cases(directory):
    with open(os.path.join(directory, "cases"), encoding="utf-8") as table:
        for line in table:
            name, kind, what, expected = line.rstrip("\n").split("\t")
            source = what.split(" ") if kind == "command" else what
            if kind == "file":
                with open(what, "rb"):
                    pass
            yield name, (kind, source), tuple(expected.split("|"))


SMALL_TMPFS_MB = 8


class Spool:
    """Where a case's pipe may be spooled, as the case's name says: TMPDIR
    unset, a directory that cannot be written, a small tmpfs of its own
    (root only; `why` says why not), or no file at all (a file-size limit).
    `left()` says what of it is still used once the program is gone."""

    def __init__(self, name):
        self.environment = {}
        self.limit = None
        self.mount = None
        self.why = None
        if "TMPDIR unusable" in name:
            self.environment["TMPDIR"] = "/nonexistent/qingwu"
        elif "small tmpfs" in name:  # 8 MB
            self.mount = tempfile.mkdtemp()
            made = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={SMALL_TMPFS_MB}m", "tmpfs",
                                   self.mount], capture_output=True)
            if made.returncode != 0:
                self.why = "a tmpfs cannot be mounted here (needs root)"
                os.rmdir(self.mount)
                self.mount = None
            else:
                self.environment["TMPDIR"] = self.mount
        elif "no spool" in name:
            self.limit = 1 << 20
        if "TMPDIR unset" in name or "no spool" in name:
            self.environment["TMPDIR"] = None

    def left(self):
        if self.mount is None:
            return 0
        usage = os.statvfs(self.mount)
        return (usage.f_blocks - usage.f_bfree) * usage.f_frsize

    def close(self):
        if self.mount is not None:
            subprocess.run(["umount", self.mount], check=False)
            os.rmdir(self.mount)


def run(qingwu, work, source, options=(), spool=None):
    """Runs the import of `source`; its status, signal, stderr, seconds, peak KiB, stdout."""
    feeder = None
    args = [qingwu, "--import"]
    stdin = subprocess.DEVNULL
    kind, what = source
    if kind == "command":
        feeder = subprocess.Popen(what, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        args.append("-")
        stdin = feeder.stdout
    elif kind == "path":
        args.append(what)
    else:
        shutil.copyfile(what, os.path.join(work, "in.file"))
        args.append("in.file")
    args += list(options)
    err_path = os.path.join(work, "err")
    out_path = os.path.join(work, "out")
    with open(err_path, "wb") as err, open(out_path, "wb") as out:
        started = time.monotonic()
        environment = dict(os.environ, LC_ALL="C")
        limit = None
        if spool is not None:
            for name, value in spool.environment.items():
                if value is None:
                    environment.pop(name, None)
                else:
                    environment[name] = value
            limit = spool.limit

        def limited():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        program = subprocess.Popen(args, cwd=work, stdin=stdin, stdout=out, stderr=err,
                                   env=environment, preexec_fn=limited)
        deadline = started + 60
        while True:
            pid, status, usage = os.wait4(program.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                program.kill()
            time.sleep(0.005)
        seconds = time.monotonic() - started
    program.returncode = 0  # reaped here, not by Popen
    if feeder is not None:
        feeder.stdout.close()
        feeder.kill()
        feeder.wait()
    with open(err_path, "rb") as err:
        said = err.read().decode("gbk", "replace")
    with open(out_path, "rb") as out:
        told = out.read().decode("gbk", "replace")
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else None
    died = os.WTERMSIG(status) if os.WIFSIGNALED(status) else None
    return code, died, said, seconds, usage.ru_maxrss, told


def main():
    if sys.argv[1] == "--make":
        make_files(os.path.abspath(sys.argv[3]), sys.argv[2])
        return
    qingwu = os.path.abspath(sys.argv[1])
    files = tempfile.mkdtemp()
    try:
        subprocess.run([sys.executable, os.path.abspath(__file__), "--make", files, qingwu], check=True)
        measure(qingwu, files)
    finally:
        shutil.rmtree(files)


def measure(qingwu, files):
    print(f"{'input':42} {'status':>6} {'seconds':>8} {'peak MB':>8}  verdict")
    missed = 0
    for name, source, expected in cases(files):
        work = tempfile.mkdtemp()
        try:
            with open(os.path.join(work, "Student.txt"), "wb") as roster:
                roster.write(ROSTER)
            spool = Spool(name)
            if spool.why is not None:
                print(f"{name:42} {'-':>6} {'-':>8} {'-':>8}  skipped: {spool.why}", flush=True)
                continue
            try:
                code, died, said, seconds, peak, _ = run(qingwu, work, source, spool=spool)
                left = spool.left()
            finally:
                spool.close()
            with open(os.path.join(work, "Student.txt"), "rb") as roster:
                unchanged = roster.read() == ROSTER
            faults = []
            if left > 64 * 1024:
                faults.append(f"left {left // 1024} KiB in its spool's file system")
            if set(os.listdir(work)) - {"Student.txt", "in.file", "err", "out"}:
                faults.append("left files beside the roster")
            if died is not None:
                faults.append(f"died of {signal.Signals(died).name}")
            if code != 1:
                faults.append(f"status {code}")
            if not any(said.startswith(message) for message in expected):
                faults.append("said " + repr(said[:120]))
            if "/proc" in said or "root:" in said:
                faults.append("showed what it must not")
            if seconds > MOST_SECONDS:
                faults.append(f"took {seconds:.1f} s")
            if peak > MOST_KIB:
                faults.append(f"peaked at {peak // 1024} MB")
            if not unchanged:
                faults.append("changed the roster")
            missed += bool(faults)
            verdict = "ok" if not faults else "MISSED: " + "; ".join(faults)
            print(f"{name:42} {code if code is not None else '-':>6} {seconds:8.2f} {peak / 1024:8.1f}  {verdict}",
                  flush=True)
        finally:
            shutil.rmtree(work)
    missed += measure_bounded(qingwu, files)
    if missed:
        sys.exit(1)


# How far a padded list's peak may lie above the plain one's.
MOST_EXTRA_KIB = 8 * 1024


def measure_bounded(qingwu, files):
    """The valid lists, as they are and padded; how many missed."""
    print(f"\n{'a list of ' + str(BOUNDED_RECORDS) + ' records, --dry-run':42} {'file MB':>8} {'seconds':>8} "
          f"{'peak MB':>8}  verdict")
    missed = 0
    plain_peak = None
    with open(os.path.join(files, "bounded"), encoding="utf-8") as table:
        for line in table:
            name, path = line.rstrip("\n").split("\t")
            source = ("command", ["cat", path]) if name.startswith("|") else ("file", path)
            name = name.lstrip("|")
            work = tempfile.mkdtemp()
            try:
                with open(os.path.join(work, "Student.txt"), "wb") as roster:
                    roster.write(ROSTER)
                code, died, said, seconds, peak, told = run(qingwu, work, source, ["--dry-run"])
                plain_peak = peak if plain_peak is None else plain_peak
                faults = []
                if died is not None or code != 0:
                    faults.append(f"status {code}, signal {died}: {said[:120]!r}")
                if told != f"可以导入{BOUNDED_RECORDS}条记录（没有写入）\n":
                    faults.append("told " + repr(told[:120]))
                if peak > plain_peak + MOST_EXTRA_KIB:
                    faults.append(f"peaked {(peak - plain_peak) // 1024} MB above the plain list")
                missed += bool(faults)
                verdict = "ok" if not faults else "MISSED: " + "; ".join(faults)
                print(f"{name:42} {os.path.getsize(path) / 1e6:8.1f} {seconds:8.2f} {peak / 1024:8.1f}  {verdict}",
                      flush=True)
            finally:
                shutil.rmtree(work)
    return missed


if __name__ == "__main__":
    main()
