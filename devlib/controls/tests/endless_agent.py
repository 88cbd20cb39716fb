#!/usr/bin/python3
"""A table that never ends, for the walk tests: a pass_persist script for Net-SNMP's snmpd.

Usage: endless_agent.py COLUMN LOG. The column (a dotted OID) holds INTEGER rows 1, 2, 3, ... without
end: a GetNext of the column answers its row 1, of row n its row n + 1; a Get answers nothing. Each
GetNext's OID is appended to LOG, one line each.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))
import pass_persist  # noqa: E402


def main():
    column = pass_persist.key(sys.argv[1])
    log = open(sys.argv[2], "a", buffering=1)

    def answer(command, asked):
        if command != "getnext":
            return None
        log.write(".".join(map(str, asked)) + "\n")
        if asked[:len(column)] == column and len(asked) > len(column):
            row = asked[len(column)] + 1
        elif asked < column + [1]:
            row = 1
        else:
            return None
        return column + [row], "integer", str(row)

    pass_persist.serve(answer)


if __name__ == "__main__":
    main()
