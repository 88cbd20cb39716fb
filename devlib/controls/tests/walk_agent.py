#!/usr/bin/python3
"""An SNMPv1 agent of one table column that answers a walk badly, for the walk tests.

It answers every request with a GetResponse of one varbind, INTEGER 1. The first request of the
column (the bare column OID) gets the row <column>.1.1; every later request gets, by --answer:
  longer  <column>.1.1.1   a row one sub-identifier longer than the table's index
  equal   the request's own OID
  lower   <column>.1.0     an OID before the request
Each request's first OID is written to --log as one line; the log file exists once the agent
listens.
"""
import argparse
import socket


def length(n):
    if n < 0x80:
        return bytes([n])
    b = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(b)]) + b


def element(tag, body):
    return bytes([tag]) + length(len(body)) + body


def integer(v):
    return element(0x02, v.to_bytes(max(1, (v.bit_length() + 8) // 8), "big", signed=True))


def oid(text):
    n = [int(x) for x in text.split(".")]
    body = bytes([40 * n[0] + n[1]])
    for s in n[2:]:
        part = [s & 0x7F]
        s >>= 7
        while s:
            part.insert(0, 0x80 | (s & 0x7F))
            s >>= 7
        body += bytes(part)
    return element(0x06, body)


def read(data, i):
    """The tag, the body and the position after one element."""
    tag = data[i]
    n = data[i + 1]
    i += 2
    if n & 0x80:
        k = n & 0x7F
        n = int.from_bytes(data[i:i + k], "big")
        i += k
    return tag, data[i:i + n], i + n


def oid_text(body):
    n = [body[0] // 40, body[0] % 40]
    v = 0
    for b in body[1:]:
        v = (v << 7) | (b & 0x7F)
        if not b & 0x80:
            n.append(v)
            v = 0
    return ".".join(str(x) for x in n)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--address", required=True)
    a.add_argument("--column", required=True)
    a.add_argument("--answer", choices=("longer", "equal", "lower"), required=True)
    a.add_argument("--log", required=True)
    args = a.parse_args()
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((args.address, 161))
    log = open(args.log, "a", buffering=1)
    while True:
        data, peer = s.recvfrom(65535)
        try:
            _, message, _ = read(data, 0)
            _, version, i = read(message, 0)
            _, community, i = read(message, i)
            _, pdu, _ = read(message, i)
            _, request_id, j = read(pdu, 0)
            _, _, j = read(pdu, j)
            _, _, j = read(pdu, j)
            _, varbinds, _ = read(pdu, j)
            _, first, _ = read(varbinds, 0)
            _, name, _ = read(first, 0)
        except IndexError:
            continue
        asked = oid_text(name)
        log.write(asked + "\n")
        if asked == args.column:
            answer = args.column + ".1.1"
        elif args.answer == "longer":
            answer = args.column + ".1.1.1"
        elif args.answer == "equal":
            answer = asked
        else:
            answer = args.column + ".1.0"
        vb = element(0x30, element(0x30, oid(answer) + integer(1)))
        body = element(0x02, request_id) + integer(0) + integer(0) + vb
        reply = element(0x30, element(0x02, version) + element(0x04, community) + element(0xA2, body))
        s.sendto(reply, peer)


if __name__ == "__main__":
    main()
