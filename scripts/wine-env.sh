# Sourced (`wine_build=DIR [wine_prefix=DIR] . scripts/wine-env.sh`; sh
# passes no arguments to a sourced file): sets up Wine to run the Windows
# build in $wine_build (an absolute path) with the prefix $wine_prefix
# (default: $wine_build/wineprefix). Wine takes the ANSI code
# page from the locale: zh_CN.UTF-8 gives 936 (in C.UTF-8 it would be 1252,
# and Chinese arguments would arrive garbled). The locale is made in the
# build folder, so the machine's own locale set is left as it is. No Mono or
# Gecko install, no debug chatter.
# Debian installs wine64 in Wine's own folder, off PATH.
PATH="/usr/lib/wine:$PATH"
export LOCPATH="$wine_build/locale"
if [ ! -e "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$LOCPATH"
  localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8"
fi
export LC_ALL=zh_CN.UTF-8
export WINEPREFIX="${wine_prefix:-$wine_build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
