#!/usr/bin/env bash
# A PostgreSQL 15 cluster for tests, in its own folder, on a loopback port:
#   tests/fleet/database.sh start DIR PORT   creates the cluster on first use, starts it unless
#                                            it runs, and returns once it accepts connections
#   tests/fleet/database.sh stop DIR         a fast shutdown (a checkpoint, then exit)
#   tests/fleet/database.sh crash DIR        an immediate shutdown: no checkpoint, the next start
#                                            recovers from the write-ahead log as after a crash
#   tests/fleet/database.sh conninfo PORT    prints the connection string for a client
# PostgreSQL refuses to run as root: under root the cluster belongs to the "postgres" user.
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
user=vantrel
database=vantrel

usage() {
    echo "usage: $0 start DIR PORT | stop DIR | crash DIR | conninfo PORT" >&2
    exit 2
}

as_owner() {
    if ((EUID == 0)); then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

conninfo() { echo "host=127.0.0.1 port=$1 user=$user dbname=$database connect_timeout=5"; }

start() {
    local dir="$1" port="$2"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    if [[ ! -f "$dir/data/PG_VERSION" ]]; then
        mkdir -p "$dir/data" "$dir/socket"
        if ((EUID == 0)); then
            # The server user must reach its folders through the test's private temp folder.
            chmod a+x "$dir" "$(dirname "$dir")"
            chown postgres: "$dir/data" "$dir/socket"
        fi
        as_owner "$bin/initdb" -D "$dir/data" -U "$user" --auth=trust -E UTF8 --no-locale \
            >"$dir/initdb.log"
    fi
    if as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null; then
        return 0
    fi
    if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 start \
        -o "-p $port -c listen_addresses=127.0.0.1 -k $dir/socket" >/dev/null; then
        echo "database.sh: PostgreSQL did not start on port $port" >&2
        tail -n 20 "$dir/data/server.log" >&2 || true
        exit 1
    fi
    if ! as_owner "$bin/psql" -qAt -d "$(conninfo "$port" | sed "s/dbname=$database/dbname=postgres/")" \
        -c "select 1 from pg_database where datname = '$database'" | grep -q 1; then
        as_owner "$bin/createdb" -h 127.0.0.1 -p "$port" -U "$user" "$database"
    fi
}

stop() {
    local dir="$1" mode="$2"
    [[ -f "$dir/data/postmaster.pid" ]] || return 0
    as_owner "$bin/pg_ctl" -D "$dir/data" -m "$mode" -w -t 60 stop >/dev/null
}

case "${1:-}" in
    start) (($# == 3)) || usage; start "$2" "$3" ;;
    stop) (($# == 2)) || usage; stop "$2" fast ;;
    crash) (($# == 2)) || usage; stop "$2" immediate ;;
    conninfo) (($# == 2)) || usage; conninfo "$2" ;;
    *) usage ;;
esac
