# bash completion for workreg: its commands, the options each command takes, the values of those
# options, field names, and files for the list files and CSVs. Needs nothing but bash itself.
# Installed as share/bash-completion/completions/workreg.

# The program's own tables, as the command line has them (commands/command_table.hpp,
# records/fields.hpp, commands/csv.hpp); a test holds these lines to them. An option that takes
# a value is offered with its "=", but --backup, whose value comes only after "=", which bash
# makes a word of its own; the valued options are those whose value may be the next word.
_workreg_commands="list check total add delete set export import"
_workreg_common_options="--help --version"
_workreg_list_options="--where= --sort= --reverse --format="
_workreg_total_options="--where= --by= --format="
_workreg_add_options="--backup -b --suffix= -S --wait="
_workreg_delete_options="--backup -b --suffix= -S --wait="
_workreg_set_options="--backup -b --suffix= -S --wait="
_workreg_export_options="--where= --excel --format= --output= -o --backup -b --suffix= -S"
_workreg_import_options="--excel --charset= --separator= --sheet= --append --ignore-unknown --backup -b --suffix= -S --wait="
_workreg_valued_options="-o --output -S --suffix --where --sort --format --by --charset --separator --sheet --wait"
_workreg_fields="sum material work customer person"
_workreg_formats="lines table tsv json"
_workreg_export_formats="csv xlsx ods"
_workreg_charsets="utf-8 utf-16 utf-16le utf-16be cp1251 cp866"

# The options that the command takes.
_workreg_options() {
  local own=_workreg_${1}_options
  [[ $1 =~ ^[a-z]+$ ]] || own=_workreg_none
  printf '%s\n' "$_workreg_common_options ${!own-}"
}

# The values an option of the command takes; files for -o, nothing to offer for the others.
_workreg_values() {
  case $1 in
  --sort | --by) printf '%s\n' "$_workreg_fields" ;;
  --where) printf '%s=\n' $_workreg_fields && printf '%s\n' "sum!= sum< sum<= sum> sum>=" ;;
  --backup) printf '%s\n' "none off numbered t existing nil simple never" ;;
  --format) if [[ $2 == export ]]; then echo "$_workreg_export_formats"; else echo "$_workreg_formats"; fi ;;
  --charset) printf '%s\n' "$_workreg_charsets" ;;
  esac
}

_workreg_takes_value() {
  [[ " $_workreg_valued_options " == *" $1 "* ]]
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
      mapfile -t COMPREPLY < <(compgen -W "$(_workreg_values "$option" "$command")" -- "$cur")
      [[ $option == --where ]] && compopt -o nospace 2>/dev/null
    fi
    return 0
  fi

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_workreg_options "$command")" -- "$cur")
    [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  if [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$_workreg_commands" -- "$cur")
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
