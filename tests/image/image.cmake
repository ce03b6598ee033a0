# The real DOS image in an emulated PC (libunicorn), for the tests in
# tests/image (kavix_image_tests, made from tests/image/*.cpp by the loop over
# test folders).
find_library(UNICORN_LIBRARY unicorn)
if(NOT UNICORN_LIBRARY)
  message(FATAL_ERROR "libunicorn not found: install libunicorn-dev (tools/deps)")
endif()

target_link_libraries(kavix_image_tests ${UNICORN_LIBRARY})
target_compile_definitions(kavix_image_tests PRIVATE
  KAVIX_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(kavix_image_tests dos_KAVIX)
