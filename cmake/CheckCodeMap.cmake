# cmake -DSOURCE_DIR=dir -P CheckCodeMap.cmake
# Fails when a source file of the modules (a .h or .cpp below common/, picture/,
# converter/ or viewer/) is not named in the code map of README.md (the block
# under "## The layout of the code"), by its file name or by its name without
# the ending, as a word.
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "## The layout of the code" start)
if(start LESS 0)
  message(FATAL_ERROR "README.md has no section \"The layout of the code\"")
endif()
string(SUBSTRING "${readme}" ${start} -1 readme)
string(FIND "${readme}" "```" open)
string(SUBSTRING "${readme}" ${open} -1 readme)
string(SUBSTRING "${readme}" 3 -1 readme)
string(FIND "${readme}" "```" close)
string(SUBSTRING "${readme}" 0 ${close} map)
# Words of the map: names with their ending or without, split at what no file
# name holds.
string(REGEX REPLACE "[^A-Za-z0-9_.]+" ";" words "${map}")
set(missing "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/common/*.cpp
  ${SOURCE_DIR}/picture/*.h ${SOURCE_DIR}/picture/*.cpp
  ${SOURCE_DIR}/converter/*.h ${SOURCE_DIR}/converter/*.cpp
  ${SOURCE_DIR}/viewer/*.h ${SOURCE_DIR}/viewer/*.cpp)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME)
  get_filename_component(stem ${source} NAME_WE)
  if(NOT name IN_LIST words AND NOT stem IN_LIST words)
    list(APPEND missing ${source})
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "The code map of README.md does not name:\n  ${text}")
endif()
