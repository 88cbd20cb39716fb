#!/usr/bin/python3
"""A Vadra device for tests: answers discovery, get and set requests on UDP port 64512.

Every request is checked byte by byte (size = length field, magic, type, sequence, reserved
bytes, target MAC, trailer, MD5 digest over the request with the digest zeroed followed by the
password); each mismatch is written as one line to the --errors file, which the test expects
empty. Each request is written to --log as "<type> <hex of the datagram>".

--replies lists what the device sends back, one group per request in order (the last group
repeats), groups separated by ";", datagrams of a group by "+":
  ok         the proper reply              badport    the proper reply from another port
  badlength  length field not the size     badmagic   wrong magic
  badseq     a sequence nobody asked for   othermac   another device's MAC
  order      attributes in reverse order   overrun    last attribute runs past the end
  status<N>  status N and no attributes    none       nothing
"""
import argparse
import hashlib
import socket
import struct
import sys

MAGIC = bytes([0x09, 0x2B, 0x13, 0x38])
HEADER = 36
TYPES = {"byte": 1, "int32": 2, "string": 3, "ip": 4, "mac": 5, "bytes": 6}


def encode(kind, text):
    if kind == 1:
        return struct.pack(">b", int(text))
    if kind == 2:
        return struct.pack(">i", int(text))
    if kind == 3:
        return text.encode("latin-1")
    if kind == 4:
        return socket.inet_aton(text)
    if kind == 5 or kind == 6:
        return bytes.fromhex(text)
    raise ValueError(kind)


def attribute(ident, value):
    return bytes([ident]) + struct.pack(">H", len(value) + 3) + value


class Device:
    def __init__(self, a):
        self.mac = bytes.fromhex(a.mac)
        self.password = a.password.encode("latin-1")
        self.attrs = {}
        for spec in a.attr:
            ident, kind, text = spec.split(":", 2)
            self.attrs[int(ident)] = (TYPES[kind], text)
        self.attrs.setdefault(1, (3, a.module))
        self.attrs.setdefault(2, (5, a.mac.upper()))
        self.attrs.setdefault(3, (4, a.ip))
        self.attrs.setdefault(4, (4, a.netmask))
        self.groups = [g.split("+") for g in a.replies.split(";")]
        self.count = 0
        self.errors = open(a.errors, "a", buffering=1)
        self.log = open(a.log, "a", buffering=1) if a.log else None

    def fail(self, what, data):
        self.errors.write("%s: %s\n" % (what, data.hex()))

    def check(self, data):
        """The request's type, sequence and attribute bytes, or None when it is not for us."""
        ok = True
        if len(data) < HEADER:
            self.fail("shorter than the header", data)
            return None
        for at, want, what in ((0, MAGIC, "magic"), (8, b"\0\0", "bytes 8-9"), (10, b"\x10\0", "bytes 10-11"),
                               (34, b"\x01\0", "bytes 34-35")):
            if data[at:at + len(want)] != want:
                self.fail(what, data)
                ok = False
        if struct.unpack(">H", data[6:8])[0] != len(data):
            self.fail("length field", data)
            ok = False
        kind = data[4]
        if kind not in (1, 3, 5):
            self.fail("request type", data)
            ok = False
        zeroed = data[:12] + b"\0" * 16 + data[28:]
        if hashlib.md5(zeroed + self.password).digest() != data[12:28]:
            self.fail("digest", data)
            ok = False
        target = data[28:34]
        if kind == 1 and target != b"\0" * 6:
            self.fail("discovery target MAC", data)
            ok = False
        if kind == 1 and len(data) != HEADER:
            self.fail("discovery with attributes", data)
            ok = False
        if kind in (3, 5) and target != self.mac:
            return None   # for another device
        if kind == 5:
            body = data[HEADER:]
            if len(body) % 3 or any(body[i + 1:i + 3] != b"\0\x03" for i in range(0, len(body), 3)):
                self.fail("get attributes", data)
                ok = False
        if self.log:
            self.log.write("%d %s\n" % (kind, data.hex()))
        return (kind, data[5], data[HEADER:]) if ok else None

    def reply(self, kind, seq, status, attrs, mac=None, magic=MAGIC, length_delta=0, overrun=False):
        body = b"".join(attrs)
        if overrun and attrs:
            body = body[:-1]
        total = HEADER + len(body)
        head = magic + bytes([kind, seq]) + struct.pack(">H", total + length_delta) + b"\0\0" + \
            bytes([0x20 | status, 0]) + b"\0" * 16 + (mac or self.mac) + b"\x01\0"
        digest = hashlib.md5(head + body + self.password).digest()
        return head[:12] + digest + head[28:] + body

    def answer(self, sock, spare, peer, kind, seq, body):
        group = self.groups[min(self.count, len(self.groups) - 1)]
        self.count += 1
        if kind == 1:
            ids = [1, 2, 3, 4]
        elif kind == 5:
            ids = [body[i] for i in range(0, len(body), 3)]
        else:
            ids = []
        attrs = [attribute(i, encode(*self.attrs[i])) for i in ids if i in self.attrs]
        for mode in group:
            out, via = None, sock
            if mode == "ok":
                out = self.reply(kind, seq, 0, attrs)
            elif mode == "badport":
                out, via = self.reply(kind, seq, 0, attrs), spare
            elif mode == "badlength":
                out = self.reply(kind, seq, 0, attrs, length_delta=1)
            elif mode == "badmagic":
                out = self.reply(kind, seq, 0, attrs, magic=bytes([0x09, 0x2B, 0x13, 0x39]))
            elif mode == "badseq":
                out = self.reply(kind, (seq + 100) & 0xFF, 0, attrs)
            elif mode == "othermac":
                out = self.reply(kind, seq, 0, attrs, mac=bytes(6 * [0xEE]))
            elif mode == "order":
                out = self.reply(kind, seq, 0, list(reversed(attrs)))
            elif mode == "overrun":
                out = self.reply(kind, seq, 0, attrs, overrun=True)
            elif mode.startswith("status"):
                out = self.reply(kind, seq, int(mode[6:]), [])
            if out is not None:
                via.sendto(out, peer)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mac", required=True)
    p.add_argument("--ip", required=True)
    p.add_argument("--netmask", default="255.255.255.0")
    p.add_argument("--module", default="VSM-7421G")
    p.add_argument("--password", default="")
    p.add_argument("--attr", action="append", default=[], help="ID:TYPE:VALUE")
    p.add_argument("--replies", default="ok")
    p.add_argument("--errors", required=True)
    p.add_argument("--log")
    a = p.parse_args()
    dev = Device(a)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("0.0.0.0", 64512))
    spare = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    spare.bind(("0.0.0.0", 0))
    print("ready", flush=True)
    while True:
        data, peer = sock.recvfrom(65535)
        checked = dev.check(data)
        if checked:
            dev.answer(sock, spare, peer, *checked)


if __name__ == "__main__":
    sys.exit(main())
