# The documents of the Windows packages, written as every Notepad and browser of Windows reads
# them: UTF-8 with a byte-order mark and CR LF line ends, from sources kept as plain LF UTF-8
# text.
#
#   windows_document(SOURCE DOCUMENT)               a text
#   windows_document(SOURCE DOCUMENT GROFF groff)   a manual page, as HTML

function(utf8_of code result)
  if(code LESS 128)
    string(ASCII ${code} character)
  elseif(code LESS 2048)
    math(EXPR lead "0xC0 | (${code} >> 6)")
    math(EXPR last "0x80 | (${code} & 0x3F)")
    string(ASCII ${lead} ${last} character)
  elseif(code LESS 65536)
    math(EXPR lead "0xE0 | (${code} >> 12)")
    math(EXPR middle "0x80 | ((${code} >> 6) & 0x3F)")
    math(EXPR last "0x80 | (${code} & 0x3F)")
    string(ASCII ${lead} ${middle} ${last} character)
  else()
    math(EXPR lead "0xF0 | (${code} >> 18)")
    math(EXPR second "0x80 | ((${code} >> 12) & 0x3F)")
    math(EXPR third "0x80 | ((${code} >> 6) & 0x3F)")
    math(EXPR last "0x80 | (${code} & 0x3F)")
    string(ASCII ${lead} ${second} ${third} ${last} character)
  endif()
  set(${result} "${character}" PARENT_SCOPE)
endfunction()

# groff 1.22's grohtml writes every character beyond ASCII as a numeric reference and calls the
# page US-ASCII; the characters themselves make the HTML read, and search, as the text it is.
# The PostScript pass that grohtml makes to look for pictures (the page has none) has no
# Cyrillic glyphs and would warn about each letter, hence -Wchar. The creation date goes, so that
# the same page gives the same file.
function(html_of page groff result)
  execute_process(COMMAND ${groff} -K utf8 -man -Thtml -Wchar ${page} OUTPUT_VARIABLE html
                  COMMAND_ERROR_IS_FATAL ANY)
  # The codes alone: a list would take the references' semicolons for its own.
  string(REGEX MATCHALL "&#[0-9]+;" references "${html}")
  string(REGEX MATCHALL "[0-9]+" codes "${references}")
  list(REMOVE_DUPLICATES codes)
  foreach(code IN LISTS codes)
    if(code GREATER_EQUAL 128)
      utf8_of(${code} character)
      string(REPLACE "&#${code};" "${character}" html "${html}")
    endif()
  endforeach()
  string(REPLACE "charset=US-ASCII" "charset=UTF-8" html "${html}")
  string(REGEX REPLACE "<!-- CreationDate: [^>]*-->\n" "" html "${html}")
  set(${result} "${html}" PARENT_SCOPE)
endfunction()

function(windows_document source document)
  cmake_parse_arguments(PARSE_ARGV 2 "" "" GROFF "")
  if(_GROFF)
    html_of(${source} ${_GROFF} text)
  else()
    file(READ ${source} text)
  endif()
  string(ASCII 239 187 191 byte_order_mark)
  string(REGEX REPLACE "^${byte_order_mark}" "" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${document} "${byte_order_mark}${text}")
endfunction()
