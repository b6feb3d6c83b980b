"""The sample sheet's replicate column: rows sharing a name become one call
with --replicates, one -t per row in order, one -c for a shared control or
one per row; a name repeated without replicates stays an error."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "workflow", "scripts"))
import sample_sheet  # noqa: E402


def sheet(text):
    d = tempfile.mkdtemp()
    path = os.path.join(d, "samples.tsv")
    with open(path, "w") as f:
        f.write(text)
    return d, path


class ReplicateColumn(unittest.TestCase):
    def test_rows_sharing_a_name_are_one_call_of_replicates(self):
        cases = [  # controls of the rows | expected -c groups
            (("in.bam", "in.bam"), [["in.bam"]]),
            (("in1.bam", "in2.bam"), [["in1.bam"], ["in2.bam"]]),
        ]
        for controls, expected in cases:
            d, path = sheet("name\tchip\tcontrol\tgenome\treplicate\n"
                            f"ctcf\ta1.bam,a2.bam\t{controls[0]}\thg19\trep1\n"
                            f"ctcf\tb.bam\t{controls[1]}\thg19\trep2\n"
                            "other\tc.bam\tin.bam\thg19\t\n")
            samples = sample_sheet.read_sample_sheet(path)
            args = sample_sheet.call_arguments(samples["ctcf"], "out", 2)
            j = lambda *names: [os.path.join(d, n) for n in names]
            want = ["call", "-t"] + j("a1.bam", "a2.bam") + ["-t"] + j("b.bam")
            for group in expected:
                want += ["-c"] + j(*group)
            self.assertEqual(args[:len(want)], want)
            self.assertIn("--replicates", args)
            self.assertNotIn("--replicates", sample_sheet.call_arguments(samples["other"], "out", 2))
            self.assertEqual(len(samples["ctcf"].chip), 3)  # every file an input of the step

    def test_a_name_twice_without_replicates_or_across_genomes_is_refused(self):
        for rows, message in [("x\ta.bam\ti.bam\thg19\t\nx\tb.bam\ti.bam\thg19\t\n", "appears twice"),
                              ("x\ta.bam\ti.bam\thg19\trep1\nx\tb.bam\ti.bam\tmm10\trep2\n", "another genome"),
                              ("x\ta.bam\ti.bam\thg19\trep1\nx\tb.bam\ti.bam\thg19\t\n", "appears twice")]:
            _, path = sheet("name\tchip\tcontrol\tgenome\treplicate\n" + rows)
            with self.assertRaisesRegex(ValueError, message):
                sample_sheet.read_sample_sheet(path)


if __name__ == "__main__":
    unittest.main()
