import os
import pathlib
import shutil
import struct
import subprocess

import pytest

BINARY_DIR = pathlib.Path(os.environ.get("NORRIK_BINARY_DIR", pathlib.Path(__file__).resolve().parents[2] / "build"))
NORRIK = BINARY_DIR / "tools" / "norrik" / "norrik"
SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
HEADER = 80
PEDESTAL_RECORDS = 300


def norrik_command(*args, cwd=None):
    """Runs the norrik command; (status, stdout, stderr)."""
    done = subprocess.run([str(NORRIK), *map(str, args)], cwd=cwd, capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


@pytest.fixture(scope="session")
def runs(tmp_path_factory):
    """A pedestal run (300 records, run 1) with its pedestal files and calibration, and a signal run (200 records)."""
    folder = tmp_path_factory.mktemp("runs")
    for args in (("simulate", "ped.raw", "--type", "pedestal", "--records", PEDESTAL_RECORDS, "--seed", 1,
                  "--dead-rate", 0.02, "--noisy-rate", 0.01, "--truth", "ped-truth.root"),
                 ("simulate", "sig.raw", "--records", 200, "--seed", 2),
                 ("pedestal", "ped.raw"),
                 ("signal", "sig.raw", "--pedestal-dir", ".", "--tree", "hits.root"),
                 ("signal", "sig.raw", "--calibration", "Calib_Run1.root", "--tree", "sn-hits.root")):
        status, _, err = norrik_command(*args, cwd=folder)
        assert status == 0, err
    return folder


def header_words(data, offset):
    return list(struct.unpack(">20i", data[offset:offset + HEADER]))


def with_header(data, offset, words):
    return data[:offset] + struct.pack(">20i", *words) + data[offset + HEADER:]


@pytest.fixture
def damaged(runs, tmp_path):
    """Makes a damaged copy of the signal run: kind -> path."""
    data = (runs / "sig.raw").read_bytes()
    size = header_words(data, 0)[7]

    def make(kind):
        if kind == "cut":  # the last record cut off in the middle
            out = data[:len(data) - size // 2]
        elif kind == "stray byte":  # a byte between records 1 and 2 that record 1's size counts
            words = header_words(data, size)
            words[7] += 1
            out = with_header(data, size, words)
            out = out[:2 * size] + b"\0" + out[2 * size:]
        elif kind == "bad key":
            words = header_words(data, 3 * size)
            words[6] = 1234
            out = with_header(data, 3 * size, words)
        path = tmp_path / (kind.replace(" ", "_") + ".raw")
        path.write_bytes(out)
        return path

    return make


@pytest.fixture
def broken_setup(tmp_path):
    folder = tmp_path / "setup"
    shutil.copytree(SOURCE_DIR / "data", folder)
    (folder / "Telegeom.dat").unlink()
    return folder
