# bash completion for workreg: its commands, the options each command takes, the values of those
# options, field names, and files for the list files and CSVs. Needs nothing but bash itself.
# Installed as share/bash-completion/completions/workreg.

_workreg_fields="sum material work customer person"

# The options that the command takes, after the command line's option table.
_workreg_options() {
  local options="--help --version"
  case $1 in
  list) options+=" --where= --sort= --reverse --format=" ;;
  total) options+=" --by= --format=" ;;
  export) options+=" --excel --output= -o" ;;
  import) options+=" --excel --charset= --separator=" ;;
  esac
  case $1 in add | set | delete | import) options+=" --wait=" ;; esac
  printf '%s\n' "$options"
}

# The values an option takes; files for -o, nothing to offer for the others.
_workreg_values() {
  case $1 in
  --sort | --by) printf '%s\n' "$_workreg_fields" ;;
  --where) printf '%s=\n' $_workreg_fields ;;
  --format) printf '%s\n' "lines table tsv json" ;;
  --charset) printf '%s\n' "utf-8 cp1251 cp866" ;;
  esac
}

_workreg_takes_value() {
  case $1 in -o | --output | --where | --sort | --format | --by | --charset | --separator | --wait) return 0 ;; esac
  return 1
}

_workreg() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command="" operands=0 k word
  COMPREPLY=()
  # The command and how many operands come before the word being completed; an option's value,
  # whether after a blank or after "=", is no operand.
  for ((k = 1; k < COMP_CWORD; k++)); do
    word=${COMP_WORDS[k]}
    if [[ $word == "--" ]]; then
      continue
    elif [[ $word == -* ]]; then
      _workreg_takes_value "$word" && [[ ${COMP_WORDS[k + 1]} != "=" ]] && ((k++))
    elif [[ $word == "=" ]]; then
      ((k++))
    elif [[ -z $command ]]; then
      command=$word
    else
      ((operands++))
    fi
  done

  local option=""
  if [[ $prev == "=" ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == "=" ]]; then
    option=$prev
    cur=""
  elif _workreg_takes_value "$prev"; then
    option=$prev
  fi
  if [[ -n $option ]]; then
    if [[ $option == -o || $option == --output ]]; then
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "$(_workreg_values "$option")" -- "$cur")
      [[ $option == --where ]] && compopt -o nospace 2>/dev/null
    fi
    return 0
  fi

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_workreg_options "$command")" -- "$cur")
    [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  if [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "list check total add delete set export import" -- "$cur")
    return 0
  fi
  # set's FIELD=VALUE operands, after its file and record number.
  if [[ $command == set ]] && ((operands >= 2)); then
    mapfile -t COMPREPLY < <(compgen -W "$(printf '%s=\n' $_workreg_fields)" -- "$cur")
    compopt -o nospace 2>/dev/null
    return 0
  fi
  # The list files, and the CSV of import.
  if ((operands == 0)) || [[ $command == list || $command == check || $command == total ]] ||
    [[ $command == import && $operands == 1 ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    compopt -o filenames 2>/dev/null
  fi
  return 0
}

complete -F _workreg workreg
