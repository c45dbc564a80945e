#!/usr/bin/env python3
"""Checks that a recording holds every frame the simulator's log says it sent while the
recording was made: from the first frame found in it to the last, none is missing.

    frames_kept.py SIM_LOG RECORDING journal|csv [--least N]
"""
import json
import sys


def frame_bytes(text):
    # The log writes each byte as the character of the same code.
    return text.encode("latin-1")


def device_lines(recording, kind):
    data = open(recording, "rb").read()
    if kind == "journal":
        return data  # the journal keeps the device's lines as they came, between its headers
    # A trace CSV has the poll's time before each line ("2027-01-04 18.28.41, A,D,...") and
    # writes the sum line's letter "ABC".
    lines = [line.split(b", ", 1)[-1] for line in data.splitlines(keepends=True)]
    return b"".join(b"T," + line[4:] if line.startswith(b"ABC,") else line for line in lines)


def main(arguments):
    if len(arguments) < 3 or arguments[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if arguments and arguments[0] in ("-h", "--help") else 2
    log, recording, kind = arguments[:3]
    least = int(arguments[4]) if len(arguments) > 4 and arguments[3] == "--least" else 5
    frames = [json.loads(line) for line in open(log, encoding="utf-8") if line.strip()]
    lines = device_lines(recording, kind)
    present = [frame_bytes(frame["text"]) in lines for frame in frames]
    if True not in present:
        print(f"{kind}: none of the {len(frames)} frames sent is in {recording}")
        return 1
    first = present.index(True)
    last = len(present) - 1 - present[::-1].index(True)
    missing = [frames[i]["frame"] for i in range(first, last + 1) if not present[i]]
    print(f"{kind}: {last - first + 1} frames sent while it was read "
          f"(frames {frames[first]['frame']} to {frames[last]['frame']}), {len(missing)} missing"
          + (f": {missing[:20]}" if missing else ""))
    return 1 if missing or last - first + 1 < least else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
