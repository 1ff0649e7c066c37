# Turns one Markdown man-page source into a man page and its gzip form:
#   cmake -DSOURCE=page.1.md -DOUTPUT=page.1 -DTITLE=NAME -DVERSION=x.y.z -DDATE=yyyy-mm-dd
#         -DPANDOC=pandoc -DGZIP=gzip [-DCLI=grossup-cli] -P man_page.cmake
# @CALCULATORS@ in the source becomes the calculator list the built grossup-cli prints with --help,
# so the page names the calculators the program has, not the ones somebody remembered.
foreach(v SOURCE OUTPUT TITLE VERSION DATE PANDOC GZIP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "man_page.cmake: ${v} is not set")
  endif()
endforeach()

file(READ "${SOURCE}" text)
if(text MATCHES "@CALCULATORS@")
  if(NOT DEFINED CLI)
    message(FATAL_ERROR "man_page.cmake: ${SOURCE} lists the calculators but no CLI was given")
  endif()
  execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "man_page.cmake: ${CLI} --help failed (${rc})")
  endif()
  string(REPLACE "\n" ";" lines "${help}")
  set(list "")
  set(in_list FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "calculators:")
      set(in_list TRUE)
    elseif(in_list AND line MATCHES "^  ([a-z0-9-]+) +(.+)$")
      set(name "${CMAKE_MATCH_1}")
      set(summary "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "([*_`\\\\])" "\\\\\\1" summary "${summary}")
      string(APPEND list "**${name}**\n:   ${summary}\n\n")
    elseif(in_list AND NOT line STREQUAL "")
      set(in_list FALSE)
    endif()
  endforeach()
  if(list STREQUAL "")
    message(FATAL_ERROR "man_page.cmake: no calculators in the output of ${CLI} --help")
  endif()
  string(REPLACE "@CALCULATORS@" "${list}" text "${text}")
endif()

file(WRITE "${OUTPUT}.md" "${text}")
# markdown-smart: "--input" must stay two hyphens, not become a dash.
execute_process(
  COMMAND "${PANDOC}" -f markdown-smart -t man -s
          -M "title=${TITLE}" -M section=1 -M "header=Grossup 2025"
          -M "footer=grossup ${VERSION}" -M "date=${DATE}"
          -o "${OUTPUT}" "${OUTPUT}.md"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "man_page.cmake: pandoc failed on ${SOURCE} (${rc})")
endif()
# -n: no name or time stamp in the gzip header, so the same page gives the same bytes.
execute_process(COMMAND "${GZIP}" -9nf -k "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "man_page.cmake: gzip failed on ${OUTPUT} (${rc})")
endif()
