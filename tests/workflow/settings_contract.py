"""The sample sheet's settings held to the command's settings table
(`brenvik describe --settings`): each column or config key is a setting of
`brenvik call` under the same name, passed with its option, a yes/no column
for each switch.  An option renamed on one side only fails here, not in a
cohort's run.  Usage: settings_contract.py BRENVIK"""
import csv
import io
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "workflow", "scripts"))
import sample_sheet  # noqa: E402

WORKFLOW_OWN = {"mode"}  # sharp or broad: the workflow's word for --broad


def main(brenvik):
    table = subprocess.run([brenvik, "describe", "--settings"], check=True, capture_output=True, text=True).stdout
    call = {row["key"]: row for row in csv.DictReader(io.StringIO(table), delimiter="\t") if row["command"] == "call"}
    failures = []
    for key, (option, kind) in sample_sheet.SETTINGS.items():
        if key in WORKFLOW_OWN:
            continue
        row = call.get(key)
        if row is None:
            failures.append(f"the sheet's {key} is no setting of brenvik call")
        elif row["option"] != option:
            failures.append(f"the sheet's {key} passes {option}; the command takes {row['option']}")
        elif (kind == "flag") != (row["type"] == "flag"):
            failures.append(f"the sheet's {key} is a {kind}; the command's {option} is a {row['type']}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("every setting of the sample sheet is the command's, under its option")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
