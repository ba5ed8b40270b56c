#!/usr/bin/env python3
"""Damages a recording the ways reception and recorders do, for bench/damaged.sh.

    damage.py <clean> <damaged> <kind> [value] [seed]

kinds (positions are fractions of the file, lengths seconds of the recording,
taken at its average byte rate, which needs BENCH_SECONDS in the environment):
    bits RATE          each bit flipped with the probability RATE
    zero AT SECONDS    a run of zero bytes in place of the data
    remove AT SECONDS  the run taken out
    noise AT SECONDS   a run of random bytes in place of the data
    cut AT             the file ends there
    packets RATE       transport stream packets (188 bytes) or program stream
                       packs dropped with the probability RATE
    header BYTES       the first BYTES bytes overwritten with random bytes
    byte AT            one byte at AT changed (all its bits flipped)
    ac3sync AT         the first byte of the sync word of the first AC-3
                       frame that starts in a packet after AT changed
"""
import os
import random
import sys


def byte_rate(data):
    return len(data) / float(os.environ.get("BENCH_SECONDS", "30"))


def run_of(data, at, seconds):
    start = int(len(data) * at)
    return start, min(len(data), start + int(byte_rate(data) * seconds))


def flip_bits(data, rate, rng):
    out = bytearray(data)
    bits = len(out) * 8
    position = 0
    while True:
        # The gap to the next flipped bit is geometric for independent errors.
        position += int(rng.expovariate(rate)) + 1
        if position >= bits:
            return bytes(out)
        out[position // 8] ^= 1 << (position % 8)


def packs(data):
    """Offsets of the program stream's packs (pack start code 00 00 01 BA)."""
    offsets = []
    at = data.find(b"\x00\x00\x01\xba")
    while at >= 0:
        offsets.append(at)
        at = data.find(b"\x00\x00\x01\xba", at + 4)
    return offsets


def drop_packets(data, rate, rng):
    if data[:1] == b"\x47":
        kept = [data[i:i + 188] for i in range(0, len(data), 188) if rng.random() >= rate]
        return b"".join(kept)
    starts = packs(data) + [len(data)]
    kept = [data[:starts[0]]]
    kept += [data[a:b] for a, b in zip(starts, starts[1:]) if rng.random() >= rate]
    return b"".join(kept)


def ac3_sync_byte(data, at):
    """The offset of 0x0B of the first AC-3 sync word that opens a PES payload
    of private stream 1 in a transport packet after the fraction at."""
    start = int(len(data) * at) // 188 * 188
    for packet in range(start, len(data) - 188, 188):
        unit_start = data[packet + 1] & 0x40
        has_adaptation = data[packet + 3] & 0x20
        payload = packet + 4 + (1 + data[packet + 4] if has_adaptation else 0)
        if not unit_start or data[payload:payload + 4] != b"\x00\x00\x01\xbd":
            continue
        header_end = payload + 9 + data[payload + 8]
        sync = data.find(b"\x0b\x77", header_end, packet + 188)
        if sync >= 0:
            return sync
    raise SystemExit("no AC-3 frame after %s" % at)


def damaged(data, kind, value, rng):
    if kind == "bits":
        return flip_bits(data, float(value), rng)
    if kind in ("zero", "remove", "noise"):
        at, seconds = (float(v) for v in value.split(":"))
        start, end = run_of(data, at, seconds)
        filling = {"zero": bytes(end - start), "remove": b"", "noise": rng.randbytes(end - start)}[kind]
        return data[:start] + filling + data[end:]
    if kind == "cut":
        return data[:int(len(data) * float(value))]
    if kind == "packets":
        return drop_packets(data, float(value), rng)
    if kind == "header":
        size = min(len(data), int(value))
        return rng.randbytes(size) + data[size:]
    if kind == "byte":
        at = int(len(data) * float(value))
        return data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1:]
    if kind == "ac3sync":
        at = ac3_sync_byte(data, float(value))
        return data[:at] + b"\x0a" + data[at + 1:]
    raise SystemExit("unknown kind of damage: " + kind)


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    clean, target, kind = sys.argv[1:4]
    value = sys.argv[4] if len(sys.argv) > 4 else ""
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    with open(clean, "rb") as source:
        data = source.read()
    with open(target, "wb") as out:
        out.write(damaged(data, kind, value, rng))


if __name__ == "__main__":
    main()
