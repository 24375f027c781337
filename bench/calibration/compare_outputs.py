#!/usr/bin/env python3
"""Compares two listings of calibration_outputs: whole numbers (counts,
statuses, hit channels) must be equal, figures may differ by rounding; prints
the largest difference of each kind of line per run, and exits 1 on any
difference of the whole numbers or of the layout."""
import sys


def is_figure(token):
    return any(c in token for c in '.en')


def main(before_path, after_path):
    before = open(before_path).read().split('\n')
    after = open(after_path).read().split('\n')
    faults = 0
    if len(before) != len(after):
        print('line counts differ: %d and %d' % (len(before), len(after)))
        faults += 1
    worst = {}
    section = ''
    for number, (a, b) in enumerate(zip(before, after), 1):
        if a.startswith('pedestal run') or a.startswith('signal run'):
            section = a
        if a == b:
            continue
        ta, tb = a.split(), b.split()
        if len(ta) != len(tb):
            faults += 1
            print('line %d differs:\n< %s\n> %s' % (number, a[:300], b[:300]))
            continue
        kind = section + ': ' + (ta[0] if ta else '')
        for u, v in zip(ta, tb):
            if u == v:
                continue
            try:
                fu, fv = float(u), float(v)
            except ValueError:
                fu = fv = None
            if fu is None or not (is_figure(u) or is_figure(v)):
                faults += 1
                if faults <= 10:
                    print('line %d differs:\n< %s\n> %s' % (number, a[:300], b[:300]))
                break
            d = abs(fu - fv)
            if d > worst.get(kind, (0,))[0]:
                worst[kind] = (d, d / max(abs(fu), 1e-30), number, u, v)
    for kind, (d, r, number, u, v) in sorted(worst.items()):
        print('largest difference, %s: %.3g (relative %.3g), line %d: %s / %s' % (kind, d, r, number, u, v))
    print('differences beyond rounding: %d' % faults)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
