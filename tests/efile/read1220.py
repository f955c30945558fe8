#!/usr/bin/env python3
"""Reads an information-return file on its own: the fields of each record at the
positions IRS Publication 1220 (tax year 2008) gives them, 1-based and inclusive.

Prints one line per field: the record's number in the file, its type, the field's
name and its value without trailing blanks, separated by tabs. Fails, naming the
place, on a file that is not whole records of 748 positions of printable ASCII
followed by CR LF.
"""

import sys

FIELDS = {
    "T": [
        ("transmitter_name", 30, 69),
        ("company_name", 110, 149),
        ("company_name_2", 150, 189),
        ("company_address", 190, 229),
        ("company_city", 230, 269),
        ("company_state", 270, 271),
        ("contact_name", 304, 343),
        ("contact_email", 359, 408),
    ],
    "A": [
        ("name_control", 21, 24),
        ("payer_name", 53, 92),
        ("payer_name_2", 93, 132),
        ("payer_address", 134, 173),
        ("payer_city", 174, 213),
        ("payer_state", 214, 215),
    ],
    "B": [
        ("name_control", 7, 10),
        ("tin_type", 11, 11),
        ("tin", 12, 20),
        ("payee_name", 248, 287),
        ("payee_address", 368, 407),
        ("payee_city", 448, 487),
        ("payee_state", 488, 489),
        ("sequence", 500, 507),
    ],
    "C": [("payees", 2, 9)],
    "F": [("payees", 50, 57)],
}
RECORD = 750


def main(path):
    data = open(path, "rb").read()
    if len(data) % RECORD:
        sys.exit(f"{path}: {len(data)} bytes are not whole records of {RECORD}")
    for number in range(len(data) // RECORD):
        record = data[number * RECORD:(number + 1) * RECORD]
        if record[748:] != b"\r\n":
            sys.exit(f"record {number + 1} does not end in CR LF")
        for position, byte in enumerate(record[:748], start=1):
            if not 0x20 <= byte <= 0x7E:
                sys.exit(f"record {number + 1} position {position} holds byte {byte:#04x}")
        text = record[:748].decode("ascii")
        for name, first, last in FIELDS.get(text[0], []):
            print(f"{number + 1}\t{text[0]}\t{name}\t{text[first - 1:last].rstrip()}")


if __name__ == "__main__":
    main(sys.argv[1])
