# Installs the classroom terminal's systemd units with the paths of the
# prefix they are installed into, as GNUInstallDirs names them: the program
# in PREFIX/bin, its settings in /etc for the prefix /usr and in PREFIX/etc
# for any other (/usr/local/etc). Run by `cmake --install`, so that --prefix
# given there counts (and DESTDIR, as for every installed file).
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(QINGWU_BINDIR "${prefix}/bin")
if(prefix STREQUAL "/usr")
  set(QINGWU_SYSCONFDIR "/etc")
else()
  set(QINGWU_SYSCONFDIR "${prefix}/etc")
endif()
# Made in a directory of this install's own: installs into two prefixes
# may run at the same time.
string(RANDOM LENGTH 12 run)
foreach(template ${QINGWU_UNIT_TEMPLATES})
  get_filename_component(unit "${template}" NAME_WLE)
  set(built "${QINGWU_UNIT_BUILT}.${run}/${unit}")
  configure_file("${template}" "${built}" @ONLY)
  file(INSTALL "${built}" DESTINATION "${prefix}/lib/systemd/system"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(REMOVE_RECURSE "${QINGWU_UNIT_BUILT}.${run}")
