#!/usr/bin/env python3
"""Writes the simulated switches' data files (.snmprec: OID|TAG|VALUE, sorted by OID).

Each model's objects carry the values and types the device modules expect: 2 INTEGER, 4 OCTET
STRING, 4x OCTET STRING given in hex (fixed length), 6 OBJECT IDENTIFIER, 64 IpAddress,
65 Counter32, 67 TimeTicks. Run it from this folder after changing a model; the files are checked in.
"""
import os

E = "1.3.6.1.4.1.32473"


# Counters as long as a busy port's: ten digits (a Counter32 reaches 4294967295).
COUNTER_BASE = 4000000000


# The system group's texts as an operator fills them in: as long as the devices keep them.
CONTACT = "Network Operations Center, Building 4 Room 112, noc-oncall@lab.example.net, +1 555 0100 ext 2231"
LOCATION = "Building 4, Floor 2, Wiring Closet 2B, Rack 7, Units 31-32, North Campus Data Center"


def system(descr, object_id, name):
    # Descriptions as long as the devices' own (80 characters).
    assert len(descr) == 80, descr
    return [
        ("1.3.6.1.2.1.1.1.0", "4", descr),
        ("1.3.6.1.2.1.1.2.0", "6", object_id),
        ("1.3.6.1.2.1.1.3.0", "67", "123456"),
        ("1.3.6.1.2.1.1.4.0", "4", CONTACT),
        ("1.3.6.1.2.1.1.5.0", "4", name),
        ("1.3.6.1.2.1.1.6.0", "4", LOCATION),
        ("1.3.6.1.2.1.11.30.0", "2", "2"),
    ]


def vsm7421g(slot_ports):
    """slot_ports: {module: (port count, port type)} for modules 2 and 3 (slot 1 and slot 2)."""
    rows = system("VSM-7421G Stackable Switch, 22 Ports, 100FX Slot, Gigabit Slot, Firmware 2.10.07", E + ".10.24.1.1",
                  "vsm7421g-b4-f2-closet2b-stack1.lab.example.net")
    modules = {1: (22, 2)}
    modules.update(slot_ports)
    for m, (count, kind) in sorted(modules.items()):
        for p in range(1, count + 1):
            i = f"{m}.{p}"
            info = E + ".11.24.3.1.1"
            ctrl = E + ".11.24.3.2.1"
            rows += [
                (f"{info}.1.{i}", "2", str(m)), (f"{info}.2.{i}", "2", str(p)),
                (f"{info}.3.{i}", "2", str(kind)), (f"{info}.4.{i}", "2", "2" if p % 3 else "3"),
                (f"{info}.5.{i}", "2", "7" if m > 1 else "5"), (f"{info}.6.{i}", "2", "3"),
                (f"{ctrl}.3.{i}", "2", "3"), (f"{ctrl}.4.{i}", "2", "2"), (f"{ctrl}.5.{i}", "2", "2"),
                (f"{ctrl}.6.{i}", "2", "3"), (f"{ctrl}.7.{i}", "2", "3"), (f"{ctrl}.8.{i}", "2", "2"),
                (f"{ctrl}.9.{i}", "2", "2"), (f"{ctrl}.12.{i}", "2", "500"), (f"{ctrl}.13.{i}", "2", "100"),
                (f"{ctrl}.14.{i}", "2", "2"), (f"{ctrl}.15.{i}", "2", "2"), (f"{ctrl}.16.{i}", "2", "0"),
            ]
    rows += [
        (E + ".11.24.5.1.1.0", "2", "2"), (E + ".11.24.5.1.2.0", "2", "2"), (E + ".11.24.5.1.3.0", "2", "1"),
        (E + ".11.24.1.2.5.0", "2", "0"), (E + ".11.1.2.6.0", "2", "4"),
        # global switch controls: auto-partition, HOL prevention, address table lock, lookup mode,
        # and the bridge's address aging time
        (E + ".11.24.1.2.3.0", "2", "3"), (E + ".11.24.1.2.4.0", "2", "2"), (E + ".11.24.1.2.6.0", "2", "2"),
        (E + ".11.24.1.2.7.0", "2", "1"), ("1.3.6.1.2.1.17.4.2.0", "2", "300"),
        # front panel LEDs: power and console; per base port an A (link) and an M byte; per slot-1
        # port an M and an A byte; the two Gigabit LEDs of slot 2 (0x02 green, 0x01 black, 0x80 blink)
        (E + ".11.24.1.1.7.0", "4x", "0202"),
        (E + ".11.24.2.1.1.6.1", "4x", "".join(("02" if p % 3 else "01") + ("82" if p % 4 == 0 else "03")
                                             for p in range(1, 23))),
        (E + ".11.24.2.1.1.6.2", "4x", "02020303" if 2 in slot_ports else "01010101"),
        (E + ".11.24.2.1.1.6.3", "4x", "0202" if 3 in slot_ports else "0101"),
    ]
    rows += vsm7421g_config(modules)
    rows += vsm7421g_vlans(modules)
    return rows


def mac_instance(mac):
    return ".".join(str(int(mac[i:i + 2], 16)) for i in range(0, 12, 2))


