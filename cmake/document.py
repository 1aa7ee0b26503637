#!/usr/bin/env python3
"""The packages' documents, made from their sources when the project is built.

  document.py windows SOURCE TARGET          a text or an HTML page as every Notepad and browser
                                             of Windows reads it: UTF-8 with a byte-order mark
                                             and CR LF line ends
  document.py gzip SOURCE TARGET             compressed as Debian wants a changelog: at maximum
                                             compression, with neither a name nor a time stamp,
                                             so that the package is reproducible
  document.py manual SOURCE TARGET VERSION   a manual page compressed likewise, refused unless
                                             its .TH line names VERSION
"""
import gzip
import re
import sys

BYTE_ORDER_MARK = b"\xef\xbb\xbf"


def for_windows(source, target):
    text = open(source, "rb").read()
    text = text.removeprefix(BYTE_ORDER_MARK).replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    open(target, "wb").write(BYTE_ORDER_MARK + text)


def compressed(source, target):
    with open(target, "wb") as file, gzip.GzipFile("", "wb", 9, file, mtime=0) as packed:
        packed.write(open(source, "rb").read())


# The version lives in project() alone; a page that names another would tell the reader of an
# installed package the wrong one, so the build stops and says which line to change.
def manual(source, target, version):
    title = re.search(rb'^\.TH .*"workreg ([^"]*)"', open(source, "rb").read(), re.MULTILINE)
    if not title or title.group(1).decode() != version:
        named = title.group(1).decode() if title else "no version"
        sys.exit(f"{source}: the .TH line names {named}, the project is {version}: change it")
    compressed(source, target)


if __name__ == "__main__":
    kinds = {"windows": (for_windows, 2), "gzip": (compressed, 2), "manual": (manual, 3)}
    if len(sys.argv) < 2 or sys.argv[1] not in kinds or len(sys.argv) != 2 + kinds[sys.argv[1]][1]:
        sys.exit(__doc__)
    kinds[sys.argv[1]][0](*sys.argv[2:])
