# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# The table of targets, a call a row. First the processors (as CMake names
# a target's) whose static program and packages are released, with Debian's
# and RPM's names for each, the folder Debian's musl-dev installs musl under
# for it, and the Debian releases whose archive has that musl-dev: the
# static build keeps glibc for a target whose musl the host's Debian lacks
# (unless it is installed all the same, or the release fetched it from the
# other release's archive into VENDREL_MUSL_ROOT). Then every Linux target
# with the names its presets go by, from which the presets are made.
# Included by CMakeLists.txt; run as a script it prints one processor's
# package names, for the release's test, the Debian architectures whose musl
# the static builds link here, and the Debian architecture and release whose
# archive has a musl this host's Debian lacks, for the release; the cross
# compilers and workflows of this host's Debian release, for CI; each
# target's workflow, compiler and releases, for the documents' test; or
# writes the targets' presets:
#   cmake -DPROCESSOR=aarch64 -P cmake/targets.cmake       ->  arm64 aarch64
#   cmake -DMUSL=ON -P cmake/targets.cmake                 ->  amd64 arm64 ...
#   cmake -DMUSL_ELSEWHERE=riscv64 -P cmake/targets.cmake  ->  riscv64 trixie (on 12)
#   cmake -DCOMPILERS=ON -P cmake/targets.cmake            ->  g++-aarch64-linux-gnu ...
#   cmake -DELSEWHERE=ON -P cmake/targets.cmake            ->  loong64 sh4 (on 12)
#   cmake -DELSEWHERE=trixie -P cmake/targets.cmake        ->  loong64 sh4 (on 12: those trixie tests)
#   cmake -DTARGETS=ON -P cmake/targets.cmake              ->  arm64 g++-aarch64-linux-gnu 12,13 ...
#   cmake -DPRESETS=cmake/target-presets.json -P cmake/targets.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# A row of the first table: a processor (as CMake names it) whose static
# program and packages are released, Debian's and RPM's names for it, the
# folder Debian's musl-dev installs musl under for it, and the Debian
# releases whose archive has that musl-dev.
macro(vendrel_architecture processor debian rpm musl releases)
  list(APPEND VENDREL_PROCESSORS ${processor})
  set(vendrel_architecture_${processor}_debian ${debian})
  set(vendrel_architecture_${processor}_rpm ${rpm})
  set(vendrel_architecture_${processor}_musl ${musl})
  string(REPLACE "," ";" vendrel_architecture_${processor}_releases ${releases})
endmacro()

# A row of the second table: a Linux target, as the comment before the
# table describes.
macro(vendrel_target target workflow toolchain released tested_on description)
  list(APPEND VENDREL_TARGET_NAMES ${target})
  set(vendrel_target_${target}_workflow ${workflow})
  set(vendrel_target_${target}_toolchain ${toolchain})
  set(vendrel_target_${target}_released ${released})
  set(vendrel_target_${target}_tested_on ${tested_on})
  set(vendrel_target_${target}_description "${description}")
endmacro()

set(VENDREL_PROCESSORS "")
set(VENDREL_TARGET_NAMES "")

# RPM names hard-float ARMv7 armv7hl, on a chain apart from armv7l's.
#                    processor Debian   RPM      musl                   in Debian
vendrel_architecture(x86_64    amd64    x86_64   x86_64-linux-musl      12,13)
vendrel_architecture(aarch64   arm64    aarch64  aarch64-linux-musl     12,13)
vendrel_architecture(i686      i386     i686     i386-linux-musl        12,13)
vendrel_architecture(armv7l    armhf    armv7hl  arm-linux-musleabihf   12,13)
vendrel_architecture(armv5tel  armel    armv5tel arm-linux-musleabi     12,13)
vendrel_architecture(mipsel    mipsel   mipsel   mipsel-linux-musl      12)
vendrel_architecture(mips64el  mips64el mips64el mips64el-linux-musl    12)
vendrel_architecture(riscv64   riscv64  riscv64  riscv64-linux-musl     13)
vendrel_architecture(s390x     s390x    s390x    s390x-linux-musl       12,13)
vendrel_architecture(ppc64le   ppc64el  ppc64le  powerpc64le-linux-musl 12,13)

