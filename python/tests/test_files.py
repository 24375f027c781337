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
