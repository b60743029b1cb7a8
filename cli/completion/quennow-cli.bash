# bash completion for quennow-cli
_quennow_cli() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -e|--export)
      COMPREPLY=($(compgen -W "keep gbk utf8" -- "$cur"))
      return ;;
    --codepage)
      COMPREPLY=($(compgen -W "936 54936 950 932 949 1250 1251 1252" -- "$cur"))
      return ;;
    -j|--jobs)
      COMPREPLY=($(compgen -W "1 2 4 8 16" -- "$cur"))
      return ;;
    --files-from|--pairs)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    -f|--find|-r|--replace|--include|--exclude)
      return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "-f --find -r --replace --pairs -e --export --codepage --unmarked-codepage
      -n --dry-run --json -R --recursive --include --exclude --files-from -0 --null --hidden --no-ignore --binary --keep-going -j --jobs --restore --sync
      -v --verbose --summary -q --quiet -h --help -V --version --" -- "$cur"))
    return
  fi
  # Files and folders, but not the backups a run leaves behind.
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -- "$cur" | grep -v '\.bak$'))
  compopt -o filenames 2>/dev/null
}
complete -F _quennow_cli quennow-cli