# The Debian releases the mapping names, by number and by the name their
# archive knows them by.
set(VENDREL_DEBIAN_RELEASES 12 bookworm 13 trixie)

# The host's Debian release, read once: its major number, or, on a release
# newer than any the mapping names (testing, unstable) or no Debian at all,
# the newest the mapping names.
set(vendrel_newest_release 13)
set(vendrel_host_release ${vendrel_newest_release})
if(EXISTS /etc/debian_version)
  file(STRINGS /etc/debian_version debian_version LIMIT_COUNT 1)
  if(debian_version MATCHES "^([0-9]+)" AND CMAKE_MATCH_1 LESS vendrel_newest_release)
    set(vendrel_host_release ${CMAKE_MATCH_1})
  endif()
endif()

# Every Linux target: the name its release presets and archives go by, the
# name of its workflow (x86_64's are the hand-written default and static),
# its toolchain file in cmake/ (none: the host's own compiler), whether it
# is released (its static program and its packages; its processor, its
# toolchain file's CMAKE_SYSTEM_PROCESSOR, then needs a row above, and it
# has a static workflow too; any other target is built and tested only,
# whatever its processor), the Debian releases whose cross compiler and C
# library run its tests here (Debian 12 has no LoongArch compiler, and its
# SH-4 C library crashes under its qemu), and how its presets describe it.
#              target     workflow   toolchain                    released tested on description
vendrel_target(x86_64     -          -                            yes      12,13     "x86-64 Linux")
vendrel_target(aarch64    arm64      aarch64-linux-gnu            yes      12,13     "AArch64 Linux")
vendrel_target(armhf      armhf      arm-linux-gnueabihf          yes      12,13     "32-bit ARM Linux (ARMv7, hard float)")
vendrel_target(armel      armel      arm-linux-gnueabi            yes      12,13     "32-bit ARM Linux (ARMv5TE, soft float)")
vendrel_target(i686       i686       i686-linux-gnu               yes      12,13     "32-bit x86 Linux")
vendrel_target(riscv64    riscv64    riscv64-linux-gnu            yes      12,13     "64-bit RISC-V Linux")
vendrel_target(s390x      s390x      s390x-linux-gnu              yes      12,13     "IBM Z Linux (big-endian, 64-bit)")
vendrel_target(ppc64le    ppc64le    powerpc64le-linux-gnu        yes      12,13     "64-bit POWER Linux (little-endian)")
vendrel_target(mipsel     mipsel     mipsel-linux-gnu             yes      12,13     "32-bit MIPS Linux (o32, little-endian)")
vendrel_target(mips64el   mips64el   mips64el-linux-gnuabi64      yes      12,13     "64-bit MIPS Linux (n64, little-endian)")
vendrel_target(ppc64      ppc64      powerpc64-linux-gnu          no       12,13     "64-bit POWER Linux (big-endian)")
vendrel_target(powerpc    powerpc    powerpc-linux-gnu            no       12,13     "32-bit PowerPC Linux")
vendrel_target(sparc64    sparc64    sparc64-linux-gnu            no       12,13     "64-bit SPARC Linux")
vendrel_target(m68k       m68k       m68k-linux-gnu               no       12,13     "Motorola 68000 Linux")
vendrel_target(mips       mips       mips-linux-gnu               no       12,13     "32-bit MIPS Linux (o32, big-endian)")
vendrel_target(mips64     mips64     mips64-linux-gnuabi64        no       12,13     "64-bit MIPS Linux (n64, big-endian)")
vendrel_target(mipsr6     mipsr6     mipsisa32r6-linux-gnu        no       12,13     "32-bit MIPS Linux, release 6 (o32, big-endian)")
vendrel_target(mipsr6el   mipsr6el   mipsisa32r6el-linux-gnu      no       12,13     "32-bit MIPS Linux, release 6 (o32, little-endian)")
vendrel_target(mips64r6   mips64r6   mipsisa64r6-linux-gnuabi64   no       12,13     "64-bit MIPS Linux, release 6 (n64, big-endian)")
vendrel_target(mips64r6el mips64r6el mipsisa64r6el-linux-gnuabi64 no       12,13     "64-bit MIPS Linux, release 6 (n64, little-endian)")
vendrel_target(hppa       hppa       hppa-linux-gnu               no       12,13     "PA-RISC Linux")
vendrel_target(alpha      alpha      alpha-linux-gnu              no       12,13     "Alpha Linux")
vendrel_target(loong64    loong64    loongarch64-linux-gnu        no       13        "64-bit LoongArch Linux")
vendrel_target(sh4        sh4        sh4-linux-gnu                no       13        "SuperH Linux (SH-4)")
vendrel_target(mipsn32    mipsn32    mips64-linux-gnuabin32       no       12,13     "64-bit MIPS Linux (n32, big-endian)")
vendrel_target(mipsn32el  mipsn32el  mips64el-linux-gnuabin32     no       12,13     "64-bit MIPS Linux (n32, little-endian)")
vendrel_target(mipsn32r6  mipsn32r6  mipsisa64r6-linux-gnuabin32  no       12,13     "64-bit MIPS Linux, release 6 (n32, big-endian)")
vendrel_target(mipsn32r6el mipsn32r6el mipsisa64r6el-linux-gnuabin32 no    12,13     "64-bit MIPS Linux, release 6 (n32, little-endian)")

