# bash completion of brenvik: its commands, and the options of each as the
# command's own --help lists them, so the two never drift apart.
_brenvik() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "call prep simulate describe demo --help --version" -- "$cur")
    return
  fi
  case ${COMP_WORDS[1]} in
    call | prep | simulate | demo) ;;
    describe) [ "$COMP_CWORD" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W "--settings" -- "$cur"); return ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    options=$("${COMP_WORDS[0]}" "${COMP_WORDS[1]}" --help 2>/dev/null | grep -oE -- '--[a-z][a-z-]*' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -o bashdefault -F _brenvik brenvik
