#!/usr/bin/env python3
"""Noise per channel and a residual distribution of a telescope plane, with numpy and matplotlib.

    python3 examples/python/noise_and_residuals.py [--out noise_residuals.png] [--norrik PATH]

Simulates a pedestal run and a signal run (with its truth) with `norrik simulate`, calibrates the
pedestal run from Python, finds the signal-to-noise hits with `norrik signal --calibration --tree`
and reads the hit tree and the truth back with norrik.open. The residual of a plane is the
charge-weighted centre of its hits, along the coordinate its strips measure, less the point where
the simulated particle crossed it.
"""
import argparse
import pathlib
import shutil
import subprocess
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import norrik  # noqa: E402

PLANE = (7, 1)           # telescope plane 1: its strips measure x
MEASURES = {1: "x", 2: "y", 3: "x", 4: "y"}


def simulate(norrik_command, folder, records):
    for args in (["simulate", "ped.raw", "--type", "pedestal", "--records", "400", "--seed", "1",
                  "--dead-rate", "0.01", "--noisy-rate", "0.01"],
                 ["simulate", "sig.raw", "--records", str(records), "--seed", "2", "--truth", "truth.root"]):
        subprocess.run([norrik_command, *args], cwd=folder, check=True, capture_output=True)
    calibration = norrik.calibrate(folder / "ped.raw")
    calibration.write(folder / "calib.root")
    subprocess.run([norrik_command, "signal", "sig.raw", "--calibration", "calib.root", "--tree", "hits.root"],
                   cwd=folder, check=True, capture_output=True)
    return calibration


def residuals(folder, plane):
    family, detector = plane
    coordinate = MEASURES[detector]
    hits = norrik.open(folder / "hits.root")["hits"].arrays(["family", "detector", "value", coordinate])
    truth = norrik.open(folder / "truth.root")["truth"].arrays(
        ["cross_family", "cross_detector", "cross_detected", f"cross_{coordinate}"])
    found = []
    for record in range(len(hits["family"])):
        on_plane = (hits["family"][record] == family) & (hits["detector"][record] == detector)
        crossed = ((truth["cross_family"][record] == family) & (truth["cross_detector"][record] == detector)
                   & (truth["cross_detected"][record] == 1))
        if not on_plane.any() or crossed.sum() != 1:
            continue
        charge = hits["value"][record][on_plane]
        measured = np.sum(charge * hits[coordinate][record][on_plane]) / np.sum(charge)
        found.append(measured - truth[f"cross_{coordinate}"][record][crossed][0])
    return np.array(found), coordinate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="noise_residuals.png")
    parser.add_argument("--norrik", default=shutil.which("norrik") or "norrik", help="the norrik command")
    parser.add_argument("--records", type=int, default=2000, help="signal records")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        calibration = simulate(args.norrik, folder, args.records)
        residual, coordinate = residuals(folder, PLANE)

    figure, (noise_axes, residual_axes) = plt.subplots(1, 2, figsize=(12, 4.5), layout="constrained")
    for detector in (1, 2, 3, 4):
        calib = calibration[(7, detector)]
        channels = np.arange(calib.channels)
        noise_axes.step(channels, calib.noise, where="mid", lw=0.8, label=f"telescope plane {detector}")
        bad = ~calib.good
        noise_axes.plot(channels[bad], calib.noise[bad], "kx", ms=5)
    noise_axes.plot([], [], "kx", label="dead or noisy channel")
    noise_axes.set(xlabel="channel", ylabel="noise (ADC counts)", title=f"Noise per channel, run {calibration.run}",
                   xlim=(0, calibration[(7, 1)].channels))
    noise_axes.set_ylim(0, 1.3 * noise_axes.get_ylim()[1])
    noise_axes.legend(fontsize=8, loc="upper left", ncol=3)

    microns = 1000 * residual
    counts, edges, _ = residual_axes.hist(microns, bins=60, range=(-100, 100), histtype="stepfilled", alpha=0.6)
    residual_axes.set(xlabel=f"{coordinate} measured $-$ {coordinate} true (µm)", ylabel="records / bin",
                      title=f"Residual, telescope plane {PLANE[1]}")
    pitch = 1000 * 0.1  # the telescope's strip pitch (mm)
    residual_axes.text(0.03, 0.95, f"{len(microns)} records\nmean {microns.mean():.1f} µm\nRMS {microns.std():.1f} µm"
                       f"\n(pitch/$\\sqrt{{12}}$ = {pitch / np.sqrt(12):.1f} µm)",
                       transform=residual_axes.transAxes, va="top", fontsize=9)
    figure.savefig(args.out, dpi=120)
    print(f"wrote {args.out}: noise of {calibration.records} pedestal records, residuals of {len(microns)} records")


if __name__ == "__main__":
    main()
