# Read by CTest as it starts (a test include file, see tests/CMakeLists.txt): the QTest program
# PROGRAM as one CTest entry per case of the list CASES that its build wrote (ListCases.cmake):
# per test function, named NAME:function, or, for a program listed by its rows, per row of a
# function's table of cases, named NAME:function:row. Each entry runs alone with ENVIRONMENT
# within TIMEOUT, so that the cases of a program run side by side and each stays short however
# busy the machine is. A program on a real X server (DESKTOPS "bare;openbox") has its entries
# once per desktop, named NAME_bare:function and NAME_openbox:function. Without a list (not built,
# or it could not list its cases) the program is one entry, which fails as it does.

if(DESKTOPS STREQUAL "")
  set(runs "-")
else()
  set(runs ${DESKTOPS})
endif()

# The cases, each as the program selects it: "function" or "function:row".
set(selections "")
if(EXISTS "${CASES}")
  file(READ "${CASES}" listed)
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(line IN LISTS listed)
    # -functions: "function()"; -datatags: the test class, the function, and the row of its table.
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
      list(APPEND selections "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[^ ]+ ([^ ]+) (.+)$")
      list(APPEND selections "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[^ ]+ ([^ ]+)$")
      list(APPEND selections "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

foreach(run IN LISTS runs)
  set(name "${NAME}")
  set(environment "${ENVIRONMENT}")
  if(NOT run STREQUAL "-")
    set(name "${NAME}_${run}")
    set(environment "LIBRARY_TEST_DESKTOP=${run};${ENVIRONMENT}")
  endif()
  if(selections STREQUAL "")
    add_test("${name}" "${PROGRAM}")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${TIMEOUT})
    continue()
  endif()
  foreach(selected IN LISTS selections)
    add_test("${name}:${selected}" "${PROGRAM}" "${selected}")
    set_tests_properties("${name}:${selected}" PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${TIMEOUT})
  endforeach()
endforeach()
