#!/usr/bin/python3
"""A second, separate check of a video's flashes, written apart from the
capture tool's analysis (platform/capture/flash_analysis.*) and sharing no
code with it: frames come from ffmpeg as raw RGB, the arithmetic is numpy's.

It reads the three-flashes rule (WCAG 2.3.1) with red read strictly:
  - general: relative luminance (sRGB linearised, 0.2126 R + 0.7152 G +
    0.0722 B) swinging by 0.1 or more, the darker side below 0.8;
  - red, strictly: each pixel's (R - G - B) x 320 (linear light) while it is
    a saturated red, R / (R + G + B) >= 0.8, and 0 while it is not; a red
    transition is a swing of that by more than 20;
  - the measures are averaged over blocks of 4 x 4 pixels; a block's
    transitions are its swings between peaks and valleys (a peak or valley
    holds until the measure has come back from it by the threshold);
  - a second's flashes are the largest k such that the blocks with 2k or more
    transitions within the last second cover more than a quarter of some
    10-degree field (341 x 256 pixels of 1024 x 768, scaled to the frame).

Usage: flash_check.py VIDEO [--fps N] [--limit K]
Prints each second's most flashes (general, strict red), the maxima, and
PASS when no second has more than K (default 3); exit status 0 for PASS,
1 for FAIL, 2 for a bad command line or an unreadable video.
"""
import argparse
import json
import subprocess
import sys

import numpy as np

BLOCK = 4


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=width,height,r_frame_rate", "-of", "json", path],
        check=True, capture_output=True, text=True).stdout
    stream = json.loads(out)["streams"][0]
    num, den = stream["r_frame_rate"].split("/")
    return stream["width"], stream["height"], float(num) / float(den)


def linear_table():
    c = np.arange(256, dtype=np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4).astype(np.float32)


class Swings:
    """Peak-and-valley transitions of one measure, every block at once."""

    def __init__(self, shape, threshold, strictly_more, darker_below=None):
        self.threshold = threshold
        self.strictly_more = strictly_more
        self.darker_below = darker_below
        self.anchor = None                  # the last peak or valley
        self.run = np.zeros(shape, np.float32)   # the furthest point of the swing under way
        self.way = np.zeros(shape, np.int8)      # +1 rising, -1 falling, 0 not yet moved
        self.done = np.zeros(shape, bool)        # the swing under way has counted

    def far(self, a, b):
        d = np.abs(a - b)
        return d > self.threshold if self.strictly_more else d >= self.threshold

    def step(self, value):
        """The blocks whose swing qualifies with this frame."""
        if self.anchor is None:
            self.anchor = value.copy()
            self.run = value.copy()
            return np.zeros(value.shape, bool)
        # First move away from the start.
        start = (self.way == 0) & self.far(value, self.anchor)
        self.way[start] = np.where(value[start] > self.anchor[start], 1, -1)
        self.run[start] = value[start]
        # Further the same way.
        further = (self.way != 0) & ~start & ((value - self.run) * self.way > 0)
        self.run[further] = value[further]
        # Back from the furthest point by the threshold: it was a peak or valley.
        back = (self.way != 0) & ~start & ~further & self.far(value, self.run)
        self.anchor[back] = self.run[back]
        self.run[back] = value[back]
        self.way[back] = -self.way[back]
        self.done[back] = False
        # A swing counts once, when it is big enough (and dark enough, for luminance).
        big = (self.way != 0) & ~self.done & self.far(self.run, self.anchor)
        if self.darker_below is not None:
            big &= np.minimum(self.run, self.anchor) < self.darker_below
        self.done |= big
        return big


def covers_quarter_field(mask, field_blocks, quarter_area_blocks):
    """Whether the marked blocks cover more than a quarter of some field."""
    rows, cols = mask.shape
    fr, fc = min(field_blocks[0], rows), min(field_blocks[1], cols)
    if mask.sum() <= quarter_area_blocks:
        return False
    s = np.zeros((rows + 1, cols + 1), np.int32)
    s[1:, 1:] = mask.astype(np.int32).cumsum(0).cumsum(1)
    windows = s[fr:, fc:] - s[:-fr, fc:] - s[fr:, :-fc] + s[:-fr, :-fc]
    return windows.max() > quarter_area_blocks


