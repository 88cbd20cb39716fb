#!/usr/bin/python3
"""A table that never ends, for the walk tests: a pass_persist script for Net-SNMP's snmpd.

Usage: endless_agent.py COLUMN LOG. The column (a dotted OID) holds INTEGER rows 1, 2, 3, ... without
end: a GetNext of the column answers its row 1, of row n its row n + 1; a Get answers nothing. Each
GetNext's OID is appended to LOG, one line each.
"""
import sys


def key(text):
    return [int(x) for x in text.strip().strip(".").split(".") if x]


def main():
    column = key(sys.argv[1])
    log = open(sys.argv[2], "a", buffering=1)
    out = sys.stdout
    for line in sys.stdin:
        command = line.strip()
        if command == "PING":
            out.write("PONG\n")
        elif command in ("get", "getnext"):
            asked = key(sys.stdin.readline())
            row = None
            if command == "getnext":
                log.write(".".join(map(str, asked)) + "\n")
                if asked[:len(column)] == column and len(asked) > len(column):
                    row = asked[len(column)] + 1
                elif asked < column + [1]:
                    row = 1
            if row is None:
                out.write("NONE\n")
            else:
                out.write("." + ".".join(map(str, column + [row])) + "\ninteger\n%d\n" % row)
        elif command == "set":
            sys.stdin.readline()
            sys.stdin.readline()
            out.write("not-writable\n")
        out.flush()


if __name__ == "__main__":
    main()
