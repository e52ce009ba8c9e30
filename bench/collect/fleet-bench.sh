#!/usr/bin/env bash
# The collector's load rate into PostgreSQL beside a plain COPY of the same rows:
#   fleet-bench.sh VANTREL_COLLECT
# Environment: FLEET_RECORDERS (default 4) simulated recorders, FLEET_RUNS (default 1) runs.
# Each run starts a Mosquitto broker and a PostgreSQL cluster of its own (tests/fleet/) and
#   1. queues one hour of samples per recorder (36,000 ticks, in messages of 50 items as a
#      recorder sends while it drains its spool) while the collector is away, then times the
#      collector storing all of them: the drain of one hour's outage;
#   2. does the same with ten minutes per recorder in messages of one item (the live feed);
#   3. times "\copy samples from" of the rows of 1 after emptying the table: the peer.
set -euo pipefail

collect="$1"
here="$(cd "$(dirname "$0")" && pwd)"
fleet="$here/../../tests/fleet"
recorders="${FLEET_RECORDERS:-4}"
runs="${FLEET_RUNS:-1}"
hour=36000
live=6000
patience=900

now() { date +%s.%N; }
# rate ROWS START: rows per second since START.
rate() { awk -v rows="$1" -v start="$2" -v end="$(now)" 'BEGIN { print rows / (end - start) }'; }

work=""
# Whatever ends the script stops the peers of the run.
cleanup() {
    [[ -n "$work" ]] || return 0
    "$fleet/broker.sh" stop "$work/broker" || true
    "$fleet/database.sh" stop "$work/database" || true
    rm -rf "$work"
}
trap cleanup EXIT

# one_run: sets drain_rate, live_rate and copy_rate (rows per second).
one_run() {
    local broker_port database_port conninfo url collector_pid
    work="$(mktemp -d)"
    broker_port="$("$fleet/free-port.sh")"
    database_port="$("$fleet/free-port.sh")"
    conninfo="$("$fleet/database.sh" conninfo "$database_port")"
    url="tcp://127.0.0.1:$broker_port"
    "$fleet/broker.sh" start "$work/broker" "$broker_port"
    "$fleet/database.sh" start "$work/database" "$database_port"

    sql() { psql -qAtX -d "$conninfo" -c "$1"; }
    start_collector() {
        "$collect" --mqtt "$url" --db "$conninfo" --client-id bench >/dev/null 2>>"$work/collector.log" &
        collector_pid=$!
    }
    stop_collector() {
        kill -TERM "$collector_pid"
        wait "$collector_pid"
    }
    # queue PREFIX COUNT ITEMS: publishes COUNT samples per recorder while no collector runs.
    queue() {
        local pids=()
        for ((r = 1; r <= recorders; r++)); do
            "$here/fleet-load.py" "$1$r" "$2" "$3" |
                mosquitto_pub -l -q 1 -p "$broker_port" -t "vantrel/$1$r/samples" &
            pids+=($!)
        done
        wait "${pids[@]}"
    }
    # drain PREFIX COUNT: starts the collector and prints rows per second until all are stored.
    drain() {
        local expected=$((recorders * $2)) start deadline
        start="$(now)"
        start_collector
        deadline=$((SECONDS + patience))
        until (($(sql "select count(*) from samples where recorder_id like '$1%'") >= expected)); do
            ((SECONDS < deadline)) || { echo "fleet-bench: rows missing" >&2; exit 1; }
            sleep 0.05
        done
        rate "$expected" "$start"
        stop_collector
    }

    # The session and the schema exist before anything is queued.
    start_collector
    until grep -q "Broker .* connected" "$work/collector.log" 2>/dev/null; do sleep 0.05; done
    stop_collector

    queue hour- "$hour" 50
    local start
    drain_rate="$(drain hour- "$hour")"
    queue live- "$live" 1
    live_rate="$(drain live- "$live")"

    sql "\\copy (select * from samples where recorder_id like 'hour-%') to '$work/rows.copy'"
    sql "truncate samples"
    start="$(now)"
    sql "\\copy samples from '$work/rows.copy'"
    copy_rate="$(rate $((recorders * hour)) "$start")"
    cleanup
    work=""
}

echo "fleet: $recorders recorders; one hour = $hour samples of 36 channels per recorder"
for ((run = 1; run <= runs; run++)); do
    one_run
    awk -v run="$run" -v drain="$drain_rate" -v live="$live_rate" -v copy="$copy_rate" \
        -v rows=$((recorders * hour)) 'BEGIN {
        printf "run %d: drain of one hour (50 items a message) %.0f rows/s (%.1f s); ", run,
            drain, rows / drain
        printf "live messages (1 item) %.0f rows/s; plain COPY %.0f rows/s; drain / COPY %.2f\n",
            live, copy, drain / copy }'
done
