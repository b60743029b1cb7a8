#!/bin/sh
# What `cmake --install` puts where: both programs in the same bin folder,
# the desktop entry, metainfo, icons and manuals, each file valid.
# CheckInstall.sh BUILD_DIR
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /opt/q >/dev/null
root=$stage/opt/q
status=0
for file in bin/quennow bin/quennow-cli share/applications/quennow.desktop \
  share/metainfo/com.quennow.Quennow.metainfo.xml share/man/man1/quennow.1 share/man/man1/quennow-cli.1 \
  share/icons/hicolor/16x16/apps/quennow.png share/icons/hicolor/256x256/apps/quennow.png \
  share/bash-completion/completions/quennow-cli share/zsh/vendor-completions/_quennow-cli \
  share/fish/vendor_completions.d/quennow-cli.fish; do
  [ -f "$root/$file" ] || { echo "missing: $file"; status=1; }
done
[ "$(find "$stage" -type f | grep -vc "^$root/")" = 0 ] || { echo "outside the prefix:"; find "$stage" -type f | grep -v "^$root/"; status=1; }
desktop-file-validate "$root/share/applications/quennow.desktop" || status=1
appstreamcli validate --no-net --pedantic "$root/share/metainfo/com.quennow.Quennow.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$root/share/metainfo/com.quennow.Quennow.metainfo.xml"; status=1; }
for page in quennow quennow-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$root/share/man/man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page.1: $warnings"; status=1; }
done
exit $status
