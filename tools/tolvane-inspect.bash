# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# bash completion for tolvane-inspect: its options, and after --get the
# fields, which the program itself lists. Anything else completes as a
# file name. Needs nothing from the bash-completion package.

_tolvane_inspect ()
{
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && return
  done
  # "--get=FIELD" arrives as "--get", "=", "FIELD".
  if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  if [[ $prev == --get ]]; then
    local fields
    fields=$("${COMP_WORDS[0]}" --get '' 2>&1 >/dev/null |
      awk '/^  / { print $NF; if (NF == 2) print $1 }')
    mapfile -t COMPREPLY < <(compgen -W "$fields" -- "$cur")
  elif [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--get --list --json --version --help --' -- "$cur")
  fi
}
complete -o default -F _tolvane_inspect tolvane-inspect
