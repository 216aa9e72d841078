# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# bash completion for tolvane-inspect: its options, and after --get the
# fields, which the program itself lists (--fields, NAME<tab>JSON-NAME);
# nothing after --desktop, whose names are the user's. Anything else
# completes as a file name. Needs nothing from the bash-completion package.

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
  if [[ $prev == --desktop ]]; then
    return
  elif [[ $prev == --get ]]; then
    local fields
    # A name with a space would complete as two words; its JSON name is
    # offered for it.
    fields=$("${COMP_WORDS[0]}" --fields 2>/dev/null |
      awk -F '\t' '{ print $2; if ($1 != $2 && $1 !~ / /) print $1 }')
    mapfile -t COMPREPLY < <(compgen -W "$fields" -- "$cur")
  elif [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--get --list --autostart --desktop --keep-going --watch --argv --strict --mime --for-name --validate --quiet --zero-terminated --json --version --help --' -- "$cur")
  fi
}
complete -o default -F _tolvane_inspect tolvane-inspect
