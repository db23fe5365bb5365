# Fails when a game folder includes a header of a folder above it. The game's folders are layers:
# each may include the engine, itself and the folders its row lists, all of them below it. A call
# upward is a callback or a reference that the scene builder sets.
#   cmake -DSOURCE_DIR=src -DGAME_DIRS="foundation;game;..." -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)

set(LAYERS
  "rules:"
  "foundation: rules"
  "sound:      rules foundation"
  "ads:        rules foundation sound"
  "board:      rules foundation sound ads"
  "blocks:     rules foundation sound ads board"
  "score:      rules foundation sound ads board blocks"
  "boosters:   rules foundation sound ads board blocks score"
  "screens:    rules foundation sound ads board blocks score boosters"
  "game:       rules foundation sound ads board blocks score boosters screens"
  "scene:      rules foundation sound ads board blocks score boosters screens game")

set(layered "")
foreach(row ${LAYERS})
  string(REGEX MATCH "^([a-z]+):(.*)$" _ "${row}")
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" below)
  separate_arguments(below UNIX_COMMAND "${below}")
  set(allowed_${folder} engine ${folder} ${below})
  list(APPEND layered ${folder})
endforeach()

set(faults "")
# A folder the build has and the table lacks would go unchecked.
foreach(folder ${GAME_DIRS})
  if(NOT folder IN_LIST layered)
    string(APPEND faults "  ${folder}: no row in the table of layers\n")
  endif()
endforeach()

# Every folder of the sources, the program's included: a game folder may include none of it.
set(known ${layered} engine app)
list(JOIN known "|" alternatives)
set(checked 0)
foreach(folder ${layered})
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  list(LENGTH files count)
  math(EXPR checked "${checked} + ${count}")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${alternatives})/")
    foreach(line ${lines})
      string(REGEX MATCH "[\"<](${alternatives})/" _ "${line}")
      if(NOT CMAKE_MATCH_1 IN_LIST allowed_${folder})
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        string(STRIP "${line}" line)
        string(APPEND faults "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Game folders out of their layers:\n${faults}")
endif()
message(STATUS "${checked} game files include only the folders below them")
