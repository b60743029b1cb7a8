# Debian packages by CPack (scripts/package.sh): "quennow-cli", the engine and
# the command line, with no Qt in its dependencies; and "quennow", the window.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quennow)
set(CPACK_PACKAGE_VENDOR Quennow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "http://www.quennow.com/soft/quennow/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli window)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quennow developers")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quennow-cli)
# ICU is opened by name only when a code page that is not built in is asked
# for, so dpkg-shlibdeps cannot see it: its package is named here.
if(NOT WIN32)
  find_package(ICU REQUIRED COMPONENTS uc)
  string(REGEX MATCH "^[0-9]+" QUENNOW_ICU_MAJOR "${ICU_VERSION}")
  set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libicu${QUENNOW_ICU_MAJOR}")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_EXTRA_DEPENDS "libicu${QUENNOW_ICU_MAJOR}")
endif()
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "Replace text in files and convert them between GBK and UTF-8, for scripts\n"
    "quennow-cli replaces text in a list of files and converts them between GBK\n"
    "(code page 936) and UTF-8, keeping each original as <file>.bak.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME quennow)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION utils)
# The X11 platform plugin, and Qt's own texts in the user's language.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, ${CPACK_DEBIAN_WINDOW_PACKAGE_EXTRA_DEPENDS}")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "Replace text in many files and convert them between GBK and UTF-8\n"
    "Quennow is a small window that replaces text in a list of files and converts\n"
    "them between GBK (code page 936) and UTF-8, keeping each original as\n"
    "<file>.bak.")

include(CPack)
