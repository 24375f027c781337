import numpy as np
import pytest

import norrik

TELESCOPE = (7, 1)


def test_setup_lists_the_shipped_detectors():
    setup = norrik.Setup()
    families = {family for family, _, _ in setup.detectors}
    assert families == {5, 7, 12}
    assert (7, 1, 256) in setup.detectors


def test_records_carry_headers_values_pedestals_and_hits(runs):
    raw_file = norrik.RawFile(runs / "sig.raw", norrik.Setup(), pedestals=runs)
    assert len(raw_file) == 200 and raw_file.run == 1 and raw_file.types["signal"] == 200
    seen = 0
    for record in raw_file:
        assert record.index == seen and record.run == 1 and record.data_type == 1
        raw = record.raw(TELESCOPE)
        pedestals = record.pedestals(TELESCOPE)
        assert raw.dtype == np.int16 and raw.shape == (256,) and not raw.flags.writeable
        assert pedestals.dtype == np.float32 and np.all(pedestals > 0)
        np.testing.assert_allclose(record.subtracted(TELESCOPE), raw - pedestals, rtol=1e-6)
        channels, values = record.hits(TELESCOPE)
        # A hit is a channel whose pedestal-subtracted value the library found above its cut.
        assert np.all(values > 0)
        np.testing.assert_allclose(values, (raw - pedestals)[channels], rtol=1e-5)
        seen += 1
    assert seen == 200


def test_views_follow_the_reader_and_copies_keep_their_record(runs):
    records = iter(norrik.RawFile(runs / "sig.raw"))
    first = next(records)
    view = first.raw(TELESCOPE)
    kept = view.copy()
    del records, first  # the view keeps the reader alive
    assert np.array_equal(view, kept)
    records = iter(norrik.RawFile(runs / "sig.raw"))
    first = next(records)
    view, kept = first.raw(TELESCOPE), first.raw(TELESCOPE).copy()
    next(records)
    assert not np.array_equal(view, kept)  # the view shows the second record now
    with pytest.raises(norrik.Error, match="record 0 has been replaced by record 1"):
        first.raw(TELESCOPE)


def test_read_values_matches_the_records(runs):
    whole = norrik.read_values(runs / "sig.raw", TELESCOPE)
    assert whole.shape == (200, 256) and whole.dtype == np.int16
    for record in norrik.RawFile(runs / "sig.raw"):
        if record.index in (0, 57, 199):
            assert np.array_equal(whole[record.index], record.raw(TELESCOPE))
    assert np.array_equal(norrik.read_values(runs / "sig.raw", TELESCOPE, 10, 20), whole[10:20])
    assert np.array_equal(norrik.read_values(runs / "sig.raw", TELESCOPE, -5), whole[-5:])
    assert norrik.read_values(runs / "sig.raw", TELESCOPE, 30, 10).shape == (0, 256)


def test_an_unknown_detector_is_a_key_error(runs):
    with pytest.raises(KeyError, match=r"no detector \(7, 9\)"):
        norrik.read_values(runs / "sig.raw", (7, 9))


def test_error_records_hold_no_values(tmp_path):
    from conftest import norrik_command
    status, _, err = norrik_command("simulate", "err.raw", "--records", 40, "--error-records", 5, "--seed", 3,
                                    cwd=tmp_path)
    assert status == 0, err
    raw_file = norrik.RawFile(tmp_path / "err.raw")
    assert raw_file.types["error"] == 5
    values = norrik.read_values(tmp_path / "err.raw", TELESCOPE)
    errors = []
    for record in raw_file:
        if record.data_type == 4:
            errors.append(record.index)
            with pytest.raises(norrik.Error, match=f"record {record.index} is an error record"):
                record.raw(TELESCOPE)
        else:
            assert np.array_equal(values[record.index], record.raw(TELESCOPE))
    assert len(errors) == 5 and not values[errors].any()
