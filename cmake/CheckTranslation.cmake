# cmake -DLUPDATE=... -DTS=file.ts -DSOURCES=a|b -DINCLUDE=dir -DWORK=dir -P CheckTranslation.cmake
# Fails when the translation is not complete: a text the windows show that it
# has no finished translation for (a plural form left empty among them), or an
# entry for a text the sources do not have. lupdate brings a copy of it up to
# date with the sources, and the copy is read.
string(REPLACE "|" ";" sources "${SOURCES}")
get_filename_component(name ${TS} NAME)
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/${name})
configure_file(${TS} ${copy} COPYONLY)
execute_process(
  COMMAND ${LUPDATE} -silent -locations none -no-ui-lines -extensions cpp,h -I ${INCLUDE}
    ${sources} -ts ${copy}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed on ${name}: ${output}")
endif()
file(READ ${copy} text)

# Each <message> ... </message>, with its source and what is wrong with it;
# the texts' own semicolons and brackets are kept out of the list's way.
string(REPLACE ";" "&#59;" text "${text}")
string(REPLACE "[" "&#91;" text "${text}")
string(REPLACE "]" "&#93;" text "${text}")
string(REPLACE "</message>" "</message>;" blocks "${text}")
list(FILTER blocks INCLUDE REGEX "<message")
set(problems "")
foreach(block IN LISTS blocks)
  string(REGEX MATCH "<source>([^<]*)</source>" found "${block}")
  set(source "${CMAKE_MATCH_1}")
  if(block MATCHES "type=\"(vanished|obsolete)\"")
    string(APPEND problems "\n  not in the sources: ${source}")
  elseif(block MATCHES "type=\"unfinished\"")
    string(APPEND problems "\n  not translated: ${source}")
  elseif(block MATCHES "<translation>[ \n]*</translation>|<numerusform>[ \n]*</numerusform>|<translation/>|<numerusform/>")
    string(APPEND problems "\n  empty translation: ${source}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${name} is not complete (update it with lupdate and translate):${problems}")
endif()
message(STATUS "${name} translates every text of the windows")
