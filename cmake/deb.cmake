# The Debian package: documents and manual installed beside the program, and CPack's DEB
# generator, which packs the `cmake --install` layout. scripts/package drives it from a release
# build configured with CMAKE_INSTALL_PREFIX=/usr.

include(GNUInstallDirs)

set(ZWC_PACKAGE_MAINTAINER "quorvane <support@${ZWC_SITE_DOMAIN}>"
    CACHE STRING "Maintainer of the Debian package: name and e-mail address")
set(ZWC_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZWC_PACKAGE})
# Further documents to ship, such as the attribution of bundled data; appended by their owners.
set_property(GLOBAL APPEND PROPERTY ZWC_PACKAGE_DOCS ${CMAKE_SOURCE_DIR}/README.md)

# Directories the install step creates get the usual 0755 whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian wants the changelog and manual pages compressed with gzip -9, without a timestamp.
function(zwc_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(ZWC_DEB_GEN_DIR ${CMAKE_BINARY_DIR}/gen/deb)
file(MAKE_DIRECTORY ${ZWC_DEB_GEN_DIR})
zwc_gzip(${CMAKE_SOURCE_DIR}/data/changelog ${ZWC_DEB_GEN_DIR}/changelog.gz)
zwc_gzip(${CMAKE_SOURCE_DIR}/data/${ZWC_PACKAGE}.1 ${ZWC_DEB_GEN_DIR}/${ZWC_PACKAGE}.1.gz)
add_custom_target(zwc_deb_docs ALL
  DEPENDS ${ZWC_DEB_GEN_DIR}/changelog.gz ${ZWC_DEB_GEN_DIR}/${ZWC_PACKAGE}.1.gz)

install(FILES ${ZWC_DEB_GEN_DIR}/${ZWC_PACKAGE}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${ZWC_DEB_GEN_DIR}/changelog.gz
        DESTINATION ${ZWC_PACKAGE_DOC_DIR})
# Installed at the end of configuration, so documents added by later files are included.
function(zwc_install_package_docs)
  get_property(docs GLOBAL PROPERTY ZWC_PACKAGE_DOCS)
  list(REMOVE_DUPLICATES docs)
  install(FILES ${docs} DESTINATION ${ZWC_PACKAGE_DOC_DIR})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zwc_install_package_docs)

# Release notes, metainfo and project agree on the version being released.
if(BUILD_TESTING)
  add_test(NAME release_versions_agree
           COMMAND ${CMAKE_COMMAND} -DVERSION=${ZWC_VERSION}
                   -DCHANGELOG=${CMAKE_SOURCE_DIR}/data/changelog
                   -DMETAINFO=${CMAKE_SOURCE_DIR}/data/${ZWC_APP_ID}.metainfo.xml
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_release.cmake)
  set_tests_properties(release_versions_agree PROPERTIES TIMEOUT 30)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZWC_PACKAGE})
set(CPACK_PACKAGE_VERSION ${ZWC_VERSION})
set(CPACK_PACKAGE_VENDOR "quorvane")
set(CPACK_PACKAGE_CONTACT "${ZWC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ZWC_SITE_BASE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop widget with world clocks for remote teams")
# Read here rather than named as CPACK_PACKAGE_DESCRIPTION_FILE, which CPack escapes for XML.
file(READ ${CMAKE_SOURCE_DIR}/data/package-description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/data/package-description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF) # the debug package step strips, after saving the symbols

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies come from dpkg-shlibdeps. What Qt loads at run time is covered by them too:
# the xcb platform plugin is part of libqt6gui6, the engine's resources come with
# libqt6webenginecore6, and Debian's shlibs entry for that library also names
# libqt6webenginecore6-bin, the page process (scripts/package checks that it stays so).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The packaged web fonts draw Latin only: Arabic, Japanese and Chinese texts (and the rarer Latin
# letters) are drawn with Debian's Noto fonts, which the page names in its font stacks. Every
# clock's time comes from the system's time zone database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk, tzdata")
# Links in the page and the tray menu open in the browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

include(CPack)
