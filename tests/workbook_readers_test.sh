#!/bin/bash
# The workbooks that export writes, as other programs read them, and the workbooks they save as
# import takes them: openpyxl reads each cell's type, value and format back; LibreOffice Calc
# shows the cells' texts, and saves our .xlsx as .ods and our .ods as .xlsx, which import takes
# back to the same records. Then the hostile and damaged workbooks, each refused with status 1
# and the list file untouched. Where openpyxl or LibreOffice is missing, its part is skipped.
#
# Usage: workbook_readers_test.sh WORKREG   (WORKREG may be "wine workreg.exe")
set -Eeuo pipefail

read -r -a workreg <<<"$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
trap 'cat "$folder/stderr.txt" >&2 2>/dev/null' ERR
cd "$folder"
export HOME=$folder  # LibreOffice's profile, made afresh
# English, which wine speaks too without a Russian locale on the machine.
export LANG=C.UTF-8 LANGUAGE= LC_ALL=
python=/usr/bin/python3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run() { "${workreg[@]}" "$@" 2>>stderr.txt; }

# A 220-byte record of five CP866 fields, each followed by zero bytes to its width.
record() {
  local width field
  for width in 20 50 50 50 50; do
    field=$(printf '%s' "$1" | iconv -f UTF-8 -t CP866)
    printf '%s' "$field"
    head -c $((width - $(printf '%s' "$field" | wc -c))) /dev/zero
    shift
  done
}
{
  record '1500.50' '007' '12.03.2024' 'ООО Ромашка' 'Иванов'
  record 'около ста' '  два  пробела ' '=1+1' 'a"b' ''
  record '-7' 'Цемент' 'TRUE' 'ул. Ленина, д. 5' 'Петров'
  record '1 234 567,89' '1e5' '-5x' "'abc" '№ 5'
} >works.dat

run export -o ours.xlsx works.dat
run export --format=ods -o ours.ods works.dat
run export --format=xlsx -o again.xlsx works.dat
cmp ours.xlsx again.xlsx || fail "the same register gave other bytes"

# The records as the program takes them back from its own workbooks: the baseline.
run import ours.xlsx from-xlsx.dat
run import ours.ods from-ods.dat
cmp from-xlsx.dat from-ods.dat || fail ".xlsx and .ods gave other records"
run list from-xlsx.dat >listed.txt
grep -q '1,500.50' listed.txt || fail "a sum that was a number came back otherwise: $(cat listed.txt)"
grep -q 'около ста' listed.txt || fail "a sum that was text came back otherwise"

if "$python" -c 'import openpyxl' 2>/dev/null; then
  "$python" - ours.xlsx <<'EOF' || fail "openpyxl read the .xlsx otherwise"
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
assert book.sheetnames == ["Works"], book.sheetnames
sheet = book.active
assert sheet.freeze_panes == "A2", sheet.freeze_panes
assert sheet.auto_filter.ref == "A1:E5", sheet.auto_filter.ref
head = [cell.value for cell in sheet[1]]
assert head == ["Sum", "Material", "Work", "Customer", "Person"], head
assert all(cell.font.b for cell in sheet[1])
def cell(name):
    c = sheet[name]
    return c.data_type, c.value, c.number_format
expected = {
    "A2": ("n", 1500.5, "#,##0.00"), "B2": ("s", "007", "@"), "C2": ("s", "12.03.2024", "@"),
    "A3": ("s", "около ста", "@"), "B3": ("s", "  два  пробела ", "@"), "C3": ("s", "=1+1", "@"),
    "D3": ("s", 'a"b', "@"), "A4": ("n", -7, "#,##0.00"), "C4": ("s", "TRUE", "@"),
    "A5": ("n", 1234567.89, "#,##0.00"), "B5": ("s", "1e5", "@"), "D5": ("s", "'abc", "@"),
    "A6": ("f", "=SUM(A2:A5)", "#,##0.00"), "B6": ("s", "Total", "General"),
}
for name, want in expected.items():
    assert cell(name) == want, (name, cell(name), want)
