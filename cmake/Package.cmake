# The Debian package, made by CPack from the install rules (scripts/package.sh drives it).
option(SITEHARVEST_DEBIAN_PACKAGE "Install the Debian copyright and changelog files too (for the .deb)" OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME siteharvest)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "siteharvest developers")
set(CPACK_PACKAGE_CONTACT "siteharvest developers <siteharvest@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SITEHARVEST_HOME_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Deduplication by domain and export read the Public Suffix List this package installs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "publicsuffix")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "collect web-site addresses from search results
siteharvest expands main keywords into long-tail keywords through a search
engine's suggestion service, requests the mobile result pages of every
long-tail keyword and lists the site address and title of each entry. Sites
named in an exclusion file are left out; repeated addresses can be removed and
the list saved to a numbered text file.")

if(SITEHARVEST_DEBIAN_PACKAGE)
    string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
    file(WRITE ${_changelog}
         "siteharvest (${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
         "  * Package of siteharvest ${PROJECT_VERSION}.\n\n"
         " -- ${CPACK_PACKAGE_CONTACT}  ${_date}\n")
    add_custom_command(OUTPUT ${_changelog}.gz
        COMMAND ${SITEHARVEST_GZIP} -9 -n -f -k ${_changelog}
        DEPENDS ${_changelog})
    add_custom_target(siteharvest_debian_docs ALL DEPENDS ${_changelog}.gz)
    install(FILES ${_changelog}.gz ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

include(CPack)
