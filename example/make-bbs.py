#!/usr/bin/env python3
"""Writes the example BBS under example/bbs: SYSDAT1.DAT, MCONF.DAT and a QWK import log.

The files are committed; run this only to change them. Deterministic: same output every time.
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
BBS = os.path.join(HERE, "bbs")

SYSTEM_NAME = b"Marrow Creek BBS"

# (conference name, network name or None for a local conference)
NETWORKS = {
    "ByteNet": ["Amiga Users", "Atari ST", "BBS Software", "C Programming", "DOS Help",
                "Games Chat", "Ham Radio", "Modem Talk", "OS/2 Forum", "Sysop Corner"],
    "PineNet": ["Astronomy", "Gardening", "Model Railways", "Woodworking", "Cooking",
                "Birdwatching", "Fishing Tales"],
    "HarborLink": ["Harbor News", "Boat Sales", "Tide Tables", "Sailing Stories With A Long Name Here"],
    "HarborLinkEU": ["Harbor News EU", "Ferry Times"],
}
LOCAL = ["Main Board", "Local Events", "For Sale", "Sysop Announcements", "Comments To Sysop",
         "New Users", "Trivia", "Politics", "Jokes", "Music"]


def conference_record(networked, conference, network):
    record = bytearray(256)
    record[2:4] = (1 if networked else 0).to_bytes(2, "little")
    record[20:20 + len(conference)] = conference
    record[61:61 + len(network)] = network
    return bytes(record)


def main():
    rng = random.Random(1994)
    conferences = []
    order = []
    for name in LOCAL[:4]:
        order.append((name, None))
    for network, names in NETWORKS.items():
        for name in names:
            order.append((name, network))
    for name in LOCAL[4:]:
        order.append((name, None))
    for i, (name, network) in enumerate(order):
        # Some sysops fill in "Local" for their own conferences, some leave the field empty.
        field = network or ("Local" if i < 4 else "")
        conferences.append(conference_record(network is not None, name.encode(), field.encode()))

    os.makedirs(os.path.join(BBS, "gen"), exist_ok=True)
    with open(os.path.join(BBS, "MCONF.DAT"), "wb") as f:
        f.write(b"".join(conferences))
    sysdat = bytearray(256 * 2)
    sysdat[0:len(SYSTEM_NAME)] = SYSTEM_NAME
    with open(os.path.join(BBS, "SYSDAT1.DAT"), "wb") as f:
        f.write(sysdat)

    lines = [b"QWK mail import report", b"Packet: BYTENET.QWK, PINENET.QWK, HARBOR.QWK",
             b"Started 12-23-2026 03:00:12", b"",
             b"Conf#   Time    Conference                               Msgs",
             b"-----   -----   ---------------------------------------- ------"]
    names = [name for name, network in order if network is not None or rng.random() < 0.5]
    names += ["Unknown Echo", "Lost Conference"]
    for i in range(60):
        name = rng.choice(names)
        count = rng.randint(1, 40)
        lines.append(b"%5d   03:%02d   " % (i + 1, i % 60) + name.encode().ljust(41) +
                     b"%6d" % count)
        if i % 17 == 5:
            lines.append(b"")
    with open(os.path.join(BBS, "QWKIMP.LOG"), "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))


if __name__ == "__main__":
    main()
