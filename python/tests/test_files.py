import subprocess

import numpy as np
import pytest

import norrik


def test_histograms_give_contents_errors_and_edges(runs):
    with norrik.open(runs / "ped-truth.root") as f:
        assert "noise_7_1;1" in f.keys() and f.classnames()["noise_7_1;1"] == "TH1D"
        h = f["noise_7_1"]
        values = h.values()
        assert values.shape == (256,) and h.values(flow=True).shape == (258,)
        np.testing.assert_array_equal(h.values(flow=True)[1:-1], values)
        # Bin i + 1 holds channel i; filled without weights, the errors are the square roots.
        np.testing.assert_array_equal(h.axis().edges(), np.arange(257) - 0.5)
        np.testing.assert_allclose(h.errors(), np.sqrt(values))
        contents, edges = h.to_numpy()
        np.testing.assert_array_equal(contents, values)
        assert f["noise_7_1;1"].values().tolist() == values.tolist()


def test_tree_branches_match_the_reader_of_the_raw_file(runs):
    # The hits tree of 'norrik signal --tree' holds one entry per record, the hits as variable-size arrays.
    tree = norrik.open(runs / "hits.root")["hits"]
    assert tree.num_entries == 200 and "channel" in tree.keys()
    assert tree["channel"].typename == "Int_t[nhits]"
    nhits = tree["nhits"].array()
    family, channel, value = (tree[name].array() for name in ("family", "channel", "value"))
    assert isinstance(channel, norrik.Jagged) and len(channel) == 200
    np.testing.assert_array_equal(channel.counts(), nhits)
    assert channel.offsets[-1] == len(channel.values) == nhits.sum()
    arrays = tree.arrays(["event", "nhits"])
    np.testing.assert_array_equal(arrays["event"], np.arange(1, 201))
    for record in norrik.RawFile(runs / "sig.raw", pedestals=runs):
        if record.index not in (0, 1, 99, 199):
            continue
        mine = family[record.index] == 7
        channels, values = record.hits((7, 1))
        detector = tree["detector"].array()[record.index]
        picked = mine & (detector == 1)
        np.testing.assert_array_equal(channel[record.index][picked], channels)
        np.testing.assert_allclose(value[record.index][picked], values, rtol=1e-6)


def test_file_failures(runs, tmp_path):
    with pytest.raises(FileNotFoundError):
        norrik.open(tmp_path / "none.root")
    with pytest.raises(norrik.Error, match="cannot read .*sig.raw"):
        norrik.open(runs / "sig.raw")
    f = norrik.open(runs / "hits.root")
    with pytest.raises(KeyError, match="no key nothing"):
        f["nothing"]
    with pytest.raises(KeyError, match="no branch nothing"):
        f["hits"]["nothing"]
    f.close()
    with pytest.raises(norrik.Error, match="closed"):
        f.keys()


def test_two_dimensional_and_weighted_histograms(tmp_path):
    from conftest import BINARY_DIR
    subprocess.run([str(BINARY_DIR / "python" / "python_histogram_writer"), str(tmp_path)], check=True)
    f = norrik.open(tmp_path / "histograms.root")
    h2 = f["h2"]
    assert h2.ndim == 2 and h2.classname == "TH2D"
    np.testing.assert_array_equal(h2.values(), [[2, 0], [0, 0], [0, 3]])  # x first
    np.testing.assert_allclose(h2.errors(), [[np.sqrt(2), 0], [0, 0], [0, 3]])  # a weighted fill keeps w^2
    np.testing.assert_array_equal(h2.axis(0).edges(), [0, 1, 2, 3])
    np.testing.assert_array_equal(h2.axis(1).edges(), [-1, 0, 1])
    flow = h2.values(flow=True)
    assert flow.shape == (5, 4) and flow[4, 2] == 1  # (5, 0): x overflow, y bin 2
    values, x_edges, y_edges = h2.to_numpy()
    np.testing.assert_array_equal(values, h2.values())
    w = f["w"]
    np.testing.assert_array_equal(w.values(), [3, 0, 0, 0.5])
    np.testing.assert_allclose(w.errors(), [np.sqrt(5), 0, 0, 0.5])
    np.testing.assert_allclose(w.axis().centers(), [0.25, 0.75, 1.25, 1.75])
    with pytest.raises(IndexError):
        w.axis(1)
