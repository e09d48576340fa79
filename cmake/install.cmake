# What `cmake --install` puts where, and the Debian package CPack makes of it
# (scripts/package.sh): the programs in bin/, the manual pages in share/man/,
# the README and the nightly-event examples in share/doc/kavo/.
include(GNUInstallDirs)

# Installing (and CPack, which installs first) takes the tree as it was
# built and builds nothing: scripts/package.sh builds what it packs, and the
# package test must not start a build of the whole tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS ${KAVO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY doc/man1 doc/man5 DESTINATION ${CMAKE_INSTALL_MANDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS doc/examples/kavo-nightly DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES doc/examples/kavo-nightly.service doc/examples/kavo-nightly.timer doc/examples/kavo-nightly.cron
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KAVO developers <kavo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file database and lists of QuickBBS and RemoteAccess boards")
set(CPACK_PACKAGE_DESCRIPTION "KAVO keeps the database of a bulletin board's downloadable files in the
boards' own DOS record layouts and writes the board's file lists from it:
a text-window manager, batch programs for the nightly event, index rebuild
and audit utilities, transfer-log loaders and caller search doors.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link (libarchive, ncursesw, the C++ runtime)
# are found by dpkg-shlibdeps; the outside programs they run are named here:
# the archivers of the default configuration and of the DIZ reader, 7z for
# self-extracting archives, mtools for the backup floppies, mkfs.fat for
# floppy images.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zip, unzip, arj, p7zip-full, mtools, dosfstools")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lhasa, clamav")
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
include(CPack)
