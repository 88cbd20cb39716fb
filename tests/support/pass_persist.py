"""The loop of Net-SNMP's pass_persist protocol, for the tests' agent scripts.

snmpd writes a command on the script's stdin: PING (answered PONG); "get" or "getnext" and an OID
line (answered with the OID, its type and its value on three lines, or NONE); "set", an OID line
and a "TYPE VALUE" line (answered with a status word). A script gives serve() what it answers.
"""
import sys


def key(text):
    """A dotted OID (a leading dot or none) as its list of numbers."""
    return [int(x) for x in text.strip().strip(".").split(".") if x]


def serve(answer, store=None):
    """Answers snmpd until it closes the pipe.

    answer(command, oid) gives (oid, type, value) for a "get" or "getnext" of the OID (lists of
    numbers), or None. store(oid, value), for a "set" of the OID text and its "TYPE VALUE" line,
    gives the status word; without it every set is answered "not-writable".
    """
    out = sys.stdout
    for line in sys.stdin:
        command = line.strip()
        if command == "PING":
            out.write("PONG\n")
        elif command in ("get", "getnext"):
            found = answer(command, key(sys.stdin.readline()))
            if found:
                oid, kind, value = found
                out.write("." + ".".join(map(str, oid)) + "\n" + kind + "\n" + value + "\n")
            else:
                out.write("NONE\n")
        elif command == "set":
            oid = sys.stdin.readline().strip()
            value = sys.stdin.readline().strip()
            out.write((store(oid, value) if store else "not-writable") + "\n")
        out.flush()
