#!/usr/bin/env bash
# A private PostgreSQL server for the tests, in a folder of its own.
#
#   pgserver.sh start DIR   creates a cluster in DIR (which must be empty or not
#                           exist), starts it on a socket in DIR only (no TCP),
#                           waits until it accepts connections and prints the
#                           libpq connection string of its superuser
#   pgserver.sh stop DIR    stops that server at once and removes DIR
#
# Only the owner of the socket (and root) can connect; inside, every local
# connection is trusted. Run as root, the server runs as the `postgres` system
# user, who then owns DIR: PostgreSQL refuses to run as root.
set -euo pipefail

marker=.lodrin-pgserver # tells stop that DIR is one of ours before it removes it

die() {
  echo "pgserver.sh: $*" >&2
  exit 1
}

usage() {
  die "usage: pgserver.sh start|stop DIR"
}

[ $# -eq 2 ] || usage
action="$1"
dir="$2"
[ -n "$dir" ] || usage

bindir="$(pg_config --bindir 2>/dev/null || true)"
[ -x "$bindir/initdb" ] || bindir=/usr/lib/postgresql/15/bin
[ -x "$bindir/initdb" ] || die "no PostgreSQL server programs (initdb, pg_ctl) in $bindir: run scripts/setup.sh"

# Runs a server program as the server's user, from a folder that user can read.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u postgres -- "$@")
  else
    (cd / && "$@")
  fi
}

start() {
  case "$dir" in
    /*) ;;
    *) dir="$(pwd)/$dir" ;;
  esac
  # The folder goes into pg_ctl's option line and the connection string unquoted.
  [[ "$dir" =~ ^[A-Za-z0-9/._+-]+$ ]] || die "the folder name may hold only letters, digits and / . _ + -: $dir"
  mkdir -p "$dir"
  [ -z "$(ls -A "$dir")" ] || die "the folder is not empty: $dir"
  touch "$dir/$marker"
  chmod 700 "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || die "no 'postgres' system user to run the server as (the postgresql package creates it)"
    chown -R postgres: "$dir"
    as_owner test -w "$dir" || die "the 'postgres' user cannot reach $dir (a folder above it is closed to it)"
  fi

  # Any port serves (it only names the socket file), but one that no TCP
  # server holds keeps PostgreSQL's shared memory keys apart from other servers.
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    (: <"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done

  as_owner "$bindir/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C \
    --auth-local=trust --auth-host=reject >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; die "initdb failed in $dir"; }

  # A throwaway server: durability only costs time here.
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -p $port -c listen_addresses= -c unix_socket_permissions=0700 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null ||
    { cat "$dir/server.log" >&2 2>/dev/null || true; die "the server in $dir did not start"; }

  local tries=0
  until as_owner "$bindir/pg_isready" -q -h "$dir" -p "$port" -d postgres -U postgres; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { cat "$dir/server.log" >&2; die "the server in $dir does not accept connections"; }
    sleep 0.1
  done
  echo "host=$dir port=$port dbname=postgres user=postgres"
}

stop() {
  [ -d "$dir" ] || return 0
  if [ ! -e "$dir/$marker" ]; then
    # An empty folder is what a start that failed before anything leaves.
    [ -z "$(ls -A "$dir")" ] || die "not a server folder of this script, left as it is: $dir"
    rmdir "$dir"
    return 0
  fi
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null ||
      die "the server in $dir could not be stopped"
  fi
  rm -rf "$dir"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
