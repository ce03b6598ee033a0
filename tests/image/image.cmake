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
# The driver's instruction budgets per sample at 4800 values per second,
# what a 386-class machine needs (README.md, Speed).  Instruction counts are
# exact, not timings: a change that costs instructions in a hook fails here.
add_test(NAME image_icount COMMAND kavix_icount
  --max demodqfm16=105 --max demodqfm16-table2=105
  --max demodfm8=45 --max demodfm8-table2=45
  --max demodam16=22 --max demodam8=20
  --max modam16=17 --max modam8=17 --max modfm16=17 --max modfm8=17)
set_tests_properties(image_icount PROPERTIES TIMEOUT 120)
