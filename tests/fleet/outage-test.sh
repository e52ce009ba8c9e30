#!/usr/bin/env bash
# A recorder, a broker, the collector and a database on loopback for a few minutes, while the
# broker is stopped and started twice, the collector killed once, the database crashed once
# and the recorder killed once; then the database must hold every number the recorder had
# delivered to the broker exactly once, and a sample for every 100 ms tick apart from the
# recorder's own downtime.
#   tests/fleet/outage-test.sh VANTRELD VANTREL_COLLECT [PAUSE_SECONDS]
# PAUSE_SECONDS (default 15) is the time between two faults; the run takes about 12 of them.
# Exits 77 (skipped) when VANTRELD cannot publish. The broker is stopped with SIGTERM: Mosquitto
# keeps its queues on disk only at shutdown and autosave, so SIGKILL would lose messages it has
# acknowledged to the recorder whatever the collector does.
set -euo pipefail

vantreld="$1"
collect="$2"
pause="${3:-15}"
fleet="$(cd "$(dirname "$0")" && pwd)"
recorder_id=fleet-1
# Generous safety nets for a crowded machine and sanitizer builds; the waits end on events.
patience=180

if ! "$vantreld" --help | grep -q -- --publish; then
    echo "outage-test: $vantreld has no --publish: skipped"
    exit 77
fi

work="$(mktemp -d)"
broker_port="$("$fleet/free-port.sh")"
database_port="$("$fleet/free-port.sh")"
web_port="$("$fleet/free-port.sh")"
conninfo="$("$fleet/database.sh" conninfo "$database_port")"
broker_url="mqtt://127.0.0.1:$broker_port"
recorder_pid=""
collector_pid=""

cleanup() {
    for pid in "$recorder_pid" "$collector_pid"; do
        [[ -n "$pid" ]] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    "$fleet/broker.sh" stop "$work/broker" || true
    "$fleet/database.sh" stop "$work/database" || true
    if [[ "${KEEP_WORK:-}" == 1 ]]; then
        echo "outage-test: files kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

say() { echo "outage-test: $(date -u +%H:%M:%S) $*"; }

sql() { psql -qAtX -d "$conninfo" -c "$1" 2>/dev/null; }

rows() { sql "select count(*) from samples where recorder_id = '$recorder_id'" || echo 0; }

# wait_rows_beyond N: waits until the collector has stored more than N samples.
wait_rows_beyond() {
    local deadline=$((SECONDS + patience))
    until (($(rows) > $1)); do
        if ((SECONDS > deadline)); then
            say "no samples stored beyond $1 in $patience s"
            tail -n 20 "$work/collector.log" "$work/recorder.err" >&2 || true
            exit 1
        fi
        sleep 0.2
    done
}

# Waits a phase out, then until rows arrive again: the next fault hits a running fleet.
settle() {
    sleep "$pause"
    wait_rows_beyond "$(rows)"
}

start_recorder() {
    "$vantreld" --data "$work/recorder" --html "$work/recorder" --publish "$broker_url" \
        2>>"$work/recorder.err" &
    recorder_pid=$!
}

start_collector() {
    "$collect" --mqtt "$broker_url" --db "$conninfo" --client-id outage-test \
        2>>"$work/collector.log" &
    collector_pid=$!
}

stop_broker_a_while() {
    say "broker stopped"
    "$fleet/broker.sh" stop "$work/broker"
    sleep 5
    "$fleet/broker.sh" start "$work/broker" "$broker_port"
}

mkdir -p "$work/recorder"
cat >"$work/recorder/config.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<VTR1>
 <CFG_TYPE><COMM>Demo</COMM></CFG_TYPE>
 <CFG_WEB><PORT>$web_port</PORT></CFG_WEB>
 <CFG_REC><SPEED>100ms</SPEED></CFG_REC>
</VTR1>
XML
echo "recorder = $recorder_id" >"$work/recorder/publish.conf"

"$fleet/broker.sh" start "$work/broker" "$broker_port"
"$fleet/database.sh" start "$work/database" "$database_port"
start_collector
start_recorder
say "recorder, broker on $broker_port, collector and database on $database_port started"
wait_rows_beyond 0
settle

stop_broker_a_while
settle

say "collector killed"
# The shell's own "Killed" notice is no news here.
{ kill -KILL "$collector_pid"; wait "$collector_pid"; } 2>/dev/null || true
sleep 5
start_collector
settle

say "database crashed"
"$fleet/database.sh" crash "$work/database"
sleep 5
"$fleet/database.sh" start "$work/database" "$database_port"
settle

say "recorder killed"
{ kill -KILL "$recorder_pid"; wait "$recorder_pid"; } 2>/dev/null || true
sleep 3
start_recorder
settle

stop_broker_a_while
settle

say "recorder stopped"
kill -TERM "$recorder_pid"
wait "$recorder_pid" || true
recorder_pid=""
# What the broker acknowledged to the recorder: the collector owes the database all of it.
delivered="$(cat "$work/recorder/SPOOL/acked")"
deadline=$((SECONDS + patience))
until (($(sql "select coalesce(max(seq), 0) from samples where recorder_id = '$recorder_id'") >= delivered)); do
    if ((SECONDS > deadline)); then
        say "the database never reached number $delivered"
        break
    fi
    sleep 0.2
done

numbers="select seq from samples where recorder_id = '$recorder_id'
          union all select seq from events where recorder_id = '$recorder_id'
          union all select seq from report_rows where recorder_id = '$recorder_id'"
read -r count distinct first last <<<"$(sql "select count(*), count(distinct seq), min(seq), max(seq)
    from ($numbers) n" | tr '|' ' ')"
# Steps between consecutive samples other than one tick; only the recorder's own downtime
# may make one.
odd_steps="$(sql "select count(*) from (select ts - lag(ts) over (order by seq) as step
    from samples where recorder_id = '$recorder_id') s where step <> interval '100 ms'")"
backwards="$(sql "select count(*) from (select ts - lag(ts) over (order by seq) as step
    from samples where recorder_id = '$recorder_id') s where step <= interval '0'")"
broker_outages="$(grep -c 'Broker .* unavailable' "$work/collector.log" || true)"
database_outages="$(grep -c 'Database unavailable' "$work/collector.log" || true)"

say "numbers $first..$last: $count rows, $distinct distinct; delivered to the broker: $delivered"
say "samples: $(rows); steps other than 100 ms: $odd_steps; steps backwards: $backwards"
say "collector log: $broker_outages broker outages, $database_outages database outages"
failed=0
check() {
    if ! eval "$1"; then
        say "FAILED: $2"
        failed=1
    fi
}
check '((first == 1))' "the first number is $first, not 1"
check '((count == distinct && count == last - first + 1))' "numbers missing or repeated"
check '((last >= delivered))' "numbers up to $delivered were delivered, the database ends at $last"
check '((odd_steps <= 1 && backwards == 0))' "ticks missing or out of order"
check '((broker_outages >= 2 && database_outages >= 1))' "outages missing from the collector log"
if ((failed)); then
    KEEP_WORK=1
    exit 1
fi
say "passed"
