# Shared helpers for the project's targets.

# Compiler warnings for our own code.
function(pelvaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# A plug-in loaded at run time by file name: <name>.so in the program folder,
# no "lib" prefix, exporting only what it marks as visible.
function(pelvaro_plugin target)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  pelvaro_warnings(${target})
endfunction()

# A QtTest suite run by CTest under the offscreen platform.
function(pelvaro_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test)
  pelvaro_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELVARO_PROGRAM_DIR=${PELVARO_PROGRAM_DIR};PELVARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()