def vsm7421g_config(modules):
    """The objects of the configuration forms: system, agent, download, IP interfaces, trap
    receivers, spanning tree, trunks, mirroring, IGMP, static forwarding and MAC filters."""
    a = E + ".11.1"
    s = E + ".11.24"
    rows = [
        # agent versions and serial port; device information; trap enables
        (a + ".1.1.0", "4", "2.10.05"), (a + ".1.2.0", "4", "1.02"), (a + ".1.3.0", "2", "3"),
        (a + ".1.4.0", "2", "2"), (a + ".2.7.0", "2", "2"), (a + ".2.8.0", "2", "3"),
        (s + ".1.1.2.0", "2", "3"), (s + ".1.1.3.0", "2", str(len(modules))),
        (s + ".1.1.4.0", "2", str(sum(c for c, _ in modules.values()))), (s + ".1.1.5.0", "2", "9"),
        (s + ".1.1.6.0", "2", "3"), (s + ".1.1.8.0", "2", "3"),
        (s + ".1.3.1.0", "2", "3"), (s + ".1.3.2.0", "2", "3"), (s + ".1.3.3.0", "2", "2"), (s + ".1.3.4.0", "2", "3"),
        # download settings
        (a + ".3.7.0", "64", "192.0.2.5"), (a + ".3.3.0", "64", "192.0.2.5"), (a + ".2.1.0", "2", "2"),
        (a + ".2.2.0", "2", "2"), (a + ".2.3.0", "4", "switch.cfg"), (a + ".2.4.0", "2", "2"),
        (a + ".2.5.0", "4", "vsm7421g.bin"),
        # IP interfaces (1: the one the module talks to) and the BootP setting
        (a + ".3.4.0", "2", "2"),
        # spanning tree: protocol, STP switch, max age, hello time, forward delay, priority
        ("1.3.6.1.2.1.17.2.1.0", "2", "3"), (s + ".1.2.1.0", "2", "3"), ("1.3.6.1.2.1.17.2.12.0", "2", "2000"),
        ("1.3.6.1.2.1.17.2.13.0", "2", "200"), ("1.3.6.1.2.1.17.2.14.0", "2", "1500"),
        ("1.3.6.1.2.1.17.2.2.0", "2", "32768"),
        # IGMP snooping switch
        (s + ".1.2.2.0", "2", "3"),
    ]
    for i, (addr, mask, gw, kind) in enumerate([("127.0.0.1", "255.0.0.0", "0.0.0.0", 6),
                                                ("192.0.2.10", "255.255.255.0", "192.0.2.1", 28)], 1):
        t = a + ".3.2.1"
        rows += [(f"{t}.1.{i}", "2", str(i)), (f"{t}.2.{i}", "64", addr), (f"{t}.3.{i}", "64", mask),
                 (f"{t}.4.{i}", "64", gw), (f"{t}.6.{i}", "2", str(kind))]
    for addr, community in [("192.0.2.50", "public"), ("192.0.2.51", "traps"), ("192.0.2.52", "nms")]:
        t = a + ".3.9.1"
        rows += [(f"{t}.1.{addr}", "64", addr), (f"{t}.2.{addr}", "4", community), (f"{t}.3.{addr}", "2", "3")]
    for i, (descr, version, kind) in enumerate([("RFC1213-MIB", 2, 2), ("BRIDGE-MIB", 1, 2),
                                                ("VSM7421G-MIB", 1, 3)], 1):
        t = a + ".1.5.1"
        rows += [(f"{t}.1.{i}", "2", str(i)), (f"{t}.2.{i}", "4", descr), (f"{t}.3.{i}", "2", str(version)),
                 (f"{t}.4.{i}", "2", str(kind))]
    # per port: the bridge's port priority and cost (port option number), the STP state (module.port)
    first = {1: 1, 2: 23, 3: 25}
    for m, (count, _) in sorted(modules.items()):
        for p in range(1, count + 1):
            n = first[m] + p - 1
            ctrl = s + ".3.2.1"
            rows += [("1.3.6.1.2.1.17.2.15.1.1." + str(n), "2", str(n)), ("1.3.6.1.2.1.17.2.15.1.2." + str(n), "2", "128"),
                     ("1.3.6.1.2.1.17.2.15.1.5." + str(n), "2", "19" if m == 1 else "4"),
                     (f"{ctrl}.1.{m}.{p}", "2", str(m)), (f"{ctrl}.2.{m}.{p}", "2", str(p)),
                     (f"{ctrl}.10.{m}.{p}", "2", "3" if p % 2 else "2")]
    for i, (name, module, master, ports, state) in enumerate([("srv-lag1", 1, 1, 2, 3), ("srv-lag2", 1, 9, 4, 2)], 1):
        t = s + ".6.1.1"
        rows += [(f"{t}.1.{i}", "2", str(i)), (f"{t}.2.{i}", "4", name), (f"{t}.3.{i}", "2", str(module)),
                 (f"{t}.4.{i}", "2", str(master)), (f"{t}.5.{i}", "2", str(ports)), (f"{t}.6.{i}", "2", str(state))]
    t = s + ".7.1.1"
    rows += [(f"{t}.1.1", "2", "1"), (f"{t}.2.1", "2", "5"), (f"{t}.3.1", "2", "1"), (f"{t}.4.1", "2", "3")]
    # IGMP: per-VLAN control (entry 1 also the switch-wide age-out timer), queries, learned groups
    for i, (vlan, timer, state) in enumerate([(1, 260, 3), (5, 300, 2)], 1):
        t = s + ".8.1.1"
        rows += [(f"{t}.1.{i}", "2", str(i)), (f"{t}.2.{i}", "2", str(vlan)), (f"{t}.3.{i}", "2", str(timer)),
                 (f"{t}.4.{i}", "2", str(state))]
    t = s + ".8.2.1"
    rows += [(f"{t}.1.1.1", "2", "1"), (f"{t}.2.1.1", "2", "1"), (f"{t}.3.1.1", "2", "12"), (f"{t}.4.1.1", "2", "4")]
    for vlan, group, mac, ports, reports in [(1, "224.1.2.3", "01005E010203", "80010000", 7),
                                             (1, "239.0.0.9", "01005E000009", "20000000", 2)]:
        t = s + ".8.3.1"
        i = f"{vlan}.{group}"
        rows += [(f"{t}.1.{i}", "2", str(vlan)), (f"{t}.2.{i}", "64", group), (f"{t}.3.{i}", "4x", mac),
                 (f"{t}.4.{i}", "4x", ports), (f"{t}.5.{i}", "2", str(reports))]
    # static forwarding (VLAN ID . MAC) and MAC filters
    for vlan, mac, ports, igmp in [(0, "001122334455", "40000000", 2), (5, "00AABBCCDDEE", "00200000", 3)]:
        t = s + ".4.1.1"
        i = f"{vlan}.{mac_instance(mac)}"
        rows += [(f"{t}.1.{i}", "2", str(vlan)), (f"{t}.2.{i}", "4x", mac), (f"{t}.3.{i}", "4x", ports),
                 (f"{t}.4.{i}", "2", str(igmp)), (f"{t}.5.{i}", "2", "3"), (f"{t}.6.{i}", "2", "2")]
    for vlan, mac in [(0, "0800200A0B0C"), (5, "0800200A0B0D")]:
        t = s + ".4.2.1"
        i = f"{vlan}.{mac_instance(mac)}"
        rows += [(f"{t}.1.{i}", "2", str(vlan)), (f"{t}.2.{i}", "4x", mac), (f"{t}.3.{i}", "2", "2")]
    return rows


def name_index(name):
    return ".".join([str(len(name))] + [str(ord(c)) for c in name])


