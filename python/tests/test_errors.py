import subprocess
import sys

import pytest

import norrik
from conftest import norrik_command


def test_a_missing_file_is_file_not_found(tmp_path):
    with pytest.raises(FileNotFoundError, match="nothing.raw: No such file"):
        norrik.RawFile(tmp_path / "nothing.raw")
    with pytest.raises(FileNotFoundError):
        norrik.read_values(tmp_path / "nothing.raw", (7, 1))


def test_a_bad_description_file_says_which(broken_setup):
    status, _, err = norrik_command("draw", "/dev/null", "--setup", broken_setup)
    with pytest.raises(norrik.Error) as caught:
        norrik.Setup(broken_setup)
    assert "Telegeom.dat" in str(caught.value)
    assert err.strip() == f"norrik draw: {caught.value}"


@pytest.mark.parametrize("kind", ["cut", "stray byte", "bad key"])
def test_damaged_records_raise_the_commands_message(runs, damaged, kind):
    # The library's reader ends the program on these records; the module refuses them first.
    path = damaged(kind)
    status, _, err = norrik_command("signal", path, "--hits", "/dev/null", "--pedestal-dir", runs)
    assert status != 0
    with pytest.raises(norrik.Error) as caught:
        norrik.RawFile(path)
    assert err.strip() == f"norrik signal: {caught.value}"
    with pytest.raises(norrik.Error):
        norrik.read_values(path, (7, 1))


def test_the_process_survives_every_damage(damaged):
    paths = [damaged(kind) for kind in ("cut", "stray byte", "bad key")]
    script = ("import norrik, sys\n"
              "for p in sys.argv[1:]:\n"
              "    try: norrik.read_values(p, (7, 1))\n"
              "    except norrik.Error: pass\n"
              "print('alive')\n")
    done = subprocess.run([sys.executable, "-c", script, *map(str, paths)], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0 and done.stdout == "alive\n", done.stderr


def test_quiet_unless_verbose(runs, capfd):
    norrik.Setup()
    calibration = norrik.Calibration.read(runs / "Calib_Run1.root")
    for record in norrik.RawFile(runs / "sig.raw", calibration=calibration):  # hits on inactive pads too
        record.tracks()
    assert capfd.readouterr() == ("", "")
    norrik.verbose(True)
    try:
        norrik.Setup()
    finally:
        norrik.verbose(False)
    assert "Done Setting UP" in capfd.readouterr().out


def test_import_is_quick_and_has_a_version():
    script = "import time; t = time.perf_counter(); import norrik; print(time.perf_counter() - t, norrik.__version__)"
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    seconds, version = done.stdout.split()
    assert version == norrik.__version__ and version.count(".") == 2
    # The time itself is measured in bench/python; here only that importing loads neither numpy nor the extension.
    script = "import sys, norrik; print(any(m in sys.modules for m in ('numpy', 'norrik._norrik')))"
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert done.stdout == "False\n"
