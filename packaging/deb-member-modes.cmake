# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# CPack gives the three members of a .deb (debian-binary, control.tar.gz,
# data.tar.gz) the modes the builder's umask leaves; each .deb is put
# together again by ar in its deterministic mode (owner 0, time 0, mode
# 0644), so that the package is the same bytes whoever makes it.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(folder ${package}.members)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${CPACK_VENDREL_AR} t ${package} OUTPUT_VARIABLE members
                  RESULT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CPACK_VENDREL_AR} x ${package} WORKING_DIRECTORY ${folder}
                  RESULT_VARIABLE extracted)
  string(REPLACE "\n" ";" members "${members}")
  file(REMOVE ${package})
  execute_process(COMMAND ${CPACK_VENDREL_AR} rcD ${package} ${members} WORKING_DIRECTORY ${folder}
                  RESULT_VARIABLE made)
  file(REMOVE_RECURSE ${folder})
  if(NOT listed EQUAL 0 OR NOT extracted EQUAL 0 OR NOT made EQUAL 0)
    message(FATAL_ERROR "could not put ${package} together again with ${CPACK_VENDREL_AR}")
  endif()
endforeach()
