#!/usr/bin/env python3
"""Writes the seed inputs of the drawing-layer fuzz targets under fuzz/corpus/ (run from anywhere)."""
import os
import struct

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")


def creator(number, cls, slave=-2**31, master=-2**31, layer=0, font="Arial", picture=(0, 0), w=8, h=8):
    out = struct.pack("<HBBiiiB", number & 0xFFFF, cls, layer, 0, slave, master, 0)
    out += struct.pack("<iBiiB", 0x000080, 1, 3, 0xFFFFFF, 0)
    out += struct.pack("<I", len(font)) + font.encode()
    out += struct.pack("<iiiB", 30, 0, 0, 4) + struct.pack("<Bi", *picture)
    out += struct.pack("<IiiB", 1, w, h, 1)
    return out


def obj(number, creator, rect, text="", layer=0, master=0, end1=0, end2=0, visible=1):
    out = struct.pack("<HHBB", number, creator & 0xFFFF, layer, visible) + struct.pack("<iiii", *rect)
    out += struct.pack("<I", len(text)) + text.encode() + struct.pack("<Bi", 0, 0)
    return out + struct.pack("<HHH", master, end1, end2)


def drawing():
    head = b"ODRW" + struct.pack("<HiiiBiiiiiI", 1, 3000, 3000, 0xFFFFFF, 1, 50, 0xC0C0C0, 10, 7, 0x808080, 7)
    creators = [creator(1, 0), creator(2, 0, w=1, h=1), creator(3, 2), creator(4, 1, slave=2, picture=(1, 6)),
                creator(5, 3, master=1), creator(6, 0, layer=1, picture=(4, 0), w=2000, h=1500)]
    objects = [obj(6, 6, (0, 0, 2000, 1500), layer=1), obj(1, 4, (100, 100, 200, 200)),
               obj(2, 2, (147, 147, 148, 148), master=1), obj(3, 3, (110, 202, 190, 240), "core"),
               obj(4, 1, (496, 496, 504, 504)), obj(5, 5, (147, 147, 500, 500), end1=2, end2=4)]
    return head + struct.pack("<I", len(creators)) + b"".join(creators) + struct.pack("<I", len(objects)) + b"".join(objects)


def record_list(size, records, capacity):
    if not records:
        return struct.pack("<i", 0)
    return struct.pack("<ii", len(records), capacity) + b"".join(r.ljust(size, b"\0") for r in records)


def write(target, name, data):
    folder = os.path.join(TOP, "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("platform_draw_stream_fuzz", "map", drawing())
shape = struct.pack("<iiiiiiiiiiiBxxxiBBxxiiiiii", 0, 2, 17, 1, 4, 3, 3, 2, 2, 0, 1, 0, 0x80, 0, 0, 0, 6, 0, 30, 0, 0)
text = struct.pack("<iiiiiii", 0, 6, -1, 0, 0, 9, 41)
write("platform_record_list_fuzz", "map-records", record_list(80, [shape, text], 4))
write("platform_record_list_fuzz", "empty", record_list(80, [], 0))
write("platform_record_list_fuzz", "user-objects", record_list(20, [struct.pack("<iiii", 0, 1, 1, 0),
                                                                    struct.pack("<iiii", 0, 0, 1, 0),
                                                                    struct.pack("<iiii", 0, 1, 1, 1)], 4))
