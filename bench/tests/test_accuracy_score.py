"""The benchmark's scoring on a hand-made truth and call set whose figures are
worked out below, so a fault in the overlap search or in a rate shows."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import accuracy_score as score  # noqa: E402

TRUTH = """#chrom\tstart\tend\tkind\tstrength\tthird\tcentre\tfragments
chrA\t1000\t1400\tsharp\t2.0\t1\t1200\t30
chrA\t10000\t15000\tbroad\t5.0\t3\t12500\t400
chrA\t50000\t150000\tgain\t3.0\t0\t100000\t0
chrA\t200000\t203000\tbump\t5.0\t0\t201500\t0
chrA\t300000\t300100\tpileup\t40\t0\t300050\t40
chrB\t1000\t1300\tsharp\t9.0\t2\t1150\t90
"""

# chrom start end summit-offset -log10(p), and what each call is.
CALLS = [
    ("chrA", 1100, 1500, 150, 10.0),   # on the weak sharp region, summit 1250: 50 bp off
    ("chrA", 1300, 1350, 0, 5.0),      # on it too, weaker: not the one measured
    ("chrA", 12000, 13000, -1, 8.0),   # on the broad region; no summit given
    ("chrA", 60000, 60500, 100, 4.0),  # in a gain
    ("chrA", 300050, 300400, 20, 6.0), # on a pileup
    ("chrA", 500000, 500300, 20, 3.0), # background
    ("chrA", 900, 1000, 50, 3.0),      # ends where the sharp region starts: no overlap
    ("chrC", 100, 200, 50, 3.0),       # a contig the genome does not have
]


class ScoreTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        truth = os.path.join(self.dir.name, "truth.tsv")
        with open(truth, "w") as f:
            f.write(TRUTH)
        peaks = os.path.join(self.dir.name, "x_peaks.narrowPeak")
        with open(peaks, "w") as f:
            for chrom, start, end, offset, p in CALLS:
                f.write(f"{chrom}\t{start}\t{end}\tp\t100\t.\t3.0\t{p}\t1.0\t{offset}\n")
        self.truth = score.read_truth(truth)
        self.calls = score.read_calls(peaks)

    def tearDown(self):
        self.dir.cleanup()

    def test_figures_of_a_known_call_set(self):
        r = score.score(self.calls, self.truth, {"chrA", "chrB"})
        expected = [
            ("calls", 8), ("precision", 3 / 8), ("fdr", 5 / 8), ("found", 2), ("planted", 3),
            ("recall", 2 / 3), ("recall_sharp", 1 / 2), ("recall_broad", 1.0),
            ("recall_third", [1.0, 0.0, 1.0]), ("artefacts", {"gain": 1, "bump": 0, "pileup": 1}),
            ("summit_bp", 50), ("foreign_contigs", 1),
        ]
        for key, value in expected:
            with self.subTest(key):
                self.assertEqual(r[key], value)

    def test_no_calls_gives_no_rates_rather_than_an_error(self):
        r = score.score([], self.truth, {"chrA", "chrB"})
        self.assertEqual((r["calls"], r["found"], r["recall"]), (0, 0, 0.0))
        self.assertNotEqual(r["precision"], r["precision"])  # NaN
        self.assertIn("-", score.format_table([{"scenario": "s", "truth": {}, "ours": dict(r, seconds=1.0)}], ["ours"]))

    def test_share_with_another_call_set_counts_overlaps_behind_a_long_call(self):
        # A long call ahead of a short one still overlaps what lies past the short one.
        others = [("chrA", 1000, 9000, 0, 1.0), ("chrA", 1200, 1300, 0, 1.0), ("chrB", 50, 60, 0, 1.0)]
        mine = [("chrA", 5000, 5100, 0, 1.0),   # inside the long call only
                ("chrA", 9000, 9100, 0, 1.0),   # starts where it ends
                ("chrB", 59, 70, 0, 1.0),
                ("chrC", 0, 100, 0, 1.0)]
        self.assertEqual(score.share_with(mine, others), 2 / 4)

    def test_close_pairs_are_apart_when_each_holds_a_summit_of_its_own(self):
        # Three pairs of touching sharp regions; the third has one member unfound.
        truth = {"chrP": ([0, 300, 10000, 10300, 20000, 20300], [
            score.Feature(0, 300, "sharp", 1, 150), score.Feature(300, 600, "sharp", 1, 450),
            score.Feature(10000, 10300, "sharp", 1, 10150), score.Feature(10300, 10600, "sharp", 1, 10450),
            score.Feature(20000, 20300, "sharp", 1, 20150), score.Feature(20300, 20600, "sharp", 1, 20450)])}
        calls = [("chrP", 50, 550, 200, 9.0),        # one call over the first pair, one summit
                 ("chrP", 10000, 10600, 10100, 9.0),  # the second pair: the same region,
                 ("chrP", 10000, 10600, 10500, 8.0),  # a summit on each member
                 ("chrP", 20000, 20200, 20100, 9.0)]
        r = score.score(calls, truth, {"chrP"})
        self.assertEqual((r["pairs_found"], r["pairs_apart"]), (2, 1 / 2))
        # the second pair's two lines are one peak: widths 500, 600, 200
        self.assertEqual((r["width_bp"], r["planted_width_bp"]), (500, 300))

    def test_summit_is_the_middle_when_the_offset_is_minus_one(self):
        self.assertEqual(self.calls[2][3], 12500)


if __name__ == "__main__":
    unittest.main()
