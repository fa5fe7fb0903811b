# Doc/Lodrin.pdf from the help pages: their bodies one after another in one
# document, the links between pages turned into links within it.
#   HELP: the copied pages; PAGES: their names in order, between commas; BOOK: the joined
#   document; PDF: the result; WEASYPRINT: the converter.
set(body "")
string(REPLACE "," ";" PAGES "${PAGES}")
foreach(page IN LISTS PAGES)
  file(READ "${HELP}/${page}.htm" html)
  string(REGEX REPLACE ".*<body>(.*)</body>.*" "\\1" part "${html}")
  string(REGEX REPLACE "href=\"([a-z]+)\\.htm\"" "href=\"#\\1\"" part "${part}")
  string(APPEND body "<section id=\"${page}\">\n${part}</section>\n")
endforeach()
file(WRITE "${BOOK}" "<!DOCTYPE html>
<html lang=\"hu\">
<head><meta charset=\"utf-8\"><title>Lodrin – program dokumentáció</title>
<base href=\"file://${HELP}/\">
<link rel=\"stylesheet\" href=\"lodrin.css\"></head>
<body>
${body}</body>
</html>
")
get_filename_component(doc_dir "${PDF}" DIRECTORY)
file(MAKE_DIRECTORY "${doc_dir}")
execute_process(COMMAND "${WEASYPRINT}" -q "${BOOK}" "${PDF}.tmp" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE "${PDF}.tmp")
  message(FATAL_ERROR "weasyprint: ${err}")
endif()
file(RENAME "${PDF}.tmp" "${PDF}")
