# quennow_windows_resources(<target> <description>)
#
# Gives a Windows program of ours its icon, its application manifest and its
# version information, compiled by windres (CMake's RC language) from
# packaging/windows/quennow.rc.in and linked into <target>:
#   - the icon (packaging/windows/quennow.ico: 16, 32, 48 and 256 px) as icon
#     group QUENNOW_ICON_ID of QuennowResourceIds.h, which the target may
#     include to load it;
#   - packaging/windows/quennow.manifest: common controls 6, asInvoker,
#     Windows 7 to 11, DPI aware for the system's density (a window program
#     scales itself by it when it is made);
#   - VERSIONINFO: file and product version from the project's version and
#     <description> as the file description, in one Chinese (0804, code page
#     936) table; no other text field is filled in.
# Descriptions are UTF-8; a double quote in them is kept as it is.
# Does nothing when the build is not for Windows, so callers need no guard.
#
# The CLI:         quennow_windows_resources(quennow-cli "Quennow 命令行版")
# The window:      quennow_windows_resources(Quennow "Quennow 批量替换与编码转换")
#                  and in its code: LoadIconW(instance, MAKEINTRESOURCEW(QUENNOW_ICON_ID)).
if(WIN32)
  enable_language(RC)
endif()

function(quennow_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  set(folder "${PROJECT_SOURCE_DIR}/packaging/windows")
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()

  # A resource script doubles a quote inside a string.
  string(REPLACE "\"" "\"\"" QUENNOW_RC_DESCRIPTION "${description}")
  set(QUENNOW_RC_FILE "${output_name}.exe")
  set(QUENNOW_RC_ICON "${folder}/quennow.ico")
  set(QUENNOW_RC_MANIFEST "${folder}/quennow.manifest")
  # Windows versions have four numbers; a part the project leaves out is 0.
  set(QUENNOW_RC_VERSION "")
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
      set(number 0)
    endif()
    list(APPEND QUENNOW_RC_VERSION "${number}")
  endforeach()
  list(JOIN QUENNOW_RC_VERSION "." QUENNOW_RC_VERSION)
  string(REPLACE "." "," QUENNOW_RC_VERSION_COMMAS "${QUENNOW_RC_VERSION}")

  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc")
  configure_file("${folder}/quennow.rc.in" "${script}" @ONLY)
  # The icon and the manifest are read by windres, not seen by CMake's
  # dependency scan: name them so that a change to either rebuilds the script.
  set_source_files_properties("${script}" PROPERTIES
    OBJECT_DEPENDS "${QUENNOW_RC_ICON};${QUENNOW_RC_MANIFEST};${folder}/QuennowResourceIds.h")
  target_sources(${target} PRIVATE "${script}")
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()