def most_flashes(counts, field_blocks, quarter_area_blocks):
    k = 0
    while covers_quarter_field(counts >= 2 * (k + 1), field_blocks, quarter_area_blocks):
        k += 1
    return k


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("video")
    parser.add_argument("--fps", type=float, help="frames a second (default: the video's)")
    parser.add_argument("--limit", type=int, default=3, help="most flashes a second that pass (default 3)")
    args = parser.parse_args()
    try:
        width, height, rate = probe(args.video)
    except (subprocess.CalledProcessError, KeyError, IndexError, ValueError) as error:
        print(f"flash_check: cannot read {args.video}: {error}", file=sys.stderr)
        return 2
    fps = args.fps or rate
    rows, cols = height // BLOCK, width // BLOCK
    field_w = 341.0 * width / 1024.0
    field_h = 256.0 * height / 768.0
    field_blocks = (int(round(field_h / BLOCK)), int(round(field_w / BLOCK)))
    quarter_area_blocks = field_w * field_h / 4.0 / (BLOCK * BLOCK)
    linear = linear_table()

    general = Swings((rows, cols), 0.1, False, darker_below=0.8)
    red = Swings((rows, cols), 20.0, True)
    window = int(fps) + 1
    marks = np.zeros((window, 2, rows, cols), np.uint8)
    times = np.full(window, -1e18)

    ffmpeg = subprocess.Popen(["ffmpeg", "-v", "error", "-i", args.video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                              stdout=subprocess.PIPE)
    frame_bytes = width * height * 3
    seconds = {}
    n = 0
    while True:
        data = ffmpeg.stdout.read(frame_bytes)
        if len(data) < frame_bytes:
            break
        rgb = np.frombuffer(data, np.uint8).reshape(height, width, 3)[:rows * BLOCK, :cols * BLOCK]
        lin = linear[rgb]
        r, g, b = lin[..., 0], lin[..., 1], lin[..., 2]
        luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b
        total = r + g + b
        strict = np.where((total > 0) & (r >= 0.8 * total), (r - g - b) * 320.0, 0.0)

        def blocks(values):
            return values.reshape(rows, BLOCK, cols, BLOCK).mean(axis=(1, 3)).astype(np.float32)

        now_ms = n * 1000.0 / fps
        slot = n % window
        marks[slot, 0] = general.step(blocks(luminance))
        marks[slot, 1] = red.step(blocks(strict))
        times[slot] = now_ms
        # The transitions of the frames shown within the last second.
        counts = marks[times > now_ms - 1000.0 + 1e-6].sum(axis=0, dtype=np.int32)
        second = int(now_ms // 1000)
        g_flashes = most_flashes(counts[0], field_blocks, quarter_area_blocks)
        r_flashes = most_flashes(counts[1], field_blocks, quarter_area_blocks)
        best = seconds.get(second, (0, 0))
        seconds[second] = (max(best[0], g_flashes), max(best[1], r_flashes))
        n += 1
    ffmpeg.wait()
    if n == 0:
        print(f"flash_check: no frames in {args.video}", file=sys.stderr)
        return 2
    print("second,general_flashes,strict_red_flashes")
    for second in sorted(seconds):
        print(f"{second},{seconds[second][0]},{seconds[second][1]}")
    most_general = max(v[0] for v in seconds.values())
    most_red = max(v[1] for v in seconds.values())
    verdict = "PASS" if max(most_general, most_red) <= args.limit else "FAIL"
    print(f"flash_check: {n} frames at {fps:g} fps, {width} x {height}: most flashes a second: "
          f"general {most_general}, strict red {most_red}: {verdict} (limit {args.limit})")
    return 0 if verdict == "PASS" else 1


if __name__ == "__main__":
    sys.exit(main())
