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
# The driver's budgets per sample at 4800 values per second, what a
# 386-class machine needs (README.md, Speed): instructions, and clocks of
# the clock model on the 386DX and the 486.  Both are exact, not timings: a
# change that costs instructions or clocks in a hook fails here.  The clock
# budgets are the figures measured when they came in, plus about 2 %.
add_test(NAME image_icount COMMAND kavix_icount
  --max demodqfm16=105 --max demodqfm16-table2=105
  --max demodfm8=45 --max demodfm8-table2=45
  --max demodam16=22 --max demodam8=20
  --max modam16=17 --max modam8=17 --max modfm16=17 --max modfm8=17
  --max386 demodqfm16=733 --max386 demodqfm16-table2=734
  --max386 demodfm8=239 --max386 demodfm8-table2=240
  --max386 demodam16=98 --max386 demodam8=91
  --max386 modam16=117 --max386 modam8=118
  --max386 modfm16=95 --max386 modfm8=86
  --max486 demodqfm16=761 --max486 demodqfm16-table2=762
  --max486 demodfm8=158 --max486 demodfm8-table2=158
  --max486 demodam16=76 --max486 demodam8=66
  --max486 modam16=97 --max486 modam8=100
  --max486 modfm16=79 --max486 modfm8=61)
set_tests_properties(image_icount PROPERTIES TIMEOUT 120)
