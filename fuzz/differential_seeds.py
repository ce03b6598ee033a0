#!/usr/bin/env python3
# Seeds for fuzz_differential (fuzz/differential_fuzz.cpp): host action
# sequences that reach what random bytes seldom do: a receive queue that
# overflows, the other receive modes, AM's start with 299, 300 and 301
# values queued, corrections that put the pacing's remainder exactly at its
# limit, the slowest and fastest rates.  Encoded the way libFuzzer's
# FuzzedDataProvider decodes (integers taken from the end of the input,
# most significant byte first; byte strings from the front).
#   fuzz/differential_seeds.py fuzz/corpus/differential
import hashlib
import os
import sys


class Input:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order they are consumed

    def integer(self, value, low, high):
        span, r, k = high - low, value - low, 0
        while k < 64 and (span >> k) > 0:
            k += 8
        for shift in range(k - 8, -8, -8):
            self.back.append((r >> shift) & 0xFF)

    def bool(self, b):
        self.back.append(1 if b else 0)

    def data(self):
        return bytes(self.front) + bytes(reversed(self.back))


INSTALLATIONS = 7  # differential_fuzz.cpp: wide FM, wide AM, narrow FM,
# narrow AM, DSP 3.02 FM, DSP 3.02 AM, other resources (wide)
EDGE_RATES = [0, 1, 2, 3, 20, 28, 29, 30, 100, 1200, 2400, 4320, 4800, 4801,
              5000, 5001, 6171, 6553, 6554, 65535]
KNOWN_MODES = [0, -1, 1, -2]


def seed(installation, correction, actions):
    x = Input()
    x.integer(installation, 0, INSTALLATIONS - 1)
    x.bool(correction is not None)
    if correction is not None:
        x.integer(correction, -32768, 32767)
    for a in actions:
        a(x)
    return x.data()


def rate(r):
    def put(x):
        if r in EDGE_RATES:
            x.bool(True)
            x.integer(EDGE_RATES.index(r), 0, len(EDGE_RATES) - 1)
        else:
            x.bool(False)
            x.integer(r, 0, 65535)
    return put


def mode_of(m):
    def put(x):
        if m in KNOWN_MODES:
            x.bool(True)
            x.integer(KNOWN_MODES.index(m), 0, 3)
        else:
            x.bool(False)
            x.integer(m, -32768, 32767)
    return put


def tone(hz, level):
    def put(x):
        x.integer(0, 0, 2)
        x.integer(hz, 0, 21600)
        x.integer(level, 0, 4 * 32768)
    return put


def noise(s):
    def put(x):
        x.integer(1, 0, 2)
        x.integer(s, 0, 2**32 - 1)
    return put


def receive(r, m, signal):
    return lambda x: (x.integer(0, 0, 6), rate(r)(x), mode_of(m)(x),
                      signal(x))


def transmit(r):
    return lambda x: (x.integer(1, 0, 6), rate(r)(x))


def mode(m):
    return lambda x: (x.integer(2, 0, 6), mode_of(m)(x))


def blocks(n):
    return lambda x: (x.integer(3, 0, 6), x.integer(n, 1, 16))


def drain(x):
    x.integer(4, 0, 6)


def fill(n):
    return lambda x: (x.integer(5, 0, 6), x.integer(n, 0, 600))


def stop(x):
    x.integer(6, 0, 6)


def seeds():
    out = []
    for inst in range(INSTALLATIONS):
        wide = inst in (0, 1, 6)
        am = inst in (1, 3, 5)
        exact = -104 if wide else -1882  # 432000 tenths: whole steps
        # Receive: the queue overflows, then other modes (every one of the
        # four first on the plain 16-bit and 8-bit cards).
        for m in KNOWN_MODES if inst in (0, 2) else [KNOWN_MODES[inst % 4]]:
            out.append(seed(inst, None, [
                receive(4800, m, tone(1500, 4 * 32768)), blocks(2), drain,
                blocks(6), drain, mode(7), blocks(2), drain,
                mode(-32768), blocks(2), drain, stop]))
        out.append(seed(inst, exact, [
            receive(4320, 1, noise(5)), blocks(4), drain,
            receive(2, 0, tone(2300, 9000)), blocks(16), drain, stop]))
        out.append(seed(inst, 32767, [
            receive(65535, -2, noise(9)), blocks(3), drain,
            receive(1, 3, tone(1900, 3 * 32767)), blocks(12), drain]))
        # Transmit: AM's start with 299, 300 and 301 values, then kept full.
        for first in (299, 300, 301) if am else (301,):
            out.append(seed(inst, None, [
                transmit(4800), fill(first), blocks(3), fill(600), blocks(2),
                fill(600), blocks(2), stop]))
        out.append(seed(inst, -134, [
            transmit(6171), fill(600), blocks(2), fill(600), blocks(2),
            fill(600), blocks(2), stop]))
        out.append(seed(inst, exact, [
            transmit(2), fill(5), blocks(16), transmit(6554), fill(600),
            blocks(2), receive(5000, 1, noise(1)), blocks(2), drain, stop]))
        out.append(seed(inst, -32768, [
            mode(-2), transmit(30), fill(600), blocks(3), mode(1),
            receive(100, 2, tone(1200, 20000)), blocks(4), drain, stop]))
    return out


if __name__ == '__main__':
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for d in seeds():
        name = hashlib.sha1(d).hexdigest()
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(d)
