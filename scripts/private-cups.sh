#!/usr/bin/env bash
# A private CUPS scheduler in one folder: its own configuration, socket, spool and logs; nothing
# system-wide is touched. Its queues send every job to a network-printer listener on loopback.
#
#   scripts/private-cups.sh start DIR              start the scheduler in the background
#   scripts/private-cups.sh run DIR                run it in the foreground (replaces this shell)
#   scripts/private-cups.sh queue DIR NAME [PORT]  add the queue NAME; without PORT a listener
#                                                  (kel-print-sink) stores its jobs as
#                                                  DIR/jobs/NAME/job-N.pdf
#   scripts/private-cups.sh stop DIR               stop the listeners and the scheduler
#
# Clients (lp, lpstat, the print program, Qt) find the scheduler through
#   export CUPS_SERVER=DIR/cups.sock
# which `start` prints. The listener program is $KEL_PRINT_SINK, else build/bin/kel-print-sink.
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "start|run|stop DIR | queue DIR NAME [PORT]" 4 -- "$@"

case "${1:-}" in
  start | run | stop) [ $# -eq 2 ] || options_refuse "$1 takes the folder alone" ;;
  queue) [ $# -ge 3 ] || options_refuse "queue takes the folder and the queue's name" ;;
  "") options_refuse "no command given" ;;
  *) options_refuse "no command named '$1'" ;;
esac
cmd=$1
dir=$2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock="$dir/cups.sock"
export CUPS_SERVER="$sock"
here=$(cd "$(dirname "$0")" && pwd)
sink=${KEL_PRINT_SINK:-$here/../build/bin/kel-print-sink}

cupsd=$(command -v cupsd || true)
[ -n "$cupsd" ] || [ ! -x /usr/sbin/cupsd ] || cupsd=/usr/sbin/cupsd
if [ -z "$cupsd" ] && [ "$cmd" != stop ]; then
  echo "private-cups: cupsd is not installed (scripts/setup.sh installs it)" >&2
  exit 3
fi

configure() {
  mkdir -p "$dir"/{conf,spool/tmp,cache,state,log,jobs}
  # The scheduler's children run as an unprivileged user; when we are root that is lp, and the
  # folders it writes must be its own. It must be able to reach them through DIR.
  local identity
  if [ "$(id -u)" -eq 0 ]; then
    identity="User lp
Group lp
SystemGroup lpadmin root"
    chmod 755 "$dir"
    chown -R lp:lp "$dir"/spool "$dir"/cache "$dir"/state "$dir"/log
    chmod 1770 "$dir"/spool/tmp
  else
    identity="User $(id -un)
SystemGroup $(id -gn)"
  fi
  cat >"$dir/conf/cupsd.conf" <<EOF
Listen $sock
WebInterface No
Browsing No
LogLevel warn
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
$identity
EOF
}

wait_ready() {
  for _ in $(seq 1 200); do
    if lpstat -r 2>/dev/null | grep -q "is running"; then return 0; fi
    if [ -f "$dir/cupsd.pid" ] && ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "private-cups: the scheduler did not start; see $dir/log/error_log" >&2
  return 1
}

case "$cmd" in
  run)
    configure
    exec "$cupsd" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf"
    ;;
  start)
    if [ -f "$dir/cupsd.pid" ] && kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
      echo "private-cups: already running in $dir" >&2
      exit 1
    fi
    configure
    setsid "$cupsd" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/cupsd.pid"
    wait_ready
    echo "export CUPS_SERVER=$sock"
    ;;
  queue)
    name=$3
    case "$name" in *[!A-Za-z0-9_.-]*|'') echo "private-cups: bad queue name '$name'" >&2; exit 2 ;; esac
    port=${4:-}
    if [ -z "$port" ]; then
      [ -x "$sink" ] || { echo "private-cups: no listener program at $sink (build first or set KEL_PRINT_SINK)" >&2; exit 3; }
      mkdir -p "$dir/jobs/$name"
      rm -f "$dir/jobs/$name.port"
      setsid "$sink" "$dir/jobs/$name" </dev/null >"$dir/jobs/$name.port" 2>>"$dir/log/sink_log" &
      echo $! >"$dir/jobs/$name.pid"
      for _ in $(seq 1 100); do
        port=$(head -n1 "$dir/jobs/$name.port" 2>/dev/null || true)
        [ -n "$port" ] && break
        sleep 0.05
      done
      [ -n "$port" ] || { echo "private-cups: the listener did not start" >&2; exit 1; }
    fi
    # A raw queue (lpadmin warns that raw queues are deprecated): the job's bytes go to the
    # listener unchanged, once per copy.
    lpadmin -p "$name" -E -v "socket://127.0.0.1:$port" 2> >(grep -v -i deprecated >&2)
    echo "$dir/jobs/$name"
    ;;
  stop)
    for pidfile in "$dir"/jobs/*.pid; do
      [ -f "$pidfile" ] || continue
      kill "$(cat "$pidfile")" 2>/dev/null || true
      rm -f "$pidfile"
    done
    if [ -f "$dir/cupsd.pid" ]; then
      pid=$(cat "$dir/cupsd.pid")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do
        # Gone, or a zombie waiting for a parent that no longer exists.
        state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)
        [ "$state" = gone ] || [ "$state" = Z ] && break
        sleep 0.05
      done
      rm -f "$dir/cupsd.pid"
    fi
    ;;
esac
