# The real DOS image in the Unicorn PC (imagepc/): the bit-exactness tests
# against the Linux build (kavix_image_tests, made from tests/image/*.cpp by
# the loop over test folders) and the instruction counter (kavix_icount).
target_link_libraries(kavix_image_tests kavix_imagepc)
add_dependencies(kavix_image_tests dos_KAVIX)

# The clock model (bench/image/clock_model.*): capstone decodes what the
# Unicorn PC executes; the counter and the image tests both price with it.
find_library(CAPSTONE_LIBRARY capstone)
if(NOT CAPSTONE_LIBRARY)
  message(FATAL_ERROR "libcapstone not found: install libcapstone-dev (tools/deps)")
endif()
add_library(kavix_clock_model STATIC bench/image/clock_model.cpp)
target_link_libraries(kavix_clock_model PUBLIC kavix_imagepc ${CAPSTONE_LIBRARY})
target_link_libraries(kavix_image_tests kavix_clock_model)

add_executable(kavix_icount bench/image/icount.cpp)
target_link_libraries(kavix_icount kavix_imagepc kavix_clock_model)
add_dependencies(kavix_icount dos_KAVIX)
# The driver's budgets per sample at 4800 values per second (README.md,
# Speed): instructions, as DOSBox charges them, and clocks of the clock
# model on the 386DX and the 486, which decide which CPU a mode fits.  Both
# are exact, not timings: a change that costs instructions or clocks in a
# hook fails here.
add_test(NAME image_icount COMMAND kavix_icount
  --max demodqfm16=150 --max demodqfm16-table2=150
  --max demodfm8=45 --max demodfm8-table2=45
  --max demodam16=22 --max demodam8=20
  --max modam16=17 --max modam8=17 --max modfm16=17 --max modfm8=17
  --max386 demodqfm16=590 --max386 demodqfm16-table2=590
  --max386 demodfm8=120 --max386 demodfm8-table2=120
  --max386 demodam16=85 --max386 demodam8=80
  --max386 modam16=95 --max386 modam8=95
  --max386 modfm16=60 --max386 modfm8=60
  --max486 demodqfm16=600 --max486 demodqfm16-table2=600
  --max486 demodfm8=90 --max486 demodfm8-table2=90
  --max486 demodam16=66 --max486 demodam8=55
  --max486 modam16=91 --max486 modam8=91
  --max486 modfm16=70 --max486 modfm8=56)
set_tests_properties(image_icount PROPERTIES TIMEOUT 120)
# The README's CPU table comes from this script: it must keep running on
# what kavix_icount --json writes.
add_test(NAME image_cpu_table
  COMMAND ${CMAKE_SOURCE_DIR}/bench/cpu-table ${CMAKE_BINARY_DIR})
set_tests_properties(image_cpu_table PROPERTIES TIMEOUT 120)
