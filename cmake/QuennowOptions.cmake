# One target that carries the project's warning and sanitizer flags; every
# target of our own links it, third-party code does not.
add_library(quennow-options INTERFACE)
target_compile_options(quennow-options INTERFACE -Wall -Wextra -Werror)
if(QUENNOW_SANITIZE)
  target_compile_options(quennow-options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quennow-options INTERFACE -fsanitize=address,undefined)
endif()