# Sets, in the caller, the columns of the processor's row (debian_name,
# rpm_name, musl_folder, releases: a list), or `debian_name` to nothing where
# the processor has no row.
macro(vendrel_architecture_row processor)
  set(debian_name "")
  if("${processor}" IN_LIST VENDREL_PROCESSORS)
    set(debian_name ${vendrel_architecture_${processor}_debian})
    set(rpm_name ${vendrel_architecture_${processor}_rpm})
    set(musl_folder ${vendrel_architecture_${processor}_musl})
    set(releases ${vendrel_architecture_${processor}_releases})
  endif()
endmacro()

# Sets `debian`, `rpm` and `musl` in the caller to the processor's names, or
# to nothing where the processor is not listed; musl to nothing too where
# the host's Debian has none for it and none is installed.
function(vendrel_package_architectures processor debian rpm musl)
  vendrel_architecture_row(${processor})
  if(debian_name AND NOT vendrel_host_release IN_LIST releases
     AND NOT EXISTS ${VENDREL_MUSL_ROOT}/usr/lib/${musl_folder}/libc.a)
    set(musl_folder "")
  endif()
  set(${debian} ${debian_name} PARENT_SCOPE)
  set(${rpm} ${rpm_name} PARENT_SCOPE)
  set(${musl} ${musl_folder} PARENT_SCOPE)
endfunction()

