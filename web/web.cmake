# The web page: the program compiled to WebAssembly with its page, script and the demo pack.
# Included by the top-level CMakeLists.txt when configured with emcmake.
add_executable(lvn ${LVN_BROWSER_SOURCES})
target_link_libraries(lvn PRIVATE lvncore)
# Asyncify lets the program's blocking loops give control back to the browser at the yield
# point; the module is created by the page, which fills the file system first.
target_link_options(lvn PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1
  -sEXPORT_NAME=createLvn
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=FS
  -sFORCE_FILESYSTEM=1)
# Debian's toolchain runs its JavaScript tools with node, which must find Debian's node modules
# (acorn) even when another node is first on the PATH.
set_target_properties(lvn PROPERTIES SUFFIX ".js" CXX_LINKER_LAUNCHER
                      "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

set(LVN_WEB_FILES ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/lvn-page.js
                  ${CMAKE_SOURCE_DIR}/demo/lvn.dat)
set(LVN_WEB_COPIES "")
foreach(file ${LVN_WEB_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${file} ${CMAKE_BINARY_DIR}/${name}
                     DEPENDS ${file} VERBATIM)
  list(APPEND LVN_WEB_COPIES ${CMAKE_BINARY_DIR}/${name})
endforeach()
add_custom_target(web_page ALL DEPENDS ${LVN_WEB_COPIES})
