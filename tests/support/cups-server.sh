#!/usr/bin/env bash
# A throw-away CUPS server for print tests: its own configuration, spool,
# logs and port in a folder of the test's, never the system's service.
#
#   cups-server.sh start FOLDER     starts cupsd (FOLDER must not exist yet; its parent
#                                   must be one the test made) and adds the queue
#                                   R213_PDF, whose jobs land as they were sent in FOLDER/out/R213_PDF.pdf;
#                                   prints the server's address (127.0.0.1:PORT)
#   cups-server.sh stop FOLDER      stops it (FOLDER stays, for the test to remove)
#
# With SPOOL_LIMIT_KB set, the spool folder is a file system of that size in
# a mount namespace of the server's own (root only): a full spool.
set -euo pipefail
command=${1:?usage: cups-server.sh start|stop FOLDER}
dir=${2:?usage: cups-server.sh start|stop FOLDER}

if [ "$command" = stop ]; then
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/cupsd.pid"
  fi
  exit 0
fi
[ "$command" = start ] || { echo "cups-server: unknown command $command" >&2; exit 2; }
[ ! -e "$dir" ] || { echo "cups-server: $dir exists" >&2; exit 2; }
for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "cups-server: $tool is not installed" >&2; exit 77; }
done
export PATH="$PATH:/usr/sbin"

mkdir -p "$dir"/{spool/tmp,cache,state,logs,out}
# cupsd drops to lp for its spool and the printer's output.
user=root
if [ "$(id -u)" -eq 0 ]; then
  user=lp
  chown -R lp:lp "$dir"
  chmod 0755 "$dir"
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$dir/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel info
MaxLogSize 0
Browsing No
DefaultAuthType None
WebInterface No
JobRetryLimit 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/logs/access_log
ErrorLog $dir/logs/error_log
PageLog $dir/logs/page_log
Printcap $dir/state/printcap
FileDevice Yes
User $user
Group $user
EOF
server="127.0.0.1:$port"
if [ -n "${SPOOL_LIMIT_KB:-}" ]; then
  [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null || { echo "cups-server: a full spool needs root and unshare" >&2; exit 77; }
  unshare --mount --propagation private sh -c '
    mount -t tmpfs -o size='"$SPOOL_LIMIT_KB"'k,mode=0755,uid=7,gid=7 r213-spool "$1/spool" && mkdir -p "$1/spool/tmp" &&
    chown lp:lp "$1/spool/tmp" && exec cupsd -f -c "$1/cupsd.conf" -s "$1/cups-files.conf"' sh "$dir" \
    >"$dir/logs/cupsd.out" 2>&1 &
else
  cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/logs/cupsd.out" 2>&1 &
fi
echo $! >"$dir/cupsd.pid"
for _ in $(seq 100); do
  lpstat -h "$server" -r >/dev/null 2>&1 && break
  kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || { cat "$dir/logs/cupsd.out" "$dir/logs/error_log" >&2 2>/dev/null; exit 1; }
  sleep 0.1
done
lpstat -h "$server" -r >/dev/null 2>&1 || { echo "cups-server: cupsd did not answer" >&2; exit 1; }
# The job's document reaches the file as it was sent (a PDF from the module
# on Linux, PostScript from wine's printer driver): no driver rotates or
# scales the pages.
lpadmin -h "$server" -p R213_PDF -E -v "file://$dir/out/R213_PDF.pdf" -P "$(dirname "$0")/r213-pdf.ppd" \
  -o printer-error-policy=abort-job 2>/dev/null
echo "$server"
