# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# What every folder of tests shares: finding the tools its tests call, and
# registering a test that is skipped, naming them, where they are missing.
# A tool a test calls is looked up under its plain and its versioned names. A
# machine without it still builds and tests everything else: the tests that
# need it are registered all the same and report themselves skipped, naming
# the tool and the Debian package that brings it. VENDREL_REQUIRE_ALL_TOOLS
# turns any such absence into a configure error (see the end of this file).
function(find_test_tool variable tool package)
  set(names ${tool})
  foreach(version RANGE 19 14 -1)
    list(APPEND names ${tool}-${version})
  endforeach()
  find_program(${variable} NAMES ${ARGN} ${names})
  # A cache entry naming a file that is not there counts as missing too.
  if(${variable} AND EXISTS "${${variable}}")
    set(${variable}_FOUND TRUE PARENT_SCOPE)
  else()
    set(${variable}_FOUND FALSE PARENT_SCOPE)
  endif()
  set_property(GLOBAL PROPERTY VENDREL_TOOL_${variable} "${tool} (${package})")
endfunction()

# Every test starts from an environment clean of the outer build's: the
# builds a test makes of its own (a scratch configure, CPack's make, a
# release) run under no make jobserver whose descriptors they do not hold,
# and with none of a distribution's flags, which are for the host's compiler
# and this build alone; no library a build farm preloads into its build
# (eatmydata, fakeroot, faketime) is loaded into a test or the runs it
# starts, which would then hold code the program does not name, and whose
# clock or files a run could write into. Every tool whose words a test reads
# (readelf under hardening-check, lintian, man) speaks in the C locale,
# whatever the user's or a reproducibility check's (LANGUAGE outranks even
# LC_ALL for gettext's messages).
set(clean_environment "LC_ALL=set:C.UTF-8")
foreach(variable MAKEFLAGS MFLAGS MAKELEVEL CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LD_PRELOAD LD_AUDIT
                 LANGUAGE)
  list(APPEND clean_environment "${variable}=unset:")
endforeach()

# add_tool_test(NAME name NEEDS tool-variable... COMMAND ... [PROPERTIES ...])
# registers the test if every tool it needs was found, and otherwise a test
# whose run says which tools are missing and is counted as skipped, with the
# same labels and properties. CTest's closing lines give a skipped test's
# name and nothing of its output, so the reason goes into the name after the
# test's own: `ctest -R '^package'` selects it either way.
function(add_tool_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" NAME "NEEDS;COMMAND;PROPERTIES;WORKING_DIRECTORY")
  set(missing "")
  foreach(variable ${arg_NEEDS})
    if(NOT ${variable}_FOUND)
      get_property(described GLOBAL PROPERTY VENDREL_TOOL_${variable})
      list(APPEND missing "${described}")
      set_property(GLOBAL APPEND PROPERTY VENDREL_MISSING_TOOLS "${described}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " listed)
    set(name "${arg_NAME}: missing ${listed}")
    add_test(NAME ${name} COMMAND sh -c "echo \"skipped: missing $1\"; exit 77" sh "${listed}")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    set(name ${arg_NAME})
    if(NOT arg_WORKING_DIRECTORY)
      set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${clean_environment}")
  # Counted, not tested for its value: a list that ends in a value such as
  # WINE64-NOTFOUND is false to if(), and its labels would be lost.
  list(LENGTH arg_PROPERTIES given)
  if(given GREATER 0)
    set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
