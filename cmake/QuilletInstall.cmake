# The installed layout (cmake --install build --prefix <prefix>):
#   bin/                          the program and the command-line tools
#   lib/quillet/                  the platform library the program and its plug-ins share
#   lib/quillet/helpers/          helper programs the program starts
#   lib/quillet/plugins/          plug-in bundles (each build tree folder under plugins/)
#   share/quillet/                the resources (Info.plist tells the program it is installed)
#   share/applications/, share/icons/   the desktop entry and its icon
# The program finds everything relative to its own file (see CFBundle.cpp),
# so an installed tree can be moved as a whole. Each program target calls one
# of the functions below; nothing else needs to know the layout.

set(QL_INSTALL_LIB_DIR lib/quillet)
set(QL_INSTALL_HELPERS_DIR lib/quillet/helpers)
set(QL_INSTALL_PLUGINS_DIR lib/quillet/plugins)
set(QL_INSTALL_RESOURCES_DIR share/quillet)

# The run path from an installed folder to the platform library.
function(_ql_install_rpath target destination)
  file(RELATIVE_PATH to_lib "/${destination}" "/${QL_INSTALL_LIB_DIR}")
  if(to_lib STREQUAL "")
    set(to_lib ".")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN/${to_lib}")
endfunction()

# ql_install_program(<target>): a program the user runs, into bin/. The
# command-line tool installer links it from the helpers folder, where a
# relative link to it is installed too.
function(ql_install_program target)
  _ql_install_rpath(${target} bin)
  install(TARGETS ${target} RUNTIME DESTINATION bin)
endfunction()

function(ql_install_command_line_tool target)
  ql_install_program(${target})
  file(RELATIVE_PATH to_bin "/${QL_INSTALL_HELPERS_DIR}" "/bin")
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QL_INSTALL_HELPERS_DIR}/$<TARGET_FILE_NAME:${target}>\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QL_INSTALL_HELPERS_DIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${to_bin}/$<TARGET_FILE_NAME:${target}>\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")")
endfunction()

# ql_install_helper(<target> [SUBFOLDER <folder>]): a helper program the
# program starts, into lib/quillet/helpers[/<folder>].
function(ql_install_helper target)
  cmake_parse_arguments(ARG "" "SUBFOLDER" "" ${ARGN})
  set(destination ${QL_INSTALL_HELPERS_DIR})
  if(ARG_SUBFOLDER)
    set(destination "${destination}/${ARG_SUBFOLDER}")
  endif()
  _ql_install_rpath(${target} "${destination}")
  install(TARGETS ${target} RUNTIME DESTINATION "${destination}")
endfunction()

# Everything built into the build tree's plugins/ folder (language modules
# and whatever bundles join them), and the shared platform libraries (the
# web view's engine in one of its own).
function(ql_install_shared_parts)
  install(TARGETS qlplatform LIBRARY DESTINATION ${QL_INSTALL_LIB_DIR})
  if(TARGET qlwebkit)
    install(TARGETS qlwebkit LIBRARY DESTINATION ${QL_INSTALL_LIB_DIR})
  endif()
  install(DIRECTORY "${CMAKE_BINARY_DIR}/plugins/" DESTINATION ${QL_INSTALL_PLUGINS_DIR}
    USE_SOURCE_PERMISSIONS OPTIONAL)
  install(DIRECTORY "${CMAKE_SOURCE_DIR}/Resources/" DESTINATION ${QL_INSTALL_RESOURCES_DIR})
  install(DIRECTORY "${CMAKE_BINARY_DIR}/Resources/" DESTINATION ${QL_INSTALL_RESOURCES_DIR})
endfunction()

# The desktop entry, written at install time for the installed program's
# path: the MIME types of every suffix the language map reads (the built-in
# languages and each installed plug-in's Info.plist) and the URL schemes.
function(ql_install_desktop_entry writer)
  install(FILES "${CMAKE_SOURCE_DIR}/Tools/desktop-entry/com.orvane.Quillet.svg"
    DESTINATION share/icons/hicolor/scalable/apps)
  install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(GLOB module_plists \"\${prefix}/${QL_INSTALL_PLUGINS_DIR}/Language Modules/*/Contents/Info.plist\")
    set(entry \"\${prefix}/share/applications/com.orvane.Quillet.desktop\")
    file(MAKE_DIRECTORY \"\${prefix}/share/applications\")
    execute_process(COMMAND \"$<TARGET_FILE:${writer}>\" \"\${CMAKE_INSTALL_PREFIX}/bin/quillet\" \"\${entry}\"
        \"\${prefix}/${QL_INSTALL_RESOURCES_DIR}/BuiltInLanguages.plist\" \${module_plists}
      RESULT_VARIABLE written)
    if(NOT written EQUAL 0)
      message(FATAL_ERROR \"The desktop entry could not be written (\${written})\")
    endif()
    message(STATUS \"Installing: \${entry}\")")
endfunction()
