# Fails when a file of the engine includes a header of the game or of the program: the engine
# knows SDL2 and the standard library only.
#   cmake -DENGINE_DIR=src/engine -DFORBIDDEN="foundation;game;...;app" -P CheckEngineIncludes.cmake
file(GLOB_RECURSE files "${ENGINE_DIR}/*.h" "${ENGINE_DIR}/*.cpp")
list(JOIN FORBIDDEN "|" alternatives)
set(faults "")
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${alternatives})/")
  foreach(line ${lines})
    file(RELATIVE_PATH name "${ENGINE_DIR}/.." "${file}")
    string(STRIP "${line}" line)
    string(APPEND faults "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "The engine includes headers of the game:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} engine files include nothing of the game")