# Wide enough for its texts: their characters, and a sum's as it is shown.
for column in sheet.iter_cols(min_col=2, max_col=5):
    widest = max(len(cell.value) for cell in column if isinstance(cell.value, str))
    assert sheet.column_dimensions[column[0].column_letter].width >= widest, column[0]
assert sheet.column_dimensions["A"].width >= len("1,234,567.89")
EOF
  echo "workbook readers: openpyxl reads every cell's type, value and format"
else
  echo "workbook readers: python3-openpyxl missing, its part skipped"
fi

if command -v soffice >/dev/null; then
  # LibreOffice in English shows numbers as en-US writes them.
  for book in ours.xlsx ours.ods; do
    soffice --headless --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1" \
      --outdir "shown-${book##*.}" "$book" >/dev/null 2>&1
    "$python" - "shown-${book##*.}/ours.csv" <<'EOF' || fail "LibreOffice shows $book otherwise"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8")))
expected = [
    ["Sum", "Material", "Work", "Customer", "Person"],
    ["1,500.50", "007", "12.03.2024", "ООО Ромашка", "Иванов"],
    ["около ста", "  два  пробела ", "=1+1", 'a"b', ""],
    ["-7.00", "Цемент", "TRUE", "ул. Ленина, д. 5", "Петров"],
    ["1,234,567.89", "1e5", "-5x", "'abc", "№ 5"],
    ["1,236,061.39", "Total", "", "", ""],
]
assert rows == expected, rows
EOF
  done
  soffice --headless --convert-to ods --outdir saved ours.xlsx >/dev/null 2>&1
  soffice --headless --convert-to xlsx --outdir saved ours.ods >/dev/null 2>&1
  for saved in saved/ours.ods saved/ours.xlsx; do
    run import "$saved" back.dat
    cmp from-xlsx.dat back.dat || fail "LibreOffice's $saved came back as other records"
  done
  echo "workbook readers: LibreOffice shows every cell, and its saves come back as the same records"
else
  echo "workbook readers: LibreOffice missing, its part skipped"
fi

# Hostile and damaged workbooks, made by hand: each refused, the list file as it was.
"$python" - <<'EOF'
import zipfile
def book(name, parts, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(name, "w", method) as z:
        for part, data in parts:
            z.writestr(part, data)
mime = ("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
book("bomb.ods", [mime, ("content.xml", "<a>" + " " * (100 << 20) + "</a>")])
book("laughs.ods", [mime, ("content.xml", '<!DOCTYPE a [<!ENTITY x "xxxxxxxxxx">'
     + "".join(f'<!ENTITY x{k} "' + f"&x{k - 1 if k else ''};" * 10 + '">' for k in range(1, 10))
     .replace("&x0;", "&x;") + ']><a>&x9;</a>')])
book("external.ods", [mime, ("content.xml",
     '<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/passwd">]><a>&x;</a>')])
book("paths.ods", [mime, ("../../escaped.xml", "<a/>"), ("/absolute.xml", "<a/>")])
book("wrong.xlsx", [("xl/workbook.xml", "<workbook><sheets><sheet name='a'></workbook>")])
book("many.ods", [mime] + [(f"part{k}", "x") for k in range(1001)])
with open("ours.xlsx", "rb") as f:
    whole = f.read()
open("truncated.xlsx", "wb").write(whole[: len(whole) // 2])
EOF
cp works.dat before.dat
for hostile in bomb.ods laughs.ods external.ods paths.ods wrong.xlsx many.ods truncated.xlsx; do
  status=0
  "${workreg[@]}" import "$hostile" works.dat 2>refused.txt || status=$?
  [ "$status" = 1 ] || fail "$hostile: status $status, not 1: $(cat refused.txt)"
  [ "$(wc -l <refused.txt)" = 2 ] || fail "$hostile: not one message: $(cat refused.txt)"
  cmp works.dat before.dat || fail "$hostile changed the list file"
done
[ ! -e escaped.xml ] && [ ! -e ../escaped.xml ] && [ ! -e /absolute.xml ] ||
  fail "a name in the zip was taken as a path"
echo "workbook readers: every hostile and damaged workbook refused, the list file untouched"
