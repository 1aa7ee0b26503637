#!/bin/bash
# The CSV exports as LibreOffice Calc takes them, when it is installed: an export for a
# spreadsheet opened with ",", ";" and TAB all taken as separators, formulas evaluated and blanks
# trimmed keeps every row at five cells and holds no formula; and a list file exported, opened,
# saved as .xlsx and saved from there as CSV (UTF-8 and CP1251, ";", every text cell quoted)
# comes back from the import byte for byte; and both exports, opened with the filters that the
# manual page names, read as Cyrillic in five columns.
#
# Usage: spreadsheet_test.sh WORKREG
set -euo pipefail

workreg=$(realpath "$1")
manual=$(realpath "$(dirname "$0")/../doc/workreg.1")
export LC_ALL=C  # lengths in bytes
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
export HOME=$folder  # LibreOffice's profile, made afresh

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A 220-byte record of five CP866 fields, each followed by zero bytes to its width.
record() {
  local width field
  local widths=(20 50 50 50 50)
  for width in "${widths[@]}"; do
    field=$(printf '%s' "$1" | iconv -f UTF-8 -t CP866)
    printf '%s' "$field"
    head -c $((width - ${#field})) /dev/zero
    shift
  done
}

# What a damaged or hostile list file may hold, for the formula guard.
{
  record '1250,50' 'x,=1+1' 'x;=1+1' $'\t=1+1' ' =1+1'
  record $'\xC2\xA0=1+1' '-5' ' -5' '-5x' '@SUM(1)'
  record '+7 999' '=HYPERLINK("x")' 'a"b' "'=1" $'x\r=1'
  record $'\r=1+1' '  -1+1' $'\'\t=1' "'' =2" $'x\n=1'
} >hostile.dat
# An office's list, for the round trip: what a spreadsheet keeps as text, an empty record among
# them.
{
  record '500' 'Кирпич' 'Кладка' 'ООО Ромашка' 'Иванов'
  record '-7' 'Цемент' '=1+2' 'a;b' 'Петров'
  record '' 'x,=1+1' "'=1" '"Рога и копыта"' '@x'
  record '' '' '' '' ''
  record '+7 999' '-5x' ' =1' 'ул. Ленина, д. 5' 'Сидоров-Петров'
  record '1000' '№ 5' "'abc" 'a"b' '-'
} >works.dat

"$workreg" export --excel -o hostile.csv hostile.dat
"$workreg" export --excel -o works.csv works.dat

# Text Import's options: separators, quote, charset (76: UTF-8, 34: CP1251), first line, column
# formats, language (1049: Russian), quoted field as text, special numbers, -, -, trim spaces, -,
# evaluate formulas. Saving, the 7th is "quote all text cells".
soffice --headless --infilter="Text - txt - csv (StarCalc):44/59/9,34,76,1,,1049,false,false,false,false,true,0,true" \
  --convert-to xlsx --outdir harsh hostile.csv >/dev/null 2>&1
soffice --headless --infilter="Text - txt - csv (StarCalc):59,34,76,1,,1049" \
  --convert-to xlsx --outdir opened works.csv >/dev/null 2>&1
for charset in 76 34; do
  soffice --headless --convert-to "csv:Text - txt - csv (StarCalc):59,34,$charset,1,,1049,true" \
    --outdir "saved-$charset" opened/works.xlsx >/dev/null 2>&1
done

sheet=$(unzip -p harsh/hostile.xlsx xl/worksheets/sheet1.xml)
if grep -q '<f[ >]' <<<"$sheet"; then fail "a formula was planted: $(grep -o '<f[^<]*</f>' <<<"$sheet")"; fi
cells=$(grep -o '<row[^>]*>.*</row>' <<<"$sheet" | sed 's#</row>#\n#g' | awk 'NF {print gsub(/<c /, "")}' | sort -u)
[ "$cells" = 5 ] || fail "rows split into $(echo $cells) cells"

for charset in 76 34; do
  "$workreg" import --excel "saved-$charset/works.csv" back.dat
  cmp works.dat back.dat || fail "the round trip through charset $charset changed the list file"
done
# Each export opened as the manual page tells, with the filter named on soffice's command line:
# the titles in Cyrillic and five cells a row, for the --excel export and the plain one.
mapfile -t filters < <(sed -n 's/^soffice \\-\\-infilter="\(CSV:[0-9,]*\)" .*/\1/p' "$manual")
[ "${#filters[@]}" = 2 ] || fail "the manual page does not name two filters: ${filters[*]}"
"$workreg" export -o plain.csv works.dat
titles=$(printf 'Сумма по договору\tМатериал\tВид работ\tЗаказчик\tОтветственное лицо')
for opened in "${filters[0]} works.csv" "${filters[1]} plain.csv"; do
  read -r filter csv <<<"$opened"
  soffice --headless --infilter="$filter" --convert-to "csv:Text - txt - csv (StarCalc):9,34,76" \
    --outdir "as-told-${csv%.csv}" "$csv" >/dev/null 2>&1
  sheet=as-told-${csv%.csv}/$csv
  [ "$(head -1 "$sheet")" = "$titles" ] || fail "$csv opened with $filter: $(head -1 "$sheet")"
  cells=$(awk -F '\t' '{print NF}' "$sheet" | sort -u)
  [ "$cells" = 5 ] || fail "$csv opened with $filter: rows of $(echo $cells) cells"
done
echo "spreadsheet: no formula, no row split, both round trips byte for byte, opened as told"