def vsm7421g_vlans(modules):
    """The VLAN tables of every mode and the per-port statistics counters. modules: {module:
    (port count, port type)}; the port option values are 1-22, 23-24 (slot 1), 25-26 (slot 2)."""
    vlan = E + ".11.24.5.1"
    options = [p for p in range(1, modules[1][0] + 1)]
    options += [22 + p for p in range(1, modules.get(2, (0, 0))[0] + 1)]
    options += [24 + p for p in range(1, modules.get(3, (0, 0))[0] + 1)]
    rows = []
    # MAC-based broadcast domains and their members
    for name, count in [("lab", 1), ("sales", 2)]:
        i = name_index(name)
        rows += [(f"{vlan}.4.2.1.1.{i}", "4", name), (f"{vlan}.4.2.1.2.{i}", "2", str(count)),
                 (f"{vlan}.4.2.1.3.{i}", "2", "3")]
    for mac, domain, using in [("00A0C9000001", "lab", 2), ("00A0C9000002", "sales", 2),
                               ("00A0C9000003", "sales", 3)]:
        i = mac_instance(mac)
        rows += [(f"{vlan}.4.4.1.1.{i}", "4x", mac), (f"{vlan}.4.4.1.2.{i}", "4", domain),
                 (f"{vlan}.4.4.1.3.{i}", "2", "3"), (f"{vlan}.4.4.1.4.{i}", "2", str(using))]
    # 802.1Q VLANs: name, egress, forbidden and untagged port maps, status
    for vid, name, egress, forbidden, untagged in [(1, "default", "FFFFFC00", "00000000", "FFFFFC00"),
                                                   (5, "engineering-building4-floor2", "F0000000", "00000300", "70000000")]:
        rows += [(f"{vlan}.7.4.3.1.1.{vid}", "4", name), (f"{vlan}.7.4.3.1.2.{vid}", "4x", egress),
                 (f"{vlan}.7.4.3.1.3.{vid}", "4x", forbidden), (f"{vlan}.7.4.3.1.4.{vid}", "4x", untagged),
                 (f"{vlan}.7.4.3.1.5.{vid}", "2", "3")]
    # GMRP switch, GMRP and GVRP per port
    rows.append((f"{vlan}.6.1.3.0", "2", "2"))
    for p in options:
        origin = f"00A0C90100{p:02X}"
        rows += [(f"{vlan}.6.4.1.1.1.{p}", "2", "1" if p % 2 else "2"), (f"{vlan}.6.4.1.1.2.{p}", "65", str(p)),
                 (f"{vlan}.6.4.1.1.3.{p}", "4x", origin),
                 (f"{vlan}.7.4.4.1.1.{p}", "2", "5" if p <= 4 else "1"),
                 (f"{vlan}.7.4.4.1.2.{p}", "2", "2"), (f"{vlan}.7.4.4.1.3.{p}", "2", "2" if p % 3 else "1"),
                 (f"{vlan}.7.4.4.1.4.{p}", "65", str(10 * p)), (f"{vlan}.7.4.4.1.5.{p}", "4x", origin)]
    # static multicast forwarding: VLAN . MAC . receive port
    for vid, mac, port, egress, forbidden in [(1, "01005E000001", 0, "C0000000", "00000000"),
                                              (5, "01005E0000FB", 3, "30000000", "00000100")]:
        i = f"{vid}.{mac_instance(mac)}.{port}"
        rows += [(f"{vlan}.7.3.2.1.1.{i}", "4x", mac), (f"{vlan}.7.3.2.1.2.{i}", "2", str(port)),
                 (f"{vlan}.7.3.2.1.3.{i}", "4x", egress), (f"{vlan}.7.3.2.1.4.{i}", "4x", forbidden),
                 (f"{vlan}.7.3.2.1.5.{i}", "2", "3")]
    # port-based VLANs: the switch's defaults, then the user's own
    for vid, name, ports, count in [(1, "Default VLAN 1", "FFFFC000", 18), (2, "Default VLAN 2", "00003FC0", 8)]:
        rows += [(f"{vlan}.5.2.1.1.{vid}", "2", str(vid)), (f"{vlan}.5.2.1.2.{vid}", "4", name),
                 (f"{vlan}.5.2.1.3.{vid}", "4x", ports), (f"{vlan}.5.2.1.4.{vid}", "2", str(count))]
    for vid, name, ports, count in [(3, "servers", "E0000000", 3), (7, "uplinks", "00000300", 2)]:
        rows += [(f"{vlan}.5.3.1.1.{vid}", "2", str(vid)), (f"{vlan}.5.3.1.2.{vid}", "4", name),
                 (f"{vlan}.5.3.1.3.{vid}", "4x", ports), (f"{vlan}.5.3.1.4.{vid}", "2", str(count)),
                 (f"{vlan}.5.3.1.5.{vid}", "2", "3")]
    # statistics counters of every port, columns 3-26, instance module.port
    stats = E + ".11.24.3.3.1"
    for m, (count, _) in sorted(modules.items()):
        for p in range(1, count + 1):
            for c in range(3, 27):
                if c in (7, 8):
                    continue
                rows.append((f"{stats}.{c}.{m}.{p}", "65", str(COUNTER_BASE + 1000 * m + 100 * p + c)))
    return rows


# Module kinds of the VSM-9000 chassis: type OID suffix and port count.
KINDS_9000 = {"tx": (1, 16), "12fx": (2, 12), "sx": (3, 2), "top": (8, 0)}


