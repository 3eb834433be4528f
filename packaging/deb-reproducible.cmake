# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS), to
# make each .deb the same bytes whoever makes it and wherever:
# - CPack reckons Installed-Size with each folder's size on the builder's
#   file system (4096 bytes on ext4, less on tmpfs); it is reckoned again as
#   dpkg-gencontrol does, from the files the package holds: each regular
#   file or link its size in KiB rounded up, each folder 1;
# - CPack gives the folders it makes for the package's files, and the three
#   members of the .deb (debian-binary, control.tar.gz, data.tar.gz), the
#   modes the builder's umask leaves (under 077 a doc folder only root could
#   read); the data is packed again with every folder 0755 and every file
#   0644, or 0755 where it is a program, and the .deb put together again by
#   ar in its deterministic mode (owner 0, time 0, mode 0644);
# - CPack stamps every entry with SOURCE_DATE_EPOCH where it is set, and
#   otherwise with the time the build made or installed it; a packager's
#   build of the source tarball need not set it, so every entry is given the
#   source's own time: SOURCE_DATE_EPOCH, else the one the tarball carries
#   (packaging/source-date-epoch), else the checkout's last commit's; a
#   tree with none of them keeps CPack's times, and is warned of.
find_program(tar_program tar REQUIRED)
find_program(gzip_program gzip REQUIRED)

set(source_time "$ENV{SOURCE_DATE_EPOCH}")
if(source_time STREQUAL "" AND EXISTS ${CPACK_VENDREL_SOURCE}/packaging/source-date-epoch)
  file(STRINGS ${CPACK_VENDREL_SOURCE}/packaging/source-date-epoch source_time LIMIT_COUNT 1)
endif()
if(source_time STREQUAL "")
  find_program(git_program git)
  if(git_program)
    execute_process(COMMAND ${git_program} -C ${CPACK_VENDREL_SOURCE} log -1 --format=%ct
                    OUTPUT_VARIABLE source_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
set(source_mtime "")
if(source_time MATCHES "^[0-9]+$")
  set(source_mtime --mtime=@${source_time})
else()
  message(WARNING "${CPACK_VENDREL_SOURCE} gives no time for the package's files (no "
                  "SOURCE_DATE_EPOCH, packaging/source-date-epoch or git commit): each keeps "
                  "the time of its build, and the package differs from another build's")
endif()

# Runs a command in the package's folder; `lines` is what it printed, a
# list item a line.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${folder} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${package}: ${ARGN} failed: ${errors}")
  endif()
  string(REGEX REPLACE "\n$" "" output "${output}")
  string(REPLACE "\n" ";" output "${output}")
  set(lines "${output}" PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(folder ${package}.members)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder}/control)
  run(${CPACK_VENDREL_AR} t ${package})
  set(members ${lines})
  run(${CPACK_VENDREL_AR} x ${package})

  # Installed-Size from the data's listing: type, mode, owner, size, ...
  list(FILTER members INCLUDE REGEX "^data\\.tar")
  run(${tar_program} -tvf ${members})
  set(size 0)
  foreach(entry IN LISTS lines)
    if(entry MATCHES "^([dl-])[^ ]+ +[^ ]+ +([0-9]+) ")
      if(CMAKE_MATCH_1 STREQUAL "d")
        math(EXPR size "${size} + 1")
      else()
        math(EXPR size "${size} + (${CMAKE_MATCH_2} + 1023) / 1024")
      endif()
    endif()
  endforeach()

  # The data again, its entries in their order and at the source's time, in the
  # modes a package's files have whatever the builder's umask.
  run(${tar_program} -tf ${members})
  set(data_entries ${lines})
  file(MAKE_DIRECTORY ${folder}/data)
  run(${tar_program} -xf ${folder}/${members} -C data)
  run(${tar_program} -C data --format=gnu --owner=root:0 --group=root:0 --no-recursion
      --mode=u=rwX,go=rX ${source_mtime} -cf ${folder}/data.tar ${data_entries})
  run(${gzip_program} -9nf ${folder}/data.tar)
  set(members data.tar.gz)

  # The control archive again, its entries in their order and modes, at the
  # source's time.
  run(${tar_program} -tf control.tar.gz)
  set(control_entries ${lines})
  run(${tar_program} -xpf ${folder}/control.tar.gz -C control)
  file(READ ${folder}/control/control fields)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" fields "${fields}")
  set(control_mtime ${source_mtime})
  if(NOT control_mtime)
    file(TIMESTAMP ${folder}/control/md5sums time "%s" UTC)
    set(control_mtime --mtime=@${time})
  endif()
  file(WRITE ${folder}/control/control "${fields}")
  run(${tar_program} -C control --format=gnu --owner=0 --group=0 --numeric-owner --no-recursion
      ${control_mtime} -cf ${folder}/control.tar ${control_entries})
  run(${gzip_program} -9nf ${folder}/control.tar)

  file(REMOVE ${package})
  set(members debian-binary control.tar.gz ${members})
  run(${CPACK_VENDREL_AR} rcD ${package} ${members})
  file(REMOVE_RECURSE ${folder})
endforeach()
