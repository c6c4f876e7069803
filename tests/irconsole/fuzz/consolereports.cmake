# libFuzzer target for the console's input reports through frame assembly,
# decoding and recording (clang only).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "IRM_BUILD_FUZZ needs clang; fuzz_consolereports is not built")
  return()
endif()
add_executable(fuzz_consolereports ${CMAKE_CURRENT_LIST_DIR}/fuzz_consolereports.cpp)
target_include_directories(fuzz_consolereports PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_options(fuzz_consolereports PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_consolereports PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_consolereports PRIVATE irconsole_core irm_sim)
