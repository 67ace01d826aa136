# Installation and the Debian package: the programs to bin/, their manual pages, the demo pack
# to share/lvn/demo/, the README and the licence to share/doc/lvn/.
include(GNUInstallDirs)

# Where `lvn --demo` looks when no installed pack sits beside the program: the source tree's,
# for a program run from its build tree. Packages set it empty.
set(LVN_DEMO_FALLBACK "${CMAKE_SOURCE_DIR}/demo" CACHE PATH
    "Demo pack directory lvn --demo falls back to when none is installed")
target_compile_definitions(lvn PRIVATE LVN_DEMO_FALLBACK="${LVN_DEMO_FALLBACK}")
target_compile_definitions(lvn-window PRIVATE LVN_DEMO_FALLBACK="${LVN_DEMO_FALLBACK}")

set(LVN_PROGRAMS lvn)
foreach(tool_source ${LVN_TOOL_SOURCES})
  get_filename_component(tool_name ${tool_source} NAME_WE)
  list(APPEND LVN_PROGRAMS ${tool_name})
endforeach()
install(TARGETS ${LVN_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window program, which lvn starts when a window is asked for (src/app/window_program.h
# looks for it at this place relative to bin/).
install(TARGETS lvn-window RUNTIME DESTINATION libexec/lvn)

# Manual pages get the project version and are installed compressed, as Debian wants them;
# gzip -n keeps them reproducible.
file(GLOB LVN_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
set(LVN_MAN_GZ)
foreach(page ${LVN_MAN_PAGES})
  get_filename_component(page_name ${page} NAME)
  set(page_out ${CMAKE_BINARY_DIR}/man/${page_name})
  configure_file(${page} ${page_out} @ONLY)
  add_custom_command(
    OUTPUT ${page_out}.gz
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${page_out} ${page_out}.gz
    DEPENDS ${page_out}
    VERBATIM)
  list(APPEND LVN_MAN_GZ ${page_out}.gz)
endforeach()
add_custom_target(lvn_man ALL DEPENDS ${LVN_MAN_GZ})
# Everything that is installed, without the tests: what `make deb` builds.
add_custom_target(lvn_installed DEPENDS ${LVN_PROGRAMS} lvn-window lvn_man)
install(FILES ${LVN_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The pack itself; its sources stay in the source tree.
install(FILES ${CMAKE_SOURCE_DIR}/demo/lvn.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/lvn/demo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where a Debian system looks for a package's licence.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# `make deb`: a Debian package whose run-time dependencies dpkg-shlibdeps reads from the
# programs themselves.
set(CPACK_PACKAGE_NAME lvn)
set(CPACK_PACKAGE_VENDOR "the lvn developers")
set(CPACK_PACKAGE_CONTACT "the lvn developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu, reader and viewer of the ANSI art pack Lumivane #4")
set(CPACK_PACKAGE_DESCRIPTION
    "lvn shows the texts of the art pack Lumivane #4 in a scrolling reader and its
ANSI art in a full-screen viewer, on an emulated PC text display shown in the
terminal or in a window of its own. It comes with a demo pack (lvn --demo) and the tools lvn-render and
lvn-pack.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
