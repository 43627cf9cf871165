#!/usr/bin/env python3
"""Prints the spectrum readings of an ombrix-capture trace, one a line:
the clock reading before it, then bins 55 and 141 (the bins the tests'
tones sit on) and the largest of the bins the program reads."""
import json
import sys

clock = 0
with open(sys.argv[1]) as trace:
    for line in trace:
        call = json.loads(line)
        if call.get("call") == "timeGetTime":
            clock = call["ret"]
        elif call.get("call") == "BASS_ChannelGetData":
            bins = call["bins"]
            print(clock, bins["55"], bins["141"], max(bins.values()))
