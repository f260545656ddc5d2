"""The system's time zone database read by an independent reader (Python's
zoneinfo), for the widget's zone test: for each zone, the offset at noon UTC
of each day, run-length coded as [[first day, offset in minutes], ...], and
every transition in the span with the offsets one minute before, at and one
minute after it.

stdin: {"zones": [...], "start": ms of the first noon, "days": n}
stdout: {zone: {"noons": [...], "around": [[ms, [before, at, after]], ...]}}
"""
import json
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

MINUTE = timedelta(minutes=1)


def offset(tz, t):
    return round(t.astimezone(tz).utcoffset().total_seconds() / 60)


def transitions(tz, start, end):
    """Every instant in [start, end] where the offset changes, to the minute."""
    out = []
    t = start
    prev = offset(tz, t)
    step = timedelta(hours=6)
    while t < end:
        u = min(t + step, end)
        now = offset(tz, u)
        if now != prev:
            lo, hi = t, u
            while hi - lo > MINUTE:
                mid = lo + (hi - lo) / 2
                mid = mid.replace(second=0, microsecond=0)
                if mid <= lo:
                    mid = lo + MINUTE
                if offset(tz, mid) == prev:
                    lo = mid
                else:
                    hi = mid
            out.append(hi)
        t, prev = u, now
    return out


def main():
    q = json.load(sys.stdin)
    start = datetime.fromtimestamp(q["start"] / 1000, timezone.utc)
    end = start + timedelta(days=q["days"] - 1)
    answer = {}
    for name in q["zones"]:
        tz = ZoneInfo(name)
        noons = []
        for d in range(q["days"]):
            off = offset(tz, start + timedelta(days=d))
            if not noons or noons[-1][1] != off:
                noons.append([d, off])
        around = [
            [int(t.timestamp() * 1000), [offset(tz, t - MINUTE), offset(tz, t), offset(tz, t + MINUTE)]]
            for t in transitions(tz, start, end)
        ]
        answer[name] = {"noons": noons, "around": around}
    json.dump(answer, sys.stdout)


main()
