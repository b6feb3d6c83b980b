"""The sample sheet's rules that decide what a sample's call is given, and
the cohort report's row, on sheets and tables made here: which names are
taken, how a yes/no cell reads, replicates' shared control given once, and
figures not measured left empty."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "workflow", "scripts"))
import mqc_table  # noqa: E402
import sample_sheet  # noqa: E402


def written(name, text):
    path = os.path.join(tempfile.mkdtemp(), name)
    with open(path, "w") as f:
        f.write(text)
    return path


def sheet(rows, extra_columns=""):
    return written("samples.tsv", f"name\tchip\tcontrol\tgenome{extra_columns}\n" + rows)


class SampleNames(unittest.TestCase):
    def test_a_name_is_letters_digits_dots_dashes_and_underscores_not_starting_with_one(self):
        for name, taken in [("ctcf", True), ("CTCF_rep-1.v2", True), ("1st", True),
                            (".hidden", False), ("-flag", False), ("_x", False), ("a b", False), ("a/b", False)]:
            path = sheet(f"{name}\ta.bam\t\thg19\n")
            if taken:
                self.assertIn(name, sample_sheet.read_sample_sheet(path), name)
            else:
                with self.assertRaisesRegex(ValueError, "is not letters", msg=name):
                    sample_sheet.read_sample_sheet(path)


class FlagCells(unittest.TestCase):
    def test_a_yes_or_no_cell_turns_its_switch_on_or_leaves_it_off(self):
        for cell, on in [("yes", True), ("TRUE", True), ("1", True), ("no", False), ("false", False),
                         ("0", False), ("", False)]:
            samples = sample_sheet.read_sample_sheet(sheet(f"s\ta.bam\t\thg19\t{cell}\n", "\tswap_check"))
            self.assertEqual("--swap-check" in samples["s"].options, on, repr(cell))


class SampleSettings(unittest.TestCase):
    def test_a_sample_cell_wins_over_the_config_an_empty_one_keeps_it_and_the_samples_args_come_last(self):
        path = sheet("s1\ta.bam\t\thg19\t\tbroad\t--seed 5\ns2\ta.bam\t\thg19\t0.2\tsharp\t\n", "\tfdr\tmode\targs")
        samples = sample_sheet.read_sample_sheet(path, defaults={"fdr": "0.01", "args": "--seed 3"})
        self.assertEqual(samples["s1"].options, ("--fdr", "0.01", "--broad", "--seed", "3", "--seed", "5"))
        self.assertEqual(samples["s2"].options, ("--fdr", "0.2", "--seed", "3"))

    def test_paths_in_cells_are_taken_from_the_sheets_directory(self):
        path = sheet("s\ta.bam, sub/b.bam\tin.bam\thg19\tbl.bed\n", "\tblacklist")
        base = os.path.dirname(path)
        sample = sample_sheet.read_sample_sheet(path)["s"]
        self.assertEqual(sample.chip, (os.path.join(base, "a.bam"), os.path.join(base, "sub", "b.bam")))
        self.assertEqual(sample.control, (os.path.join(base, "in.bam"),))
        self.assertEqual(sample.files, (os.path.join(base, "bl.bed"),))
        self.assertEqual(sample.options, ("--blacklist", os.path.join(base, "bl.bed")))

    def test_a_sample_without_a_genome_or_named_like_the_workflows_output_is_refused(self):
        for rows, reserved, message in [("s\ta.bam\t\t\n", (), "no genome for sample 's'"),
                                        ("report\ta.bam\t\thg19\n", ("report",), "taken by the workflow")]:
            with self.assertRaisesRegex(ValueError, message, msg=rows):
                sample_sheet.read_sample_sheet(sheet(rows), reserved=reserved)


class SharedControl(unittest.TestCase):
    def test_replicates_of_one_control_read_it_once(self):
        path = sheet("x\ta.bam\tin.bam\thg19\trep1\nx\tb.bam\tin.bam\thg19\trep2\n", "\treplicate")
        sample = sample_sheet.read_sample_sheet(path)["x"]
        self.assertEqual(sample.control, (os.path.join(os.path.dirname(path), "in.bam"),))


class ReportRow(unittest.TestCase):
    def test_figures_not_measured_or_without_a_ratio_are_empty_cells(self):
        table = written("s_peaks.tsv", "# calls\t3\n# frip\t0.2\n# fragment_length_used\t150\n# nsc\tundefined\n"
                                       "# rsc\t-\n# chip_fragments\t9\n# chip_duplicates_capped\t0\n"
                                       "# idr_rescue_ratio\tinf\ncontig\tstart\n")
        row = dict(zip([column for column, _, _, _ in mqc_table.COLUMNS], mqc_table.mqc_row(table)))
        self.assertEqual((row["NSC"], row["RSC"], row["Nt"]), ("", "", ""))
        self.assertEqual((row["Calls"], row["Fragment length"], row["Rescue ratio"]), ("3", "150", "inf"))

    def test_a_table_without_a_figure_the_report_needs_is_an_error(self):
        table = written("s_peaks.tsv", "# frip\t0.2\n# fragment_length_used\t150\n# chip_fragments\t9\n"
                                       "# chip_duplicates_capped\t0\ncontig\tstart\n")
        with self.assertRaisesRegex(ValueError, "no '# calls' line"):
            mqc_table.mqc_row(table)


if __name__ == "__main__":
    unittest.main()
