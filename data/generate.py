#!/usr/bin/env python3
"""Writes the six description files of the sample set-up into this folder.

Run it after changing the layout below; the files it writes are committed.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Silicon pad detector: one plane of 8 rows x 16 columns of 3 mm pads.
SI_ROWS, SI_COLS, SI_PITCH = 8, 16, 3.0

# Telescope: four planes of 256 strips of 0.1 mm pitch (two VA1 chips each).
TELE_PLANES, TELE_STRIPS, TELE_PITCH = 4, 256, 0.1

# Ring pad detector: one quadrant of 22 rings of 2 mm, 45 sectors of 2 degrees,
# read by 64-channel preamplifier chips; pseudorapidities for a target 100 mm
# upstream; two dead pads.
RINGS, SECTORS, RING_START, RING_WIDTH = 22, 45, 4.0, 2.0
CHIP_CHANNELS, TARGET_DISTANCE, DEAD_PADS = 64, 100.0, (137, 614)

# Placement along the beam (mm): label, family, detector, centre, x/y axes.
STRAIGHT = (90, 0, 90, 90, 0, 0)   # local axes along the world axes
TURNED = (90, 90, 90, 180, 0, 0)   # turned by 90 degrees: strips measure y
PLACEMENT = [
    ("T1", 7, 1, -9.0, STRAIGHT),
    ("T2", 7, 2, -8.0, TURNED),
    ("SI1", 5, 1, -4.0, STRAIGHT),
    ("RK1", 12, 1, 0.0, STRAIGHT),
    ("T3", 7, 3, 8.0, STRAIGHT),
    ("T4", 7, 4, 9.0, TURNED),
]


def write(name, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("".join(line + "\n" for line in lines))


def silicon():
    write("Sarngeom.dat", [f"1 {SI_ROWS * SI_COLS} {SI_ROWS} {SI_COLS} {SI_PITCH:.1f} {SI_PITCH:.1f}"])
    # The readout meanders: up the even columns, down the odd ones.
    mapping = []
    for index in range(SI_ROWS * SI_COLS):
        col, step = divmod(index, SI_ROWS)
        row = step if col % 2 == 0 else SI_ROWS - 1 - step
        mapping.append(f"{index + 1} {col} {row}")
    write("sarnGeometry.dat", mapping)


def telescope():
    write("Telegeom.dat", [f"{plane} {TELE_STRIPS} {TELE_PITCH:.1f}" for plane in range(1, TELE_PLANES + 1)])


def ring_pads():
    write("RK53.txt", [f"{k} {RING_START + RING_WIDTH * (k - 1):.1f} {RING_START + RING_WIDTH * k:.1f}"
                       for k in range(1, RINGS + 1)])
    pads = []
    for ring in range(RINGS):
        radius = RING_START + RING_WIDTH * (ring + 0.5)
        theta = math.atan(radius / TARGET_DISTANCE)
        eta = -math.log(math.tan(theta / 2))
        for sector in range(SECTORS):
            pad = ring * SECTORS + sector
            chip, channel = divmod(pad, CHIP_CHANNELS)
            ring_field = -1 if pad in DEAD_PADS else ring
            pads.append(f"{pad} {chip + 1} {channel} {ring_field} {sector} {radius:.2f} "
                        f"{2.0 * sector + 1.0:.1f} {eta:.4f} 1")
    write("RK53geom.dat", pads)


def all_geometry():
    write("AllGeometry.dat", [f"{label} {fam} {det} 0.0 0.0 {z:.1f} " + " ".join(str(a) for a in axes)
                              for label, fam, det, z, axes in PLACEMENT])


if __name__ == "__main__":
    silicon()
    telescope()
    ring_pads()
    all_geometry()