def vsm9000(slots):
    """slots: {module index 2..9: kind}."""
    rows = system("VSM-9000 Chassis Switch, 8 Module Slots, 128 Ports, SNMP Agent, Firmware V2.10.5", E + ".10.28.1.1",
                  "vsm9000-b4-f1-core-chassis1.lab.example.net")
    rows += [(E + ".11.28.1.1.1.0", "6", E + ".10.28.1.1"), (E + ".11.28.1.1.4.0", "4x", "E005")]
    table = E + ".11.28.1.2.1"
    for s, kind in sorted(slots.items()):
        suffix, ports = KINDS_9000[kind]
        i = f"1.{s}"
        rows += [
            (f"{table}.1.{i}", "2", "1"), (f"{table}.2.{i}", "2", str(s)),
            (f"{table}.3.{i}", "6", f"{E}.10.28.4.{suffix}"),
            (f"{table}.6.{i}", "2", str(ports)),
            (f"{table}.8.{i}", "4x", "80" if ports == 2 else "22" * max(1, ports // 2)),
        ]
    trunk = E + ".11.28.2.6.1.1"
    rows += [
        (f"{trunk}.1.1", "2", "1"), (f"{trunk}.2.1", "2", "1"), (f"{trunk}.3.1", "2", "2"),
        (f"{trunk}.4.1", "4", "trunk1"), (f"{trunk}.5.1", "4x", "C0" + "00" * 15), (f"{trunk}.6.1", "2", "3"),
        (f"{trunk}.1.2", "2", "2"), (f"{trunk}.2.2", "2", "1"), (f"{trunk}.3.2", "2", "9"),
        (f"{trunk}.4.2", "4", "trunk2"), (f"{trunk}.5.2", "4x", "80" + "00" * 15), (f"{trunk}.6.2", "2", "3"),
        (f"{trunk}.1.3", "2", "3"), (f"{trunk}.2.3", "2", "1"), (f"{trunk}.3.3", "2", "1"),
        (f"{trunk}.4.3", "4", "trunk3"), (f"{trunk}.5.3", "4x", "FF" + "00" * 15), (f"{trunk}.6.3", "2", "2"),
    ]
    vlan = E + ".11.28.2.8.1"
    rows += [(f"{vlan}.1.0", "2", "2"), (f"{vlan}.2.0", "2", "2"), (f"{vlan}.3.0", "2", "1"),
             (E + ".11.1.2.11.0", "2", "0"), (E + ".11.1.2.6.0", "2", "4")]
    rows += vsm9000_ports_and_stp(slots)
    rows += vsm9000_monitor_and_system(slots)
    rows += vsm9000_dot1q(slots)
    rows += vsm9000_vlan_tables()
    return rows


# Port type per module kind (portType-100TX, portType-100FX, portType-GIGA-MTRJSX) and the
# NwayStatus its ports report (full-100Mbps, full-1Gigabps).
PORTS_9000 = {"tx": (1, 5), "12fx": (2, 5), "sx": (3, 7)}


def vsm9000_ports_and_stp(slots):
    """The port information and port control tables, the spanning tree (chassis STP state and
    BRIDGE-MIB bridge times, priority and port table) and the agent's MIB capability table."""
    rows = []
    info, ctrl = E + ".11.28.2.4.1.1", E + ".11.28.2.4.2.1"
    stp = "1.3.6.1.2.1.17.2"
    for s, kind in sorted(slots.items()):
        if kind not in PORTS_9000:
            continue
        port_type, nway = PORTS_9000[kind]
        for p in range(1, KINDS_9000[kind][1] + 1):
            i = f"1.{s}.{p}"
            rows += [
                (f"{info}.1.{i}", "2", "1"), (f"{info}.2.{i}", "2", str(s)), (f"{info}.3.{i}", "2", str(p)),
                (f"{info}.4.{i}", "2", str(port_type)), (f"{info}.5.{i}", "4", f"Slot{s - 1} Port{p}"),
                (f"{info}.6.{i}", "2", "2" if p % 2 else "3"), (f"{info}.7.{i}", "2", str(nway)),
            ]
            # Enabled, no alarm, AUTO, flow control on, no backpressure, unlocked, default
            # priority, STP on, HOL off, storm actions do-nothing, thresholds 1000 and 500.
            control = ["3", "2", "2", "3", "2", "2", "2", "3", "2", "2", "2", "1000", "500"]
            rows += [(f"{ctrl}.{c}.{i}", "2", v) for c, v in zip(range(4, 17), control)]
            n = (s - 2) * 16 + p
            rows += [(f"{stp}.15.1.1.{n}", "2", str(n)), (f"{stp}.15.1.2.{n}", "2", "128"),
                     (f"{stp}.15.1.3.{n}", "2", "5"), (f"{stp}.15.1.4.{n}", "2", "1"),
                     (f"{stp}.15.1.5.{n}", "2", "100" if kind != "sx" else "4")]
    rows += [(E + ".11.28.2.1.1.1.0", "2", "3"), (f"{stp}.2.0", "2", "32768"), (f"{stp}.12.0", "2", "2000"),
             (f"{stp}.13.0", "2", "200"), (f"{stp}.14.0", "2", "1500")]
    mibs = [("RFC1213-MIB", 1, 2), ("BRIDGE-MIB", 1, 2), ("VSM9000-MIB", 2, 3)]
    cap = E + ".11.1.1.5.1"
    for k, (name, version, kind) in enumerate(mibs, start=1):
        rows += [(f"{cap}.1.{k}", "2", str(k)), (f"{cap}.2.{k}", "4", name), (f"{cap}.3.{k}", "2", str(version)),
                 (f"{cap}.4.{k}", "2", str(kind))]
    return rows


def vsm9000_monitor_and_system(slots):
    """Port statistics counters, system configuration pages, IP interface, trap receivers, IGMP
    tables and port mirroring of the VSM-9000."""
    # statistics counters of every port, columns 4-27, instance unit 1.module.port
    stats = E + ".11.28.2.4.3.1"
    rows = []
    for s, kind in sorted(slots.items()):
        for p in range(1, KINDS_9000[kind][1] + 1):
            rows += [(f"{stats}.{c}.1.{s}.{p}", "65", str(COUNTER_BASE + 1000 * s + 100 * p + c)) for c in range(4, 28)]
    # system group of the chassis MIB, agent information, device information
    rows += [
        (E + ".11.28.1.1.2.0", "4", "VSM-9000 Management Module"),
        (E + ".11.28.1.1.3.0", "2", "16"), (E + ".11.28.1.1.5.0", "2", "8"), (E + ".11.28.1.1.6.0", "2", "128"),
        (E + ".11.1.1.1.0", "4", "V2.10"), (E + ".11.1.1.2.0", "4", "V1.02"), (E + ".11.1.1.3.0", "2", "3"),
        (E + ".11.1.1.4.0", "2", "2"), (E + ".11.1.1.6.0", "2", "3"), (E + ".11.1.1.7.0", "2", "4"),
        (E + ".11.1.2.7.0", "2", "2"), (E + ".11.1.2.8.0", "2", "3"),
    ]
    # switch control and trap enables
    rows += [
        ("1.3.6.1.2.1.17.4.2.0", "2", "300"), (E + ".11.28.2.7.1.1.0", "2", "2"),
        (E + ".11.28.2.1.1.2.0", "2", "3"), (E + ".11.28.2.1.1.3.0", "2", "2"), (E + ".11.28.2.1.1.4.0", "2", "3"),
        (E + ".11.28.2.1.1.5.0", "2", "3"),
        (E + ".11.28.2.1.2.1.0", "2", "3"), (E + ".11.28.2.1.2.2.0", "2", "2"), (E + ".11.28.2.1.2.3.0", "2", "3"),
        (E + ".11.28.2.1.2.4.0", "2", "2"),
    ]
    # file server settings
    rows += [
        (E + ".11.1.3.7.0", "64", "10.0.0.5"), (E + ".11.1.3.3.0", "64", "10.0.0.6"),
        (E + ".11.1.2.1.0", "2", "2"), (E + ".11.1.2.2.0", "2", "2"), (E + ".11.1.2.3.0", "4", "vsm9000.cfg"),
        (E + ".11.1.2.4.0", "2", "2"), (E + ".11.1.2.5.0", "4", "vsm9000.bin"), (E + ".11.1.3.4.0", "2", "2"),
    ]
    # IP interface 1 and three trap receivers (instance: the receiver's address)
    ip = E + ".11.1.3.2.1"
    rows += [(f"{ip}.1.1", "2", "1"), (f"{ip}.2.1", "64", "10.1.1.1"), (f"{ip}.3.1", "64", "255.255.255.0"),
             (f"{ip}.4.1", "64", "10.1.1.254"), (f"{ip}.5.1", "4x", "0060B3112233"), (f"{ip}.6.1", "2", "6")]
    trap = E + ".11.1.3.9.1"
    for address, community, state in (("10.1.1.10", "public", "3"), ("10.1.1.11", "traps", "2"),
                                      ("10.1.1.12", "monitor", "3")):
        rows += [(f"{trap}.1.{address}", "64", address), (f"{trap}.2.{address}", "4", community),
                 (f"{trap}.3.{address}", "2", state)]
    # IGMP: age-out timer, query information (Index.VID), current groups (VID.group), control table
    igmp = E + ".11.28.2.7"
    rows += [(f"{igmp}.1.2.0", "2", "300")]
    for index, vid, received, sent in ((1, 1, 12, 3), (2, 5, 7, 0)):
        i = f"{index}.{vid}"
        rows += [(f"{igmp}.2.1.1.{i}", "2", str(index)), (f"{igmp}.2.1.2.{i}", "2", str(vid)),
                 (f"{igmp}.2.1.3.{i}", "2", str(received)), (f"{igmp}.2.1.4.{i}", "2", str(sent))]
    for vid, group, mac, ports, reports in ((1, "224.1.1.1", "01005E010101", "C0" + "00" * 7 + "40" + "00" * 7, 4),
                                            (5, "239.2.2.2", "01005E020202", "00" * 6 + "80" + "00" * 9, 9)):
        i = f"{vid}.{group}"
        rows += [(f"{igmp}.3.1.1.{i}", "2", str(vid)), (f"{igmp}.3.1.2.{i}", "64", group),
                 (f"{igmp}.3.1.3.{i}", "4x", mac), (f"{igmp}.3.1.4.{i}", "4x", ports),
                 (f"{igmp}.3.1.5.{i}", "2", str(reports))]
    for index, vid, timer, state in ((1, 1, 300, 3), (2, 5, 260, 2)):
        rows += [(f"{igmp}.4.1.1.{index}", "2", str(index)), (f"{igmp}.4.1.2.{index}", "2", str(vid)),
                 (f"{igmp}.4.1.3.{index}", "2", str(timer)), (f"{igmp}.4.1.4.{index}", "2", str(state))]
    # port mirroring entry 1: Slot1 Port3 to Slot1 Port4, disabled
    mirror = E + ".11.28.2.5.1.1"
    rows += [(f"{mirror}.1.1", "2", "1"), (f"{mirror}.2.1", "2", "3"), (f"{mirror}.3.1", "2", "4"),
             (f"{mirror}.4.1", "2", "2")]
    return rows


def vsm9000_dot1q(slots):
    """802.1Q VLANs, GMRP switch and ports, GVRP ports, static multicast, static forwarding and
    MAC filter entries. Port maps are 16 octets, one bit per chassis position; ports are numbered
    (module index - 2) * 16 + port."""
    q = E + ".11.28.2"
    rows = []
    # 802.1Q VLANs: name, egress, forbidden and untagged port maps, state
    for vid, name, egress, forbidden, untagged in [
            (1, "default", "FFFF00000000C000", "0000000000000000", "FFFF00000000C000"),
            (5, "engineering-building4-floor2", "F000000000000000", "0001000000000000", "7000000000000000"),
            (10, "lab", "0F00000000004000", "0000000000000000", "0000000000000000")]:
        t = q + ".8.5.4.3.1"
        rows += [(f"{t}.1.{vid}", "4", name), (f"{t}.2.{vid}", "4x", egress + "00" * 8),
                 (f"{t}.3.{vid}", "4x", forbidden + "00" * 8), (f"{t}.4.{vid}", "4x", untagged + "00" * 8),
                 (f"{t}.5.{vid}", "2", "3")]
    # GMRP switch-wide; GMRP and GVRP per port ("enabled" 1, "disabled" 2)
    rows.append((q + ".8.4.1.3.0", "2", "2"))
    ports = [(s - 2) * 16 + p for s, kind in sorted(slots.items()) for p in range(1, KINDS_9000[kind][1] + 1)]
    for p in ports:
        origin = f"00A0C90200{p:02X}"
        gmrp = q + ".8.4.4.1.1"
        gvrp = q + ".8.5.4.4.1"
        rows += [(f"{gmrp}.1.{p}", "2", "1" if p % 2 else "2"), (f"{gmrp}.2.{p}", "65", str(p)),
                 (f"{gmrp}.3.{p}", "4x", origin),
                 (f"{gvrp}.1.{p}", "2", "5" if p <= 4 else "1"), (f"{gvrp}.2.{p}", "2", "2"),
                 (f"{gvrp}.3.{p}", "2", "2" if p % 3 else "1"), (f"{gvrp}.4.{p}", "65", str(10 * p)),
                 (f"{gvrp}.5.{p}", "4x", origin)]
    # static multicast: VLAN . MAC . receive port
    for vid, mac, port, egress, forbidden in [(1, "01005E000001", 0, "C000", "0000"),
                                              (5, "01005E0000FB", 3, "3000", "0001")]:
        i = f"{vid}.{mac_instance(mac)}.{port}"
        t = q + ".8.5.3.2.1"
        rows += [(f"{t}.1.{i}", "4x", mac), (f"{t}.2.{i}", "2", str(port)),
                 (f"{t}.3.{i}", "4x", egress + "00" * 14), (f"{t}.4.{i}", "4x", forbidden + "00" * 14),
                 (f"{t}.5.{i}", "2", "3")]
    # static forwarding: VLAN . MAC; port map, IGMP snooping, state, status
    for vid, mac, ports_map, snooping, status in [(1, "00A0C9000001", "8000", 2, 2),
                                                  (5, "00A0C9000005", "4000", 2, 2),
                                                  (10, "00A0C900000A", "2000", 2, 2),
                                                  (10, "01005E00000A", "3000", 3, 3)]:
        i = f"{vid}.{mac_instance(mac)}"
        t = q + ".9.1.1"
        rows += [(f"{t}.1.{i}", "2", str(vid)), (f"{t}.2.{i}", "4x", mac),
                 (f"{t}.3.{i}", "4x", ports_map + "00" * 14), (f"{t}.4.{i}", "2", str(snooping)),
                 (f"{t}.5.{i}", "2", "3"), (f"{t}.6.{i}", "2", str(status))]
    # MAC filters: VLAN . MAC; state
    for vid, mac, state in [(1, "080020000001", 3), (5, "080020000005", 4), (10, "08002000000A", 4)]:
        i = f"{vid}.{mac_instance(mac)}"
        t = q + ".9.3.1"
        rows += [(f"{t}.1.{i}", "2", str(vid)), (f"{t}.2.{i}", "4x", mac), (f"{t}.3.{i}", "2", str(state))]
    return rows


def text_instance(text):
    return ".".join([str(len(text))] + [str(ord(c)) for c in text])


def vsm9000_vlan_tables():
    """The VSM-9000's port-based default and static VLAN entries and its MAC-based VLAN domains and
    members."""
    rows = []
    default = E + ".11.28.2.8.3.2.1"
    for vid, ports, count in [(1, "FFFF" + "00" * 4 + "C0" + "00" * 9, 18), (3, "20" + "00" * 15, 1)]:
        rows += [(f"{default}.1.{vid}", "2", str(vid)), (f"{default}.2.{vid}", "4", f"Default VLAN {vid}"),
                 (f"{default}.3.{vid}", "4x", ports), (f"{default}.4.{vid}", "2", str(count))]
    static = E + ".11.28.2.8.3.3.1"
    for vid, ports, count in [(2, "C0" + "00" * 15, 2), (3, "20" + "00" * 15, 1), (4, "10" + "00" * 15, 1)]:
        rows += [(f"{static}.1.{vid}", "2", str(vid)), (f"{static}.2.{vid}", "4", f"VLAN {vid}"),
                 (f"{static}.3.{vid}", "4x", ports), (f"{static}.4.{vid}", "2", str(count))]
    domain = E + ".11.28.2.8.2.2.1"
    for name, members, state in [("eng", 1, 2), ("lab", 2, 3)]:
        i = text_instance(name)
        rows += [(f"{domain}.1.{i}", "4", name), (f"{domain}.2.{i}", "2", str(members)),
                 (f"{domain}.3.{i}", "2", str(state))]
    member = E + ".11.28.2.8.2.3.1"
    for mac, name in [("000000000001", "eng"), ("000000000002", "lab"), ("000000000003", "lab")]:
        i = mac_instance(mac)
        rows += [(f"{member}.1.{i}", "4x", mac), (f"{member}.2.{i}", "4", name), (f"{member}.3.{i}", "2", "3"),
                 (f"{member}.4.{i}", "2", "2")]
    return rows


# Slot modules of the VSM-7422: vendor type suffix under .10.36.1.4 and port count.
SLOTS_7422 = {"100fx": (2, 1), "2x100fx": (3, 2), "100fl": (4, 1), "2x100fl": (5, 2), "1000sx": (6, 2),
              "1000lx": (7, 2), "1000tx": (8, 2), "gbic": (9, 2)}


def vsm7422(slot="1000tx"):
    """The VSM-7422 with one slot module: 24 front ports, the module's ports 25 (and 26)."""
    suffix, slot_ports = SLOTS_7422[slot]
    ports = 24 + slot_ports
    rows = system("VSM-7422 Stackable Switch, 24 10/100 Ports, Gigabit Slot, SNMP, Firmware 3.01.12", E + ".10.36.1.11",
                  "vsm7422-b4-f3-closet3a-stack2.lab.example.net")
    # ENTITY-MIB physical table: the chassis, the slot module, then one row per port.
    ent = "1.3.6.1.2.1.47.1.1.1.1"
    entities = [("Chassis", 3, "0.0"), ("Slot1 Module", 9, f"{E}.10.36.1.4.{suffix}")]
    entities += [(f"Port {n}", 10, "0.0") for n in range(1, 25)]
    entities += [(f"S1P{n}", 10, "0.0") for n in range(1, slot_ports + 1)]
    for idx, (name, cls, vendor) in enumerate(entities, start=1):
        rows += [(f"{ent}.1.{idx}", "2", str(idx)), (f"{ent}.2.{idx}", "4", name), (f"{ent}.3.{idx}", "6", vendor),
                 (f"{ent}.5.{idx}", "2", str(cls)), (f"{ent}.7.{idx}", "4", name)]
    # Agent MIB: save (idle) and reset (no-reset).
    rows += [(E + ".12.1.2.6.0", "2", "2"), (E + ".12.1.2.3.0", "2", "4")]
    sw = E + ".11.36.2"
    # Front-panel LEDs: power, console, an unused byte, then two bytes per port (link, activity);
    # 0x02 green, 0x03 orange, 0x01 white, 0x80 blinking.
    leds = [0x02, 0x02, 0x00]
    for p in range(1, 27):
        leds += [0x02 if p % 3 else 0x01, 0x82 if p % 4 == 0 else 0x03]
    rows.append((sw + ".5.1.5.0", "4x", bytes(leds).hex().upper()))
    # Device information and control.
    rows += [(sw + ".5.1.1.0", "67", "8640000"), (sw + ".5.1.2.0", "2", str(ports)), (sw + ".5.1.3.0", "2", "18"),
             (sw + ".5.1.4.0", "2", "3"),
             (sw + ".5.2.2.0", "64", "192.168.0.10"), (sw + ".5.2.3.0", "64", "255.255.255.0"),
             (sw + ".5.2.4.0", "64", "192.168.0.1"), (sw + ".5.2.5.0", "2", "1"), (sw + ".5.2.6.0", "2", "3"),
             (sw + ".5.2.7.0", "2", "2"), (sw + ".5.2.8.0", "2", "3"), (sw + ".5.2.9.0", "2", "2"),
             (sw + ".5.2.10.0", "2", "2"), (sw + ".5.2.11.0", "2", "1000"), (sw + ".5.2.13.0", "2", "1")]
    # Bandwidth: unit bandwidths, group address filtering mode, ingress and egress port entries.
    rows += [(sw + ".1.1.0", "2", "64"), (sw + ".1.2.0", "2", "1000"), (sw + ".2.0", "2", "3")]
    for table, entries in ((sw + ".1.3.3.1", [(1, 10), (5, 20), (25, 5)]), (sw + ".1.4.3.1", [(2, 8), (25, 4)])):
        for p, unit in entries:
            giga = p > 24
            rows += [(f"{table}.1.{p}", "2", str(p)), (f"{table}.2.{p}", "2", "2" if giga else "1"),
                     (f"{table}.3.{p}", "2", "7" if giga else "5"), (f"{table}.4.{p}", "2", str(unit)),
                     (f"{table}.5.{p}", "2", str(unit * (1000 if giga else 64))), (f"{table}.6.{p}", "2", "3")]
    # Ports: information, control, security.
    for p in range(1, ports + 1):
        nway = "5" if p <= 24 else ("7" if p == 25 else "5")
        rows += [(f"{sw}.6.1.1.1.{p}", "2", str(p)), (f"{sw}.6.1.1.2.{p}", "2", "2"),
                 (f"{sw}.6.1.1.3.{p}", "4", f"Port {p}" if p <= 24 else f"Slot1 Port {p - 24}"),
                 (f"{sw}.6.1.1.4.{p}", "2", "2" if p % 3 else "3"), (f"{sw}.6.1.1.5.{p}", "2", nway),
                 (f"{sw}.6.2.1.1.{p}", "2", str(p)), (f"{sw}.6.2.1.2.{p}", "2", "3"), (f"{sw}.6.2.1.3.{p}", "2", "2"),
                 (f"{sw}.6.2.1.4.{p}", "2", "3" if p % 2 else "2"), (f"{sw}.6.2.1.5.{p}", "2", "1"),
                 (f"{sw}.4.1.1.1.{p}", "2", str(p)), (f"{sw}.4.1.1.2.{p}", "2", str(p % 11)),
                 (f"{sw}.4.1.1.3.{p}", "2", "2"), (f"{sw}.4.1.1.4.{p}", "2", "3")]
    # Class of service: scheduling method and four queues.
    rows.append((sw + ".3.1.0", "2", "3"))
    for q in range(1, 5):
        rows += [(f"{sw}.3.2.1.1.{q}", "2", str(q)), (f"{sw}.3.2.1.2.{q}", "2", str(10 * q)),
                 (f"{sw}.3.2.1.3.{q}", "2", str(20 * q))]
    # DiffServ per port: type (1 disabled, 2 DSCP, 3 TOS), DSCP mode and value, TOS mode and value.
    kinds = {1: ("2", "2", "10", "1", "0"), 2: ("3", "1", "0", "2", "3"), 4: ("3", "1", "0", "1", "5"),
             5: ("2", "1", "46", "1", "0")}
    for p in range(1, ports + 1):
        kind, dmode, dvalue, tmode, tvalue = kinds.get(p, ("1", "1", "0", "1", "0"))
        rows += [(f"{sw}.7.1.1.1.{p}", "2", str(p)), (f"{sw}.7.1.1.2.{p}", "2", kind),
                 (f"{sw}.7.2.1.1.{p}", "2", str(p)), (f"{sw}.7.2.1.2.{p}", "2", dmode),
                 (f"{sw}.7.2.1.3.{p}", "2", dvalue),
                 (f"{sw}.7.3.1.1.{p}", "2", str(p)), (f"{sw}.7.3.1.2.{p}", "2", tmode),
                 (f"{sw}.7.3.1.3.{p}", "2", tvalue)]
    # IGMP group memberships (common switch MIB), instance VLAN.group address.
    igmp = E + ".12.2.3.7.1"
    for vid, group, mac, members, count in ((1, "224.1.1.1", "01005E010101", "C0000000", 3),
                                            (2, "239.255.0.1", "01005E7FFF01", "00000040", 1)):
        i = f"{vid}.{group}"
        rows += [(f"{igmp}.1.{i}", "2", str(vid)), (f"{igmp}.2.{i}", "64", group), (f"{igmp}.3.{i}", "4x", mac),
                 (f"{igmp}.4.{i}", "4x", members), (f"{igmp}.5.{i}", "2", str(count))]
    # Agent MIB: management protocol, MIB capabilities, console and save state, software files,
    # the IP address source and the trap receivers (instance: the receiver's address).
    agent = E + ".12.1"
    rows += [(agent + ".1.1.0", "2", "2"), (agent + ".1.3.0", "2", "3"), (agent + ".1.4.0", "2", "3"),
             (agent + ".3.3.0", "2", "2")]
    for i, (descr, version, kind) in enumerate([("RFC1213 MIB-II", 2, 2), ("Bridge MIB", 1, 2),
                                                ("Switch MIB", 3, 3)], 1):
        rows += [(f"{agent}.1.2.1.1.{i}", "2", str(i)), (f"{agent}.1.2.1.2.{i}", "4", descr),
                 (f"{agent}.1.2.1.3.{i}", "2", str(version)), (f"{agent}.1.2.1.4.{i}", "2", str(kind))]
    for i, (descr, kind, name, locate, load, ctrl) in enumerate(
            [("Runtime image", 2, "run.bin", 1, 3, 2), ("Boot image", 3, "boot.bin", 2, 3, 2),
             ("Configuration", 2, "switch.cfg", 3, 2, 2)], 1):
        rows += [(f"{agent}.2.1.1.1.{i}", "2", str(i)), (f"{agent}.2.1.1.2.{i}", "4", descr),
                 (f"{agent}.2.1.1.3.{i}", "64", "192.168.0.2"), (f"{agent}.2.1.1.4.{i}", "2", str(kind)),
                 (f"{agent}.2.1.1.5.{i}", "4", name), (f"{agent}.2.1.1.6.{i}", "2", str(locate)),
                 (f"{agent}.2.1.1.7.{i}", "2", str(load)), (f"{agent}.2.1.1.8.{i}", "2", str(ctrl))]
    for address, community in (("192.168.0.5", "public"), ("192.168.0.6", "traps")):
        rows += [(f"{agent}.4.1.1.1.{address}", "64", address), (f"{agent}.4.1.1.2.{address}", "4", community),
                 (f"{agent}.4.1.1.3.{address}", "2", "3")]
    # IGMP control per VLAN, query counters, and the port mirroring entry (common switch MIB).
    common = E + ".12.2"
    for vid, state in ((1, 1), (2, 2)):
        rows += [(f"{common}.3.3.1.1.{vid}", "2", str(vid)), (f"{common}.3.3.1.2.{vid}", "2", "125"),
                 (f"{common}.3.3.1.3.{vid}", "2", "10"), (f"{common}.3.3.1.4.{vid}", "2", "2"),
                 (f"{common}.3.3.1.5.{vid}", "2", "30"), (f"{common}.3.3.1.6.{vid}", "2", "4"),
                 (f"{common}.3.3.1.7.{vid}", "2", str(state)),
                 (f"{common}.3.5.1.1.{vid}", "2", str(vid)), (f"{common}.3.5.1.2.{vid}", "2", str(10 * vid)),
                 (f"{common}.3.5.1.3.{vid}", "2", str(5 * vid))]
    rows += [(common + ".2.2.1.1.1", "2", "1"), (common + ".2.2.1.2.1", "2", "3"), (common + ".2.2.1.3.1", "2", "4"),
             (common + ".2.2.1.4.1", "2", "4"), (common + ".2.2.1.5.1", "2", "2")]
    # Port trunks (common switch MIB).
    trunk = E + ".12.2.1.3.1"
    for t, (name, master, members, state) in enumerate([("T1", 1, "C0000000", 1), ("T2", 5, "00000080", 2)], 1):
        rows += [(f"{trunk}.1.{t}", "2", str(t)), (f"{trunk}.2.{t}", "4", name), (f"{trunk}.3.{t}", "2", str(master)),
                 (f"{trunk}.4.{t}", "4x", members), (f"{trunk}.5.{t}", "2", str(state))]
    return rows


def le32s(values):
    return "".join(v.to_bytes(4, "little").hex().upper() for v in values)


# The access point of the tests, and another one (other names, rates, keys, counts, stations, known
# access points and regulatory domain) on which the random-use test runs as well. Both answer at
# 127.0.0.2 with the communities the tests start the program with.
SIMAP = {
    "description": "Skylane test access point", "domain": 0x10, "mask": "255.0.0.0", "mac": "0060B3010203",
    "gateway": "127.0.0.1", "dhcp": "2", "port": "1", "mode": "2", "bssid": "0060B3A0B0C0",
    "channel": "1", "ssid": "wireless", "rts": "2346", "fragmentation": "2346", "preamble": "2", "auth": "1",
    "rates": "82848B96", "fallback": "1", "name": "AP-1", "trap": "1",
    "keys": ["0102030405", "00" * 5, "00" * 13, "00" * 5], "wep": "2", "key": "1",
    "rx": [100 * i + 1 for i in range(16)], "rx_wrap": 3, "tx": [1000 + i for i in range(14)],
    "wireless": {0: 7, 7: 70},
    "stations": [(1, "001122AABBCC"), (2, "00DEADBEEF01")],
    "known": [("001122334455", 20, 30, 6, 0x01, "office"),
              ("00AABBCCDDEE", 60, 50, 11, 0x00, "adhoc-net"),
              ("0200000000AB", 40, 10, 10, 0x15, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")],
}
SIMAP2 = {
    "description": "Skylane AP, east wing, floor 3", "domain": 0x30, "mask": "255.255.255.0",
    "mac": "0060B3F1E2D3", "gateway": "127.0.0.254", "dhcp": "1", "port": "2", "mode": "2",
    "bssid": "0060B3C4D5E6", "channel": "13", "ssid": "lab-east-3", "rts": "512", "fragmentation": "1600",
    "preamble": "1", "auth": "3", "rates": "8284", "fallback": "2", "name": "East-3", "trap": "2",
    "keys": ["A1B2C3D4E5F60718293A4B5C6D", "0A0B0C0D0E0F10111213141516", "00" * 13, "FFEEDDCCBBAA99887766554433"],
    "wep": "3", "key": "2",
    "rx": [7919 * i + 13 for i in range(16)], "rx_wrap": 9, "tx": [250000 + 37 * i for i in range(14)],
    "wireless": {0: 1234, 3: 56, 7: 9, 13: 4000000000},
    "stations": [(1, "3C5AB4010101"), (2, "3C5AB4020202"), (3, "F0DEF1A0B1C2"), (4, "000D3A112233")],
    "known": [("0060B3C4D5E6", 55, 70, 13, 0x01, "lab-east-3"),
              ("0060B3C4D5E7", 30, 45, 1, 0x01, "lab-east-2"),
              ("02AABBCC0001", 80, 15, 7, 0x02, "guest")],
}


def simap(ap=SIMAP):
    """An access point: every object a scalar at .0 under enterprise 410 (subtree .1)."""
    a = "1.3.6.1.4.1.410.1"
    records = ""
    for bssid, rssi, quality, channel, flags, ssid in ap["known"]:
        record = bytes.fromhex(bssid) + bytes([rssi, quality, channel, 0, flags]) + bytes(5)
        records += (record + ssid.encode().ljust(32, b"\0")).hex().upper()
    records += "00" * 48
    stations = "".join(n.to_bytes(2, "little").hex().upper() + mac for n, mac in ap["stations"])
    rx = list(ap["rx"])
    rx[ap["rx_wrap"]] = 0xFFFFFFFF
    wireless = [0] * 14
    for i, count in ap["wireless"].items():
        wireless[i] = count
    rows = [
        ("1.1.1.1", "4", ap["description"]), ("1.1.1.2", "2", "0"), ("1.1.1.3", "2", ap["trap"]),
        ("1.1.1.4", "2", "0"), ("1.1.1.5", "4x", "000102030405060708090A0B" + le32s([ap["domain"]])[:8]),
        ("1.1.1.6", "2", "0"),
        ("1.1.2.1", "64", "127.0.0.2"), ("1.1.2.2", "64", ap["mask"]), ("1.1.2.3", "4x", ap["mac"]),
        ("1.1.2.4", "64", ap["gateway"]), ("1.1.2.5", "2", ap["dhcp"]), ("1.1.2.6", "2", ap["port"]),
        ("1.1.4.1", "2", ap["mode"]), ("1.1.4.2", "4x", ap["bssid"]),
        ("1.1.7.1", "4x", le32s(rx)), ("1.1.7.2", "4x", le32s(ap["tx"])),
        ("1.1.9.1", "4", "public"), ("1.1.9.2", "4", "private"), ("1.1.9.3", "4", ""),
        ("1.2.1.1", "2", ap["channel"]), ("1.2.1.2", "2", str(len(ap["ssid"]))), ("1.2.1.3", "4", ap["ssid"]),
        ("1.2.1.4", "2", ap["rts"]), ("1.2.1.5", "2", ap["fragmentation"]), ("1.2.1.6", "2", ap["preamble"]),
        ("1.2.1.7", "2", ap["auth"]), ("1.2.1.8", "4x", ap["rates"]), ("1.2.1.9", "2", ap["fallback"]),
        ("1.2.1.10", "4", ap["name"]), ("1.2.1.11", "2", "1"),
        ("1.2.2.1", "4x", ap["keys"][0]), ("1.2.2.2", "4x", ap["keys"][1]), ("1.2.2.3", "4x", ap["keys"][2]),
        ("1.2.2.4", "4x", ap["keys"][3]), ("1.2.2.5", "2", ap["wep"]), ("1.2.2.6", "2", ap["key"]),
        ("1.2.3.1", "4x", le32s(wireless)),
        ("1.2.5.1", "2", str(len(ap["stations"]))), ("1.2.5.2", "4x", stations),
        ("1.2.6.1", "2", "2"), ("1.2.6.2", "4x", "00" * 12),
        ("1.2.7.1", "4x", records),
    ]
    return [(f"{a}.{tail[2:]}.0", tag, value) for tail, tag, value in rows]


def key(oid):
    return [int(x) for x in oid.split(".")]


def write(name, rows):
    with open(name, "w") as f:
        for oid, tag, value in sorted(rows, key=lambda r: key(r[0])):
            f.write(f"{oid}|{tag}|{value}\n")


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    write("vsm7421g.snmprec", vsm7421g({2: (2, 5), 3: (2, 2)}))
    write("vsm7421g-base.snmprec", vsm7421g({}))
    write("vsm7421g-slot1.snmprec", vsm7421g({2: (2, 5)}))
    write("vsm9000.snmprec", vsm9000({2: "tx", 5: "sx"}))
    # Brantel manages the VSM-7422: its tests and demos use the same switch.
    write("brantel.snmprec", vsm7422())
    write("vsm7422.snmprec", vsm7422())
    write("vsm7422-100fx.snmprec", vsm7422("100fx"))
    write("simap.snmprec", simap())
    write("simap2.snmprec", simap(SIMAP2))
