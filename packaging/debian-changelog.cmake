# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Turns CHANGELOG.md (Keep a Changelog) into a Debian changelog, the form a
# distribution expects in a package's changelog.gz, or with -DFORMAT=rpm
# into the %changelog of an RPM (CPack's CPACK_RPM_CHANGELOG_FILE):
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER="Name <address>" -P debian-changelog.cmake
# Each "## [version] - date" becomes an entry, each "### Kind" a group of
# items (in an RPM, the first word of each of its items), each "- text" an
# item; continuation lines keep their place.
#
# What stands under no dated release (Keep a Changelog's "## [Unreleased]")
# is in neither: it belongs to no package yet.
#
# Debian wants every entry later than the one below it, while Keep a
# Changelog gives dates alone: an entry is stamped at noon, and each older
# release of the same day a minute before the one above it.

# The day of the week of a Gregorian date, as RFC 2822 names it.
function(weekday_name year month day result)
  set(names Sun Mon Tue Wed Thu Fri Sat)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  list(GET names ${weekday} name)
  set(${result} ${name} PARENT_SCOPE)
endfunction()

set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
file(STRINGS ${INPUT} lines)
set(text "")
set(trailer "")
set(last_date "")
set(released FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[([^]]+)\\] - ([0-9]+)-([0-9]+)-([0-9]+)")
    set(released TRUE)
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    weekday_name(${year} ${month} ${day} weekday)
    math(EXPR index "${month} - 1")
    list(GET month_names ${index} month_name)
    if("${year}-${month}-${day}" STREQUAL last_date)
      math(EXPR minutes_before_noon "${minutes_before_noon} + 1")
    else()
      set(minutes_before_noon 0)
    endif()
    set(last_date "${year}-${month}-${day}")
    math(EXPR minute_of_day "12 * 60 - ${minutes_before_noon}")
    math(EXPR hour "${minute_of_day} / 60")
    math(EXPR minute "${minute_of_day} % 60")
    if(minute LESS 10)
      set(minute 0${minute})
    endif()
    if(FORMAT STREQUAL "rpm")
      if(day LESS 10)
        set(day " ${day}")
      endif()
      string(APPEND text "${trailer}* ${weekday} ${month_name} ${day} ${year} ${MAINTAINER} - ${version}-1\n")
      set(trailer "\n")
    else()
      string(APPEND text "${trailer}vendrel (${version}) unstable; urgency=medium\n")
      set(trailer "\n -- ${MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} ${hour}:${minute}:00 +0000\n\n")
    endif()
  elseif(line MATCHES "^## ")
    set(released FALSE)
  elseif(NOT released)
    # A line of no release's.
  elseif(line MATCHES "^### (.+)")
    set(kind ${CMAKE_MATCH_1})
    if(NOT FORMAT STREQUAL "rpm")
      string(APPEND text "\n  [ ${kind} ]\n")
    endif()
  elseif(line MATCHES "^- (.+)" AND FORMAT STREQUAL "rpm")
    string(APPEND text "- ${kind}: ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^- (.+)")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.+)" AND FORMAT STREQUAL "rpm")
    string(APPEND text "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.+)")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(FORMAT STREQUAL "rpm")
  set(trailer "")
endif()
file(WRITE ${OUTPUT} "${text}${trailer}")
