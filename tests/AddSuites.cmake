# cmake -DPROGRAM=<test program> -DNAME=<prefix> -DOUTPUT=<ctest file> -DLABEL=<label>
#       -DENVIRONMENT=<variable=value> -DALONE=<suite|suite...> -DDEVICES=<suite|suite...>
#       [-DDEVICE_PROCESSORS=<n>] -P AddSuites.cmake
#
# Run after a test program is built: lists its cases and writes the CTest entries, one per test
# suite, so that a suite's cases share one process (the program, Qt and the sanitizers start once).
# A suite named in ALONE runs a process per case: its cases change process-wide state that cannot
# be put back, or end their process on purpose. A suite named in DEVICES drives simulated devices
# in real time against the program's reply time-outs: it is labelled "devices". It spends most of
# its time waiting for the simulated devices, so it takes one processor like any other (unless
# DEVICE_PROCESSORS says more, as under ThreadSanitizer): with no more test programs than cores
# (ctest -j "$(nproc)"), each has a core when it needs one.
# Suites with more cases start first (COST), so that a long one does not start last.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" ALONE "${ALONE}")
string(REPLACE "|" ";" DEVICES "${DEVICES}")

execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc})")
endif()

# The listing: "Suite." lines, each followed by its cases indented by two spaces; parameterised
# cases carry a comment after their name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ ]*#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} "")
  elseif(line MATCHES "^  (.+)$")
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
# Writes the entry of one test: a whole suite, or one case of it.
function(add_entry test_name filter cost devices)
  set(labels ${LABEL})
  set(props " COST ${cost}")
  if(devices)
    list(APPEND labels devices)
    if(DEVICE_PROCESSORS GREATER 1)
      string(APPEND props " PROCESSORS ${DEVICE_PROCESSORS}")
    endif()
  endif()
  string(APPEND script
    "add_test([==[${test_name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test_name}]==] PROPERTIES LABELS \"${labels}\"${props}"
    " ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(suite IN LISTS suites)
  # Typed and parameterised suites ("Suite/0", "Prefix/Suite") are named by their base name.
  string(REGEX REPLACE "/[0-9]+$" "" base "${suite}")
  string(REGEX REPLACE "^[^/]*/" "" base "${base}")
  set(devices FALSE)
  if(base IN_LIST DEVICES)
    set(devices TRUE)
  endif()
  list(LENGTH cases_${suite} count)
  if(base IN_LIST ALONE)
    foreach(case IN LISTS cases_${suite})
      add_entry("${NAME}.${suite}.${case}" "${suite}.${case}" 1 ${devices})
    endforeach()
  else()
    add_entry("${NAME}.${suite}" "${suite}.*" ${count} ${devices})
  endif()
endforeach()

file(WRITE "${OUTPUT}.tmp" "${script}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
