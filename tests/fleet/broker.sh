#!/usr/bin/env bash
# A Mosquitto broker for tests, in its own folder, on a loopback port, with persistence on:
#   tests/fleet/broker.sh start DIR PORT   starts it and returns once it accepts connections
#   tests/fleet/broker.sh stop DIR         SIGTERM: the broker saves its queues and exits
#   tests/fleet/broker.sh kill DIR         SIGKILL: whatever it held only in memory is gone
# Mosquitto 2.0 writes its persistence file at shutdown and every autosave_interval seconds,
# so only "stop" keeps every message it acknowledged; "kill" shows what a crash loses.
set -euo pipefail

usage() {
    echo "usage: $0 start DIR PORT | stop DIR | kill DIR" >&2
    exit 2
}

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1"); }
gone() { ! kill -0 "$1"; }

start() {
    local dir="$1" port="$2"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    # Queues are unbounded: a collector that is away for minutes gets all of its share back.
    cat >"$dir/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence true
persistence_location $dir/
autosave_interval 30
max_queued_messages 0
max_inflight_messages 1000
pid_file $dir/mosquitto.pid
log_dest file $dir/mosquitto.log
log_type error
log_type warning
log_type notice
user $(id -un)
CONF
    rm -f "$dir/mosquitto.pid"
    mosquitto -d -c "$dir/mosquitto.conf" >>"$dir/mosquitto.log" 2>&1
    if ! wait_until 20 accepts "$port"; then
        echo "broker.sh: mosquitto does not accept connections on port $port" >&2
        tail -n 20 "$dir/mosquitto.log" >&2 || true
        exit 1
    fi
}

signal() {
    local dir="$1" sig="$2" pid
    [[ -f "$dir/mosquitto.pid" ]] || return 0
    pid="$(cat "$dir/mosquitto.pid")"
    kill "-$sig" "$pid" 2>/dev/null || true
    if ! wait_until 30 gone "$pid"; then
        echo "broker.sh: mosquitto $pid did not exit" >&2
        exit 1
    fi
    rm -f "$dir/mosquitto.pid"
}

case "${1:-}" in
    start) (($# == 3)) || usage; start "$2" "$3" ;;
    stop) (($# == 2)) || usage; signal "$2" TERM ;;
    kill) (($# == 2)) || usage; signal "$2" KILL ;;
    *) usage ;;
esac
