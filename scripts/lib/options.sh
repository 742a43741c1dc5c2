# The command line of every script, sourced before the script does any work:
#
#   . "$(dirname "$0")/lib/options.sh"
#   options_check "<arguments of the usage line>" <most arguments> [option...] -- "$@"
#
# --help (or -h) prints "usage: <script> <arguments>" and the comment at the top of the
# script, and ends it with 0. A word that begins with "-" and is not one of the options named,
# or more arguments than the script takes, is refused on standard error with the usage line, and
# ends it with 2. The words stay in "$@" for the script to read.
# options_refuse "<why>" refuses the command line the same way for a script's own checks.

# The script as named from the project's folder ("scripts/demo.sh", ".ci/run").
options_script=$(cd "$(dirname "$0")" && pwd)/${0##*/}
options_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
options_script=${options_script#"$options_root"/}
options_synopsis=

options_usage_line() {
  echo "usage: $options_script${options_synopsis:+ $options_synopsis}"
}

# The comment at the top of the script, after the "#!" line, without its "#".
options_description() {
  awk 'NR == 1 { next } /^#/ { sub(/^# ?/, "  "); print; next } { exit }' "$0"
}

options_refuse() {
  {
    echo "$options_script: $1"
    options_usage_line
    echo "($options_script --help says more)"
  } >&2
  exit 2
}

options_check() {
  options_synopsis=$1
  local most=$2 known=() word count=0 option ok
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    known+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  for word in "$@"; do
    case "$word" in
      -h | --help)
        options_usage_line
        options_description
        exit 0
        ;;
    esac
  done
  for word in "$@"; do
    case "$word" in
      -?*)
        ok=0
        for option in "${known[@]}"; do [ "$word" = "$option" ] && ok=1; done
        [ $ok -eq 1 ] || options_refuse "unknown option '$word'"
        ;;
      *) count=$((count + 1)) ;;
    esac
  done
  if [ $count -gt "$most" ]; then
    if [ "$most" -eq 0 ]; then
      options_refuse "takes no arguments ('$*' given)"
    fi
    options_refuse "takes at most $most argument(s), $count given"
  fi
}
