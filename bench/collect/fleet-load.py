#!/usr/bin/env python3
"""Prints a recorder's samples messages in the MQTT payload format, one message a line (for
mosquitto_pub -l): fleet-load.py RECORDER COUNT ITEMS_PER_MESSAGE.

The samples are 100 ms ticks from 2026-12-14 00:00:00 UTC numbered from 1, with the 36
channels of a recorder (16 AI, 2 DI, 16 OI, 2 DO) and values that change with every tick.
"""
import datetime
import json
import sys

CHANNELS = ([("AI%d" % n, "Input %d" % n, "m3/h") for n in range(1, 17)] +
            [("DI%d" % n, "Door %d" % n, "") for n in range(1, 3)] +
            [("OI%d" % n, "Sum %d" % n, "m3") for n in range(1, 17)] +
            [("DO%d" % n, "Alarm %d" % n, "") for n in range(1, 3)])
START = datetime.datetime(2026, 12, 14, tzinfo=datetime.timezone.utc)
TICK = datetime.timedelta(milliseconds=100)


def item(seq):
    ts = (START + (seq - 1) * TICK).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"
    analog = ["%.3f" % ((seq * 7 + c * 13) % 1000 / 10.0) for c in range(16)]
    digital = [str((seq >> c) & 1) for c in range(2)]
    values = analog + digital + analog + digital
    return '{"seq":%d,"ts":"%s","values":[%s]}' % (seq, ts, ",".join(values))


def main():
    recorder, count, per_message = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    head = json.dumps({"v": 1, "recorder": recorder, "kind": "samples",
                       "channels": [{"id": i, "name": n, "unit": u} for i, n, u in CHANNELS]},
                      separators=(",", ":"))[:-1]
    out = sys.stdout
    for first in range(1, count + 1, per_message):
        last = min(first + per_message, count + 1)
        out.write(head + ',"items":[' + ",".join(item(s) for s in range(first, last)) + "]}\n")


if __name__ == "__main__":
    main()
