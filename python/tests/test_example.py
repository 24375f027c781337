import subprocess
import sys

from conftest import NORRIK, SOURCE_DIR


def test_the_example_draws_noise_and_residuals(tmp_path):
    picture = tmp_path / "figure.png"
    done = subprocess.run([sys.executable, str(SOURCE_DIR / "examples/python/noise_and_residuals.py"),
                           "--norrik", str(NORRIK), "--records", "300", "--out", str(picture)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert "residuals of" in done.stdout
