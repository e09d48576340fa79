# What `cmake --install` puts where, and the Debian package CPack makes of it
# (scripts/package.sh): the programs and the nightly event kavo-nightly in
# bin/, the manual pages (compressed) in share/man/, the README, the
# copyright, the changelog and the examples of the nightly event's timer in
# share/doc/kavo/.
include(GNUInstallDirs)

# Installing (and CPack, which installs first) takes the tree as it was
# built and builds nothing: scripts/package.sh builds what it packs, and the
# package test must not start a build of the whole tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The manual pages and the changelog are installed compressed, as Debian
# keeps them: gzip -9 without the name and time stamp, so that two builds of
# one tree give the same bytes. kavo_docs (part of every build) makes them.
file(GLOB kavo_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/man1/*.1 ${PROJECT_SOURCE_DIR}/doc/man5/*.5)
set(kavo_compressed_docs)
function(kavo_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "mkdir -p \"$(dirname \"$1\")\" && gzip -9nc <\"$0\" >\"$1.tmp\" && mv \"$1.tmp\" \"$1\""
            ${source} ${output}
    DEPENDS ${source} VERBATIM)
  set(kavo_compressed_docs ${kavo_compressed_docs} ${output} PARENT_SCOPE)
endfunction()
foreach(page IN LISTS kavo_pages)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*[.]" "" section ${name})
  kavo_compress(${page} ${PROJECT_BINARY_DIR}/doc/man${section}/${name}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/doc/man${section}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
kavo_compress(${PROJECT_SOURCE_DIR}/doc/package/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_target(kavo_docs ALL DEPENDS ${kavo_compressed_docs})

install(TARGETS ${KAVO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS doc/examples/kavo-nightly DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md doc/package/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/examples/kavo-nightly.service doc/examples/kavo-nightly.timer doc/examples/kavo-nightly.cron
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The package's maintainer: a mail address that is really a domain's (lintian
# refuses one at localhost); a build for another board may name its own.
set(KAVO_PACKAGE_MAINTAINER "KAVO maintainers <kavo@example.org>" CACHE STRING
  "The Maintainer of the Debian package: a name and a mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KAVO_PACKAGE_MAINTAINER}")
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
