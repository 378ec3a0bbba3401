# Run after a test program is linked: writes OUT, the program's own list of its cases (QTest's
# -functions, or -datatags for a program whose every row is a case of its own), read by
# CaseEntries.cmake when CTest starts. A program that cannot list its cases leaves no list: CTest
# then runs it whole, and it fails as it does.
file(REMOVE "${OUT}")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" ${LISTING} OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE listing TIMEOUT 120)
if(listing EQUAL 0 AND NOT listed STREQUAL "")
  file(WRITE "${OUT}" "${listed}")
endif()
