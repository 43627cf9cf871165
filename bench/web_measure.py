#!/usr/bin/env python3
"""Measures the web build in headless Chromium: the download sizes, the time
from opening the page to the settings dialog (music and program loaded), and
the frame rate of the show once started.

Usage: bench/web_measure.py [--site build/web/bin] [--seconds 10] [--runs 3]"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402
from web_tests import Site, click_dialog_control  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default="build/web/bin", help="the web build's bin/ folder")
    parser.add_argument("--seconds", type=float, default=10, help="how long to count frames")
    parser.add_argument("--runs", type=int, default=3, help="page loads to time")
    args = parser.parse_args()

    for name in sorted(os.listdir(args.site)):
        print(f"{name:36} {os.path.getsize(os.path.join(args.site, name)) / 1e6:8.3f} MB")

    site = Site(args.site)
    try:
        load_times, rates = [], []
        for _ in range(args.runs):
            with cdp.Browser() as browser:
                started = time.time()
                browser.navigate(site.url)
                browser.wait_for("window.ombrixPage && ombrixPage.state === 'dialog'", timeout=120)
                load_times.append(time.time() - started)
                click_dialog_control(browser, "OK")
                browser.wait_for("ombrixPage.state === 'show'", timeout=30)
                time.sleep(1)
                first = browser.evaluate("[ombrixPage.frames, performance.now()]")
                time.sleep(args.seconds)
                last = browser.evaluate("[ombrixPage.frames, performance.now()]")
                rates.append((last[0] - first[0]) * 1000 / (last[1] - first[1]))
        print(f"page to dialog: median {statistics.median(load_times):.2f} s of {args.runs} "
              f"({', '.join(f'{t:.2f}' for t in load_times)})")
        print(f"frame rate: median {statistics.median(rates):.1f} frames/s over {args.seconds:.0f} s "
              f"({', '.join(f'{r:.1f}' for r in rates)})")
    finally:
        site.close()


if __name__ == "__main__":
    main()
