# Install helpers shared by the programs. Each program's files go into the
# install component of its own name, which becomes its Debian package (see
# packaging/CMakeLists.txt). The desktop and AppStream files are also listed
# in global properties so that the suite validates every one of them.

find_program(IRM_GZIP gzip REQUIRED)

# Relative to the install prefix unless given as an absolute path (for
# instance /etc/udev/rules.d with a prefix that udev does not read).
set(IRM_UDEV_RULES_DIR "lib/udev/rules.d"
    CACHE STRING "Where the udev rules for the testers' cables are installed")

# irm_install_gzipped(<file> <destination> <component> [<installed name>])
# Installs <file> compressed the Debian way (gzip -9n: no name, no time
# stamp, so that two builds give the same bytes).
function(irm_install_gzipped file destination component)
  get_filename_component(name ${file} NAME)
  if(ARGC GREATER 3)
    set(name ${ARGV3})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/gz/${component}/${destination})
  set(out ${dir}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${dir}/${name}
    COMMAND ${IRM_GZIP} -9nf ${dir}/${name}
    DEPENDS ${file} VERBATIM)
  string(MAKE_C_IDENTIFIER "irm_gz_${component}_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# irm_install_man(<component> <page.N>...)
# Installs man pages, gzipped, into man/manN. Pages name the release as
# @PROJECT_VERSION@. A program without a desktop entry calls this alone.
function(irm_install_man component)
  foreach(page IN LISTS ARGN)
    get_filename_component(name ${page} NAME)
    string(REGEX MATCH "[1-9]$" section ${name})
    configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/man/${name} @ONLY)
    irm_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/man/${name}
                        ${CMAKE_INSTALL_MANDIR}/man${section} ${component})
    set_property(GLOBAL APPEND PROPERTY IRM_MAN_PAGES ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
  endforeach()
endfunction()

# irm_install_desktop_app(NAME <program> [COMPONENT <component>]
#                         DESKTOP <file.desktop> METAINFO <id.metainfo.xml>
#                         ICONS <folder holding hicolor/> MAN <page.N>...
#                         [UDEV_RULES <file.rules>...])
# Installs a program's desktop entry, AppStream metainfo, hicolor icons, man
# pages and udev rules into the standard places. The component defaults to
# the program's name.
function(irm_install_desktop_app)
  cmake_parse_arguments(A "" "NAME;COMPONENT;DESKTOP;METAINFO;ICONS" "MAN;UDEV_RULES" ${ARGN})
  if(NOT A_COMPONENT)
    set(A_COMPONENT ${A_NAME})
  endif()
  install(FILES ${A_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT ${A_COMPONENT})
  install(FILES ${A_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT ${A_COMPONENT})
  install(DIRECTORY ${A_ICONS}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
          COMPONENT ${A_COMPONENT})
  irm_install_man(${A_COMPONENT} ${A_MAN})
  if(A_UDEV_RULES)
    install(FILES ${A_UDEV_RULES} DESTINATION ${IRM_UDEV_RULES_DIR} COMPONENT ${A_COMPONENT})
  endif()
  set_property(GLOBAL APPEND PROPERTY IRM_DESKTOP_FILES ${A_DESKTOP})
  set_property(GLOBAL APPEND PROPERTY IRM_METAINFO_FILES ${A_METAINFO})
  set_property(GLOBAL APPEND PROPERTY IRM_INSTALLED_PROGRAMS ${A_NAME})
endfunction()
