import numpy as np
import pytest

import norrik
from conftest import PEDESTAL_RECORDS


@pytest.fixture(scope="module")
def calibration(runs):
    return norrik.calibrate(runs / "ped.raw")


def test_noise_and_masks_match_the_simulation(runs, calibration):
    truth = norrik.open(runs / "ped-truth.root")
    assert calibration.run == 1 and calibration.records == PEDESTAL_RECORDS
    for family, detector, channels in norrik.Setup().detectors:
        calib = calibration[(family, detector)]
        noise = truth[f"noise_{family}_{detector}"].values()
        status = truth[f"status_{family}_{detector}"].values()
        assert calib.noise.shape == (channels,) and calib.records == PEDESTAL_RECORDS
        np.testing.assert_array_equal(calib.dead, status == 1)
        np.testing.assert_array_equal(calib.noisy, status == 2)
        np.testing.assert_array_equal(calib.good, calib.status == 0)
        good = status == 0
        # The spread of a Gaussian estimated from N values has a relative error 1/sqrt(2N):
        # each channel within 5 of them, the mean over the good channels within 5 of its own.
        relative = calib.noise[good] / noise[good] - 1
        width = 1 / np.sqrt(2 * PEDESTAL_RECORDS)
        assert np.all(np.abs(relative) < 5 * width)
        assert abs(relative.mean()) < 5 * width / np.sqrt(good.sum())


def test_a_calibration_file_reads_back_as_written(runs, calibration, tmp_path):
    calibration.write(tmp_path / "calib.root")
    # It carries the identity of the set-up it was made on, as norrik pedestal's does, also when
    # read and written again.
    norrik.Calibration.read(runs / "Calib_Run1.root").write(tmp_path / "again.root")
    for path in (tmp_path / "calib.root", tmp_path / "again.root"):
        with norrik.open(path) as f:
            assert "setup_identity;1" in f.keys() and f.classnames()["setup_identity;1"] == "TNamed"
    for path in (tmp_path / "calib.root", runs / "Calib_Run1.root"):
        read = norrik.Calibration.read(path)
        for written in calibration.detectors:
            again = read[written.detector]
            np.testing.assert_array_equal(again.noise, written.noise)
            np.testing.assert_array_equal(again.status, written.status)
            np.testing.assert_array_equal(again.pedestal, written.pedestal)


def test_calibration_failures(runs, tmp_path):
    with pytest.raises(norrik.Error, match="sig.raw: holds no pedestal records"):
        norrik.calibrate(runs / "sig.raw")
    with pytest.raises(KeyError, match=r"no detector \(7, 9\)"):
        norrik.calibrate(runs / "ped.raw", first_records=100)[(7, 9)]
    with pytest.raises(FileNotFoundError):
        norrik.Calibration.read(tmp_path / "none.root")
    with pytest.raises(norrik.Error, match="ped.raw"):
        norrik.Calibration.read(runs / "ped.raw")


def test_signal_to_noise_hits_are_those_of_the_command(runs):
    # 'norrik signal --calibration' selects its hits with the same processor, the default cut.
    tree = norrik.open(runs / "sn-hits.root")["hits"]
    family, detector, channel = (tree[name].array() for name in ("family", "detector", "channel"))
    calibration = norrik.Calibration.read(runs / "Calib_Run1.root")
    for record in norrik.RawFile(runs / "sig.raw", calibration=calibration):
        for plane in ((5, 1), (7, 1), (7, 4), (12, 1)):
            picked = (family[record.index] == plane[0]) & (detector[record.index] == plane[1])
            np.testing.assert_array_equal(record.sn_hits(plane), channel[record.index][picked])
        sn, signal = record.sn((7, 1)), record.signal((7, 1))
        noise = calibration[(7, 1)].noise
        good = calibration[(7, 1)].good
        np.testing.assert_allclose(sn[good], signal[good] / noise[good], rtol=1e-5)
    with pytest.raises(norrik.Error, match="need a calibration"):
        next(iter(norrik.RawFile(runs / "sig.raw"))).sn((7, 1))


def test_tracks_follow_the_simulated_particles(runs, tmp_path):
    from conftest import norrik_command
    status, _, err = norrik_command("simulate", "tracks.raw", "--records", 300, "--seed", 7, "--truth",
                                    "tracks-truth.root", cwd=tmp_path)
    assert status == 0, err
    truth = norrik.open(tmp_path / "tracks-truth.root")["truth"].arrays(
        ["ntrack", "track_x0", "track_y0", "track_z0", "track_tx", "track_ty"])
    calibration = norrik.Calibration.read(runs / "Calib_Run1.root")
    dx, dy = [], []
    for record in norrik.RawFile(tmp_path / "tracks.raw", calibration=calibration):
        clusters, tracks = record.clusters(), record.tracks()
        assert set(clusters) >= {"family", "detector", "seed", "charge", "x", "y", "z"}
        if len(tracks["x0"]) != 1 or truth["ntrack"][record.index] != 1:
            continue
        z0 = truth["track_z0"][record.index][0]
        dx.append(tracks["x0"][0] + tracks["tx"][0] * z0 - truth["track_x0"][record.index][0])
        dy.append(tracks["y0"][0] + tracks["ty"][0] * z0 - truth["track_y0"][record.index][0])
    # Most single-particle records give one track; its position where the particle entered is
    # unbiased: the mean difference lies within 5 standard errors (from the spread itself).
    assert len(dx) > 0.8 * 300
    for d in (np.array(dx), np.array(dy)):
        assert abs(d.mean()) < 5 * d.std() / np.sqrt(len(d))
    with pytest.raises(norrik.Error, match="need a calibration"):
        next(iter(norrik.RawFile(tmp_path / "tracks.raw"))).tracks()
