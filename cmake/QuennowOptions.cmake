# One target that carries the project's warning and sanitizer flags; every
# target of our own links it, third-party code does not.
add_library(quennow-options INTERFACE)
# Compiler warnings only: windres, the resource compiler, takes none of them.
target_compile_options(quennow-options INTERFACE $<$<NOT:$<COMPILE_LANGUAGE:RC>>:-Wall -Wextra -Werror>)
if(QUENNOW_SANITIZE)
  target_compile_options(quennow-options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quennow-options INTERFACE -fsanitize=address,undefined)
endif()
if(QUENNOW_TSAN)
  target_compile_options(quennow-options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quennow-options INTERFACE -fsanitize=thread)
endif()
if(WIN32)
  # 64-bit off_t and st_size, so that files past 2 GiB are measured, not
  # wrapped; the wide ("W") Win32 calls by default; a Windows 7 floor.
  target_compile_definitions(quennow-options INTERFACE
    _FILE_OFFSET_BITS=64 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()
