#!/usr/bin/env python3
"""Measures the web build in headless Chromium and Firefox, watched gently
and as made (the photosensitivity warning answered at once): the download
sizes; over a throttled network (10 Mbit/s shared by every answer, each
answer 40 ms late), the time from opening the page to the settings dialog and
from OK to the first sound heard; on localhost, the frame rate, the 99th
percentile of the time between frames and the audio worklet's underruns
(render quanta it found empty) over a run of the show, and the page to the
dialog there. Run it on an idle machine: the figures are the browsers' own
timing of a real-time show.

The throttled loads are made with the program's files gzipped, as a host
that compresses them (README, "Publishing the page") sends them, and again
without.

Usage: bench/web_measure.py [--site build/web/bin] [--browsers chromium,firefox]
                            [--runs 3] [--seconds 60]"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser as browsers  # noqa: E402
from site_server import ShapedSite  # noqa: E402
from web_tests import click_dialog_control  # noqa: E402

MBIT = 1_000_000 / 8
RATE = 10 * MBIT  # bytes per second
LATENCY = 0.040

# Every present's time, kept by the page's own call (the backend calls
# ombrixPage.framePresented once a frame).
RECORD_FRAMES = """(() => {
    window.benchFrames = [];
    const presented = ombrixPage.framePresented.bind(ombrixPage);
    ombrixPage.framePresented = () => { window.benchFrames.push(performance.now()); presented(); };
})()"""


def answer_warning(browser, gentle):
    browser.wait_for("window.ombrixPage && document.getElementById('warning') && "
                     "!document.getElementById('warning').hidden", timeout=120, what="the warning")
    browser.click_element("#watch-gently" if gentle else "#watch-as-made")
    browser.wait_for("window.ombrixPage && ombrixPage.state === 'dialog'", timeout=120, what="the dialog")


def load(name, url, gentle):
    """Page to dialog, and OK to the first sound, in seconds."""
    with browsers.launch(name) as browser:
        browser.navigate(url)
        answer_warning(browser, gentle)
        to_dialog = browser.evaluate("ombrixPage.dialogShownAt") / 1000
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.audio() && ombrixPage.audio().firstSoundAt !== null && ombrixPage.dialogClosedAt",
                         timeout=60, what="the first sound")
        to_sound = browser.evaluate("ombrixPage.audio().firstSoundAt - ombrixPage.dialogClosedAt") / 1000
        return to_dialog, to_sound


def show_run(name, url, seconds, gentle):
    """Page to dialog (s), frames per second, the 99th percentile of the frame
    time (ms), underruns."""
    with browsers.launch(name) as browser:
        browser.navigate(url)
        answer_warning(browser, gentle)
        to_dialog = browser.evaluate("ombrixPage.dialogShownAt") / 1000
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show' && ombrixPage.audio() && ombrixPage.audio().played > 0",
                         timeout=30, what="the show with its sound")
        time.sleep(1)
        underruns_before = browser.evaluate("ombrixPage.audio().underruns")
        browser.evaluate(RECORD_FRAMES)
        time.sleep(seconds)
        frames = browser.evaluate("window.benchFrames")
        underruns = browser.evaluate("ombrixPage.audio().underruns") - underruns_before
    gaps = sorted(b - a for a, b in zip(frames, frames[1:]))
    rate = (len(frames) - 1) * 1000 / (frames[-1] - frames[0])
    p99 = gaps[min(len(gaps) - 1, int(0.99 * len(gaps)))]
    return to_dialog, rate, p99, underruns


def describe(values, unit, digits=2):
    return f"median {statistics.median(values):.{digits}f} {unit} ({', '.join(f'{v:.{digits}f}' for v in values)})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default="build/web/bin", help="the web build's bin/ folder")
    parser.add_argument("--browsers", default=",".join(browsers.BROWSERS), help="comma-separated")
    parser.add_argument("--runs", type=int, default=3, help="throttled page loads per browser and setting")
    parser.add_argument("--seconds", type=float, default=60, help="how long the show runs on localhost")
    args = parser.parse_args()

    for name in sorted(os.listdir(args.site)):
        print(f"{name:36} {os.path.getsize(os.path.join(args.site, name)) / 1e6:8.3f} MB")

    for name in args.browsers.split(","):
        for gentle in (True, False):
            way = "gently" if gentle else "as made"
            print(f"\n== {name}, {way}", flush=True)
            for compress in (True, False):
                site = ShapedSite(args.site, rate=RATE, latency=LATENCY, compress=compress)
                try:
                    loads = [load(name, site.url, gentle) for _ in range(args.runs)]
                finally:
                    site.close()
                how = "gzipped program" if compress else "nothing compressed"
                print(f"10 Mbit/s, 40 ms, {how}: page to dialog {describe([l[0] for l in loads], 's')}")
                print(f"10 Mbit/s, 40 ms, {how}: OK to first sound {describe([l[1] for l in loads], 's')}",
                      flush=True)
            site = ShapedSite(args.site)
            try:
                to_dialog, rate, p99, underruns = show_run(name, site.url, args.seconds, gentle)
            finally:
                site.close()
            print(f"localhost: page to dialog {to_dialog:.2f} s; {args.seconds:.0f} s of the show: {rate:.1f} "
                  f"frames/s, frame time p99 {p99:.1f} ms, {underruns} underruns", flush=True)


if __name__ == "__main__":
    main()
