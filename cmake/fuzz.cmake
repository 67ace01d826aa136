# Fuzz targets: every fuzz/<name>_fuzz.cpp linked with libFuzzer against the core library, all
# of it built with the address and undefined-behaviour sanitizers. Needs clang.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "LVN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
file(GLOB LVN_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(fuzz_source ${LVN_FUZZ_SOURCES})
  get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
  add_executable(${fuzz_name} ${fuzz_source})
  target_link_libraries(${fuzz_name} PRIVATE lvncore)
  target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
endforeach()
