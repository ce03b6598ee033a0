# The DOS build: KAVIX.COM (the product) and the DOS test programs, built
# with the stock g++ as freestanding real-mode code (platform/dos/build-com.sh),
# and the DOSBox scenarios that prove them, registered as CTest tests.

set(DOS_DIR ${CMAKE_SOURCE_DIR}/platform/dos)
set(DOS_BUILD ${DOS_DIR}/build-com.sh)

# The platform for DOS programs: start-up, DOS calls, far memory, ports, FPU.
set(DOS_PLATFORM
  platform/dos/crt0.S platform/dos/raise.S
  platform/dos/start.cpp platform/dos/environ.cpp platform/dos/exit.cpp
  platform/dos/console.cpp platform/dos/dosint.cpp platform/dos/farmem.cpp
  platform/dos/ports.cpp platform/dos/fpu.cpp platform/dos/memfuncs.cpp
  platform/dos/vds.cpp
  platform/runtime/format.cpp platform/runtime/string.cpp
  platform/runtime/strtol.cpp)
# The driver's own code as CMake globbed it for the Linux build.
file(GLOB DOS_DRIVER_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
  ${KAVIX_DRIVER_GLOBS})
# The hottest loops are assembly in the DOS build: each ROOM/i386/NAME.S
# takes the place of its twin ROOM/NAME.cpp (the same arithmetic; the
# bit-exactness test of the DOS image holds the two to the same results), and
# ROOM/i386/offsets.cpp generates what they use of the C++ (build-com.sh).
# The folder is the table.
file(GLOB DOS_TWINS RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS */i386/*.S)
foreach(twin ${DOS_TWINS})
  get_filename_component(room ${twin} DIRECTORY)
  get_filename_component(room ${room} DIRECTORY)
  get_filename_component(name ${twin} NAME_WE)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${room}/${name}.cpp)
    message(FATAL_ERROR "${twin} has no C++ twin ${room}/${name}.cpp")
  endif()
  list(REMOVE_ITEM DOS_DRIVER_SOURCES ${room}/${name}.cpp)
endforeach()
file(GLOB DOS_OFFSETS RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
  */i386/offsets.cpp)
list(APPEND DOS_DRIVER_SOURCES ${DOS_TWINS} ${DOS_OFFSETS})
file(GLOB DOS_HEADERS CONFIGURE_DEPENDS
  check/*.h startup/*.h host/*.h session/*.h signal/*.h config/*.h sb/*.h */i386/*.h
  */i386/*.inc platform/*.h platform/dos/*.h)
# HOST.COM draws the demo's test picture with the Linux command's definitions.
list(APPEND DOS_HEADERS ${CMAKE_SOURCE_DIR}/cli/marker_format.h
  ${CMAKE_SOURCE_DIR}/cli/test_picture.h)

# dos_program(NAME OUTPUT sources...): OUTPUT built from the sources, part of
# the default build.
function(dos_program name output)
  set(deps)
  foreach(s ${ARGN})
    list(APPEND deps ${CMAKE_SOURCE_DIR}/${s})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${DOS_BUILD} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/dos-obj/${name}
            ${output} ${ARGN}
    DEPENDS ${deps} ${DOS_HEADERS} ${DOS_BUILD} ${DOS_DIR}/kavix.ld
            ${DOS_DIR}/resident.ld
    COMMENT "Building ${name} for DOS"
    VERBATIM)
  add_custom_target(dos_${name} ALL DEPENDS ${output})
endfunction()

dos_program(KAVIX ${CMAKE_BINARY_DIR}/KAVIX.COM
  ${DOS_PLATFORM} platform/dos/entries.S platform/dos/lineprobe.S
  platform/dos/entrypoints.cpp
  ${DOS_DRIVER_SOURCES})
# KVCHECK.COM checks the card and the PC for KAVIX: the driver's code but
# KAVIX's program (startup/startup.cpp), with its own (check/).  Never
# resident: laid out as a plain program (its block hooks use the overlay
# region, where a resident program runs its start-up).
file(GLOB DOS_CHECK_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
  check/*.cpp)
set(DOS_KVCHECK_SOURCES ${DOS_DRIVER_SOURCES})
list(REMOVE_ITEM DOS_KVCHECK_SOURCES startup/startup.cpp)
dos_program(KVCHECK ${CMAKE_BINARY_DIR}/KVCHECK.COM
  ${DOS_PLATFORM} platform/dos/entries.S platform/dos/lineprobe.S
  platform/dos/entrypoints.cpp
  ${DOS_KVCHECK_SOURCES} ${DOS_CHECK_SOURCES})
# HOST.COM stands in for the host in the picture demo and in the tests.
dos_program(HOST ${CMAKE_BINARY_DIR}/dos/HOST.COM
  ${DOS_PLATFORM} tests/dos/host.cpp tests/dos/keep.S)
# The rest serves the tests alone.
if(NOT BUILD_TESTING)
  return()
endif()
dos_program(FOREIGN ${CMAKE_BINARY_DIR}/dos/FOREIGN.COM
  ${DOS_PLATFORM} tests/dos/foreign.cpp tests/dos/foreign.S)
dos_program(CALIB ${CMAKE_BINARY_DIR}/dos/CALIB.COM
  ${DOS_PLATFORM} tests/dos/calibdump.cpp config/calib.cpp)

# Nothing resident may refer to the start-up code, which the resident block
# does not keep (checked on the relocations that the link keeps).
add_test(NAME dos_resident_check
  COMMAND ${CMAKE_SOURCE_DIR}/tests/dos/resident-check
          ${CMAKE_BINARY_DIR}/dos-obj/KAVIX/KAVIX.elf)

# Linux tools of the DOSBox scenarios: the Linux build's calibration table,
# and the tone measurement of captured audio.
add_executable(kavix_calib_linux tests/dos/calib_linux.cpp)
target_link_libraries(kavix_calib_linux kavix_driver kavix_sim)
add_executable(kavix_tones tests/dos/tones.cpp)

# One CTest test per DOSBox scenario; independent, so CTest runs them side
# by side.  Each DOSBox instance takes one core, but counts as two: the
# scenarios that measure rates and capture audio depend on DOSBox keeping up
# with real time, which it stops doing on a machine with more emulators than
# cores.
set(DOS_SCENARIOS messages nocard vectors foreign cycles calib registers keep
    rx_am rx_fm rx_fm2 rx_rates rx_8bit tx_fm16 tx_fm8 tx_am16 sbpro sb2 sb1
    wrongcard takenover loadhigh kvcheck kvcheck_sbpro)
foreach(s ${DOS_SCENARIOS})
  add_test(NAME dosbox_${s}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/dos/scenario ${s} ${CMAKE_BINARY_DIR})
  set_tests_properties(dosbox_${s} PROPERTIES TIMEOUT 300 LABELS dosbox PROCESSORS 2)
endforeach()

# The release archive (tools/release) checked, unzipped into a fresh folder
# and run there in DOSBox; skipped while one of its inputs is not built.
add_test(NAME dosbox_release
  COMMAND ${CMAKE_SOURCE_DIR}/tests/release/release-check ${CMAKE_BINARY_DIR})
set_tests_properties(dosbox_release PROPERTIES TIMEOUT 300 LABELS dosbox
  PROCESSORS 2 SKIP_RETURN_CODE 77)
