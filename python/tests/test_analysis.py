"""The analysis of a signal run from Python: the devices' efficiencies against the simulation's truth."""

import math

import numpy as np
import pytest

import norrik
from conftest import SOURCE_DIR, norrik_command

SIX_PLANES = SOURCE_DIR / "data" / "six-plane"
INEFFICIENT = {60: 0.6, 68: 0.85}


@pytest.fixture(scope="module")
def analysed(tmp_path_factory):
    """A six-plane signal run of 4000 records with two inefficient silicon pads, analysed."""
    folder = tmp_path_factory.mktemp("analysis")
    pads = ",".join(f"5:1:{c}={p}" for c, p in INEFFICIENT.items())
    for args in (("simulate", "--setup", SIX_PLANES, "--type", "pedestal", "--records", 500, "--seed", 3, "ped.raw"),
                 ("pedestal", "--setup", SIX_PLANES, "ped.raw"),
                 ("simulate", "--setup", SIX_PLANES, "--records", 4000, "--seed", 4, "--run", 2, "--spot", 3,
                  "--cloud", 0.03, "--pad-efficiency", pads, "--truth", "truth.root", "sig.raw")):
        status, _, err = norrik_command(*args, cwd=folder)
        assert status == 0, err
    result = norrik.analyse(folder / "sig.raw", folder / "Calib_Run1.root", norrik.Setup(SIX_PLANES),
                            output=folder / "run.root")
    return folder, result


def test_pad_efficiencies_are_the_simulated_ones_within_two_binomial_errors(analysed):
    folder, result = analysed
    truth = norrik.open(folder / "truth.root")["padeff_5_1"].values()
    device = result[5, 1]
    assert device.detector == (5, 1)
    channels, n, m = device.channels, device.pad_predicted, device.pad_matched
    assert len(channels) > 10 and n.sum() == device.predicted and m.sum() == device.matched
    p = truth[channels]
    for c, true_p in INEFFICIENT.items():
        assert p[list(channels).index(c)] == pytest.approx(true_p)
    well = n >= 20
    sigma = np.sqrt(p * (1 - p) / n)
    assert np.all(np.abs(device.pad_efficiency - m / n) < 1e-12)
    assert np.all(np.abs(m / n - p)[well] <= 2 * sigma[well] + 1e-12)
    # The errors the analysis gives: binomial, never below that of one track more or less.
    e = m / n
    assert np.allclose(device.pad_error, np.sqrt(np.maximum(e * (1 - e), 1 / n) / n))
    # Overall: the matched tracks against those the pads' efficiencies expect.
    expected, spread = (p * n).sum(), math.sqrt((p * (1 - p) * n).sum())
    assert abs(device.matched - expected) <= 2 * spread
    assert device.efficiency == pytest.approx(device.matched / device.predicted)
    assert device.error == pytest.approx(math.sqrt(device.efficiency * (1 - device.efficiency) / device.predicted))


def test_the_efficiency_map_holds_every_counted_track(analysed):
    folder, result = analysed
    device = result[5, 1]
    tracks, matched, efficiency = device.map_tracks, device.map_matched, device.map_efficiency
    assert tracks.shape == matched.shape == efficiency.shape == (len(device.map_u_edges) - 1,
                                                                 len(device.map_v_edges) - 1)
    assert tracks.sum() == device.predicted and matched.sum() == device.matched
    seen = tracks > 0
    assert np.all(np.isnan(efficiency[~seen]))
    assert np.allclose(efficiency[seen], matched[seen] / tracks[seen])
    # The same map as the file's histograms.
    written = norrik.open(folder / "run.root")
    assert np.array_equal(written["map_tracks_5_1"].values(), tracks)
    assert np.array_equal(written["map_matched_5_1"].values(), matched)


def test_counts_and_files(analysed):
    folder, result = analysed
    assert result.signal_records == result.records == 4000
    assert 0.95 * 4000 < result.tracks <= 4000
    assert result.output == str(folder / "run.root") and result.report == str(folder / "run.png")
    assert (folder / "run.png").exists()
    assert set(result.stage_seconds) == {"read", "calibrate", "cluster", "track", "devices", "write"}
    assert [d.detector for d in result.devices] == [(5, 1), (12, 1)]
    with pytest.raises(KeyError):
        result[7, 1]


def test_failures_raise_with_the_library_message(analysed, runs, tmp_path):
    folder, _ = analysed
    with pytest.raises(FileNotFoundError):
        norrik.analyse(tmp_path / "none.raw", folder / "Calib_Run1.root", SIX_PLANES, output=tmp_path / "x.root")
    # The sample set-up's calibration on the six-plane run.
    with pytest.raises(norrik.Error) as refused:
        norrik.analyse(folder / "sig.raw", runs / "Calib_Run1.root", SIX_PLANES, output=tmp_path / "x.root")
    assert "Calib_Run1.root" in str(refused.value)
    assert not (tmp_path / "x.root").exists()
