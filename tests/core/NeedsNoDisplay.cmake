cmake_minimum_required(VERSION 3.25)
# Fails when the executable BINARY needs a Qt library that draws or talks to
# a desktop.
execute_process(COMMAND readelf --dynamic ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${BINARY}")
endif()
string(REGEX MATCHALL "libQt6[A-Za-z]+" libraries "${dynamic}")
message(STATUS "${BINARY} needs: ${libraries}")
foreach(forbidden libQt6Gui libQt6Widgets libQt6DBus)
  if(forbidden IN_LIST libraries)
    message(FATAL_ERROR "${BINARY} needs ${forbidden}")
  endif()
endforeach()