# Sets `debian` in the caller to the processor's Debian architecture and
# `codename` to the name of a Debian release whose archive has its musl,
# where the host's Debian has none; both to nothing where it has one, or
# where no Debian release the mapping names has it.
function(vendrel_musl_elsewhere processor debian codename)
  set(${debian} "" PARENT_SCOPE)
  set(${codename} "" PARENT_SCOPE)
  vendrel_architecture_row(${processor})
  if(NOT debian_name OR vendrel_host_release IN_LIST releases)
    return()
  endif()
  foreach(release ${releases})
    list(FIND VENDREL_DEBIAN_RELEASES ${release} found)
    if(found GREATER_EQUAL 0)
      math(EXPR found "${found} + 1")
      list(GET VENDREL_DEBIAN_RELEASES ${found} name)
      set(${debian} ${debian_name} PARENT_SCOPE)
      set(${codename} ${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Sets `value` in the caller to what the toolchain file's line
# `set(SETTING value)` sets.
function(vendrel_toolchain_setting toolchain setting value)
  file(STRINGS ${vendrel_toolchains}/${toolchain}.cmake line REGEX "^set\\(${setting} ")
  string(REGEX REPLACE "^set\\(${setting} (.*)\\)$" "\\1" line "${line}")
  set(${value} "${line}" PARENT_SCOPE)
endfunction()

# Sets, in the caller, the columns of the target's row (target, workflow,
# toolchain, released, tested_on, description), `processor` and
# `compiler_package` (its toolchain file's; none for the host's own), and
# `tested_here` (on the host's Debian); `released` to nothing for a target
# its row does not release.
macro(vendrel_target_row name)
  set(target ${name})
  foreach(column workflow toolchain released tested_on description)
    set(${column} "${vendrel_target_${name}_${column}}")
  endforeach()
  set(processor ${target})
  set(compiler_package "")
  if(NOT toolchain STREQUAL "-")
    vendrel_toolchain_setting(${toolchain} CMAKE_SYSTEM_PROCESSOR processor)
    vendrel_toolchain_setting(${toolchain} COMPILER_PACKAGE compiler_package)
  endif()
  if(released STREQUAL "yes")
    vendrel_architecture_row(${processor})
    if(NOT debian_name)
      message(FATAL_ERROR "the target ${target} is released, and its processor ${processor} has no row of the mapping")
    endif()
  else()
    set(released "")
  endif()
  string(REPLACE "," ";" tested_on "${tested_on}")
  list(FIND tested_on ${vendrel_host_release} tested_here)
  if(tested_here LESS 0)
    set(tested_here OFF)
  else()
    set(tested_here ON)
  endif()
endmacro()
set(vendrel_toolchains ${CMAKE_CURRENT_LIST_DIR})

# Sets `unreleased` in the caller to ON where the toolchain file is a row's
# whose target the row does not release (so that a build of it takes no
# package names from its processor's), OFF else.
function(vendrel_unreleased_toolchain toolchain_file unreleased)
  set(${unreleased} OFF PARENT_SCOPE)
  get_filename_component(name "${toolchain_file}" NAME_WE)
  foreach(row ${VENDREL_TARGET_NAMES})
    if(vendrel_target_${row}_toolchain STREQUAL name AND NOT vendrel_target_${row}_released STREQUAL "yes")
      set(${unreleased} ON PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Appends a preset, given as JSON with the caller's @variables@, to the list
# `kind` of the caller's document `presets`.
function(vendrel_add_preset kind object)
  string(CONFIGURE "${object}" object @ONLY)
  string(JSON length LENGTH "${presets}" ${kind})
  string(JSON presets SET "${presets}" ${kind} ${length} "${object}")
  set(presets "${presets}" PARENT_SCOPE)
endfunction()

# Writes `file`: each target's presets, the same pattern for every one, which
# CMakePresets.json includes. What they inherit is in cmake/shared-presets.json,
# which they include (a preset may inherit only from its own file's and from
# those the file includes).
function(vendrel_write_presets file)
  set(presets [[{"version": 6, "include": ["shared-presets.json"], "configurePresets": [],
                 "buildPresets": [], "testPresets": [], "workflowPresets": []}]])
  string(JSON presets SET "${presets}" vendor
         [[{"vendrel": "Made by cmake -DPRESETS=cmake/target-presets.json -P cmake/targets.cmake from its table of targets: edit the table, not this."}]])
  foreach(row ${VENDREL_TARGET_NAMES})
    vendrel_target_row(${row})
    if(toolchain STREQUAL "-")
      vendrel_add_preset(configurePresets [[{"name": "target-@target@-linux", "hidden": true,
        "displayName": "The target @target@-linux"}]])
    else()
      vendrel_add_preset(configurePresets [[{"name": "target-@target@-linux", "hidden": true,
        "displayName": "The target @target@-linux", "inherits": "cross",
        "toolchainFile": "${sourceDir}/cmake/@toolchain@.cmake"}]])
      set(workflows ${workflow})
      vendrel_add_preset(configurePresets [[{"name": "@workflow@",
        "inherits": ["base", "tested", "target-@target@-linux"],
        "displayName": "@description@, cross-built with GNU, tested as its toolchain file runs it"}]])
      if(released)
        list(APPEND workflows static-${workflow})
        vendrel_add_preset(configurePresets [[{"name": "static-@workflow@",
          "inherits": ["base", "tested", "static-base", "target-@target@-linux"],
          "displayName": "@description@: the static program, on musl where the host's Debian has it"}]])
      endif()
      foreach(name ${workflows})
        vendrel_add_preset(buildPresets [[{"name": "@name@", "inherits": "jobs", "configurePreset": "@name@"}]])
        vendrel_add_preset(testPresets [[{"name": "@name@", "inherits": "test-run", "configurePreset": "@name@"}]])
        vendrel_add_preset(workflowPresets [[{"name": "@name@", "steps": [
          {"type": "configure", "name": "@name@"}, {"type": "build", "name": "@name@"},
          {"type": "test", "name": "@name@"}]}]])
      endforeach()
    endif()
    if(released)
      vendrel_add_preset(configurePresets [[{"name": "release-@target@-linux",
        "inherits": ["release-static", "target-@target@-linux"],
        "displayName": "Release: the static program for @description@"}]])
      vendrel_add_preset(configurePresets [[{"name": "release-@target@-linux-packages",
        "inherits": ["release", "target-@target@-linux"],
        "displayName": "Release: the dynamic, hardened build for @description@ the .deb and .rpm hold"}]])
      foreach(name release-${target}-linux release-${target}-linux-packages)
        vendrel_add_preset(buildPresets [[{"name": "@name@", "inherits": "jobs", "configurePreset": "@name@"}]])
      endforeach()
    endif()
  endforeach()
  file(WRITE ${file} "${presets}\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(PRESETS)
    vendrel_write_presets(${PRESETS})
    return()
  endif()
  set(listed "")
  if(MUSL)
    foreach(processor ${VENDREL_PROCESSORS})
      vendrel_package_architectures(${processor} debian rpm musl)
      if(musl)
        list(APPEND listed ${debian})
      endif()
    endforeach()
  elseif(DEFINED MUSL_ELSEWHERE)
    vendrel_musl_elsewhere("${MUSL_ELSEWHERE}" debian codename)
    set(listed ${debian} ${codename})
  elseif(TARGETS)
    # One line a Linux target: its workflow, its compiler's package (- for
    # the host's own) and the Debian releases that test it.
    foreach(row ${VENDREL_TARGET_NAMES})
      vendrel_target_row(${row})
      if(toolchain STREQUAL "-")
        set(workflow default)
        set(compiler_package -)
      endif()
      string(REPLACE ";" "," tested_on "${tested_on}")
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${workflow} ${compiler_package} ${tested_on}")
    endforeach()
    return()
  elseif(COMPILERS OR ELSEWHERE)
    # Given a release's name, only the workflows that release tests.
    set(root_release "")
    list(FIND VENDREL_DEBIAN_RELEASES "${ELSEWHERE}" found)
    if(found GREATER 0)
      math(EXPR found "${found} - 1")
      list(GET VENDREL_DEBIAN_RELEASES ${found} root_release)
    endif()
    foreach(row ${VENDREL_TARGET_NAMES})
      vendrel_target_row(${row})
      if(toolchain STREQUAL "-")
        continue()
      elseif(COMPILERS AND tested_here)
        list(APPEND listed ${compiler_package})
      elseif(ELSEWHERE AND NOT tested_here AND (NOT root_release OR root_release IN_LIST tested_on))
        list(APPEND listed ${workflow})
        if(released)
          list(APPEND listed static-${workflow})
        endif()
      endif()
    endforeach()
  else()
    vendrel_package_architectures("${PROCESSOR}" debian rpm musl)
    if(NOT debian)
      message(FATAL_ERROR "no package architecture for the processor '${PROCESSOR}'")
    endif()
    set(listed ${debian} ${rpm})
  endif()
  list(JOIN listed " " listed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${listed}")
endif()
