# Read by CTest as it starts (a test include file, see tests/CMakeLists.txt): the QTest program
# PROGRAM as one CTest entry per test function, and per row of a function's table of cases,
# named NAME:function or NAME:function:row, each run alone with ENVIRONMENT within TIMEOUT. The
# cases of a long program then run side by side, and each has the limit the whole had. The
# entries are the program's own list of its cases (-datatags), so a case added is run at once.

set(properties ENVIRONMENT "${ENVIRONMENT}" TIMEOUT ${TIMEOUT})
if(EXISTS "${PROGRAM}")
  # (CTest's own environment, put back at once: the entries have theirs.)
  set(platform "$ENV{QT_QPA_PLATFORM}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${PROGRAM}" -datatags OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE listing TIMEOUT 120)
  set(ENV{QT_QPA_PLATFORM} "${platform}")
endif()
if(NOT EXISTS "${PROGRAM}" OR NOT listing EQUAL 0)
  # Not built, or it cannot list its cases: the whole program, which fails as it does.
  add_test("${NAME}" "${PROGRAM}")
  set_tests_properties("${NAME}" PROPERTIES ${properties})
  return()
endif()

# One line per case: the test class, the function, and the row when the function has a table.
string(REPLACE ";" "\\;" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
foreach(line IN LISTS listed)
  if(NOT line MATCHES "^[^ ]+ ([^ ]+)( (.*))?$")
    continue()
  endif()
  set(name "${NAME}:${CMAKE_MATCH_1}")
  set(selected "${CMAKE_MATCH_1}")
  if(NOT CMAKE_MATCH_3 STREQUAL "")
    string(APPEND name ":${CMAKE_MATCH_3}")
    string(APPEND selected ":${CMAKE_MATCH_3}")
  endif()
  add_test("${name}" "${PROGRAM}" "${selected}")
  set_tests_properties("${name}" PROPERTIES ${properties})
endforeach()
