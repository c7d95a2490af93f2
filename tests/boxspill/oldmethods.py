"""Encoders for the ZIP methods that no packaged tool writes any more (shrink, reduce, implode),
traditional encryption, and a writer for hand-packed ZIP files.

Each encoder writes only what the reader's decoder understands: shrink emits codes the decoder
has defined at that point (it mirrors the decoder's tables, partial clears included), reduce uses
follower sets and the 144 escape, implode builds its trees from code lengths the way the format
assigns the codes."""
import heapq
import struct
import zlib


class BitWriter:
    """Bits least significant first."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def bits(self, value, count):
        self.acc |= (value & ((1 << count) - 1)) << self.n
        self.n += count
        while self.n >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.n -= 8

    def getvalue(self):
        return bytes(self.out) + (bytes([self.acc]) if self.n else b"")


# --- shrink (LZW, 9 to 13 bits, partial clear) ---------------------------------------------------

def shrink(data, clear_at=()):
    """clear_at: input positions before which a partial clear is sent (besides table-full)."""
    CODES, FIRST = 8192, 257
    prefix = [0] * 257 + [-1] * (CODES - 257)
    suffix = list(range(256)) + [0] * (CODES - 256)
    w = BitWriter()
    size = 9
    next_free = FIRST
    lookup = {}  # (code, byte) -> code for entries the decoder can spell

    def string_of(c, seen=0):
        out = []
        while c >= FIRST:
            if prefix[c] == -1 or seen > CODES:
                return None
            out.append(suffix[c])
            c = prefix[c]
            seen += 1
        out.append(c)
        return bytes(reversed(out))

    def rebuild():
        lookup.clear()
        for c in range(FIRST, CODES):
            if prefix[c] != -1 and string_of(c) is not None:
                lookup.setdefault((prefix[c], suffix[c]), c)

    def emit(code):
        nonlocal size
        while code >= (1 << size):
            w.bits(256, size)
            w.bits(1, size)
            size += 1
        w.bits(code, size)

    def partial_clear():
        nonlocal next_free
        w.bits(256, size)
        w.bits(2, size)
        leaf = [False] * CODES
        for c in range(FIRST, next_free):
            leaf[c] = True
        for c in range(FIRST, next_free):
            if prefix[c] >= FIRST:
                leaf[prefix[c]] = False
        for c in range(FIRST, next_free):
            if leaf[c]:
                prefix[c] = -1
        next_free = FIRST
        while next_free < CODES and prefix[next_free] != -1:
            next_free += 1
        rebuild()

    clears = sorted(clear_at)
    pos = 0
    previous = None
    while pos < len(data):
        if (clears and pos >= clears[0]) or (next_free >= CODES and previous is not None):
            if clears and pos >= clears[0]:
                clears.pop(0)
            partial_clear()
        code = data[pos]
        pos += 1
        while pos < len(data) and (code, data[pos]) in lookup:
            code = lookup[(code, data[pos])]
            pos += 1
        emit(code)
        if previous is not None and next_free < CODES:
            first = string_of(code)[0]
            prefix[next_free] = previous
            suffix[next_free] = first
            if string_of(next_free) is not None:
                lookup.setdefault((previous, first), next_free)
            next_free += 1
            while next_free < CODES and prefix[next_free] != -1:
                next_free += 1
        previous = code
    return w.getvalue()


def lz_tokens(data, max_dist, max_len, usable=lambda length, dist: True):
    """Greedy LZ77 over 3-byte hashes: literals as ints, matches as (distance, length)."""
    tokens = []
    table = {}
    i, n = 0, len(data)
    while i < n:
        best_len, best_dist = 0, 0
        if i + 3 <= n:
            for cand in reversed(table.get(data[i:i + 3], [])[-16:]):
                dist = i - cand
                if dist > max_dist:
                    break
                length = 0
                while length < max_len and i + length < n and data[cand + length] == data[i + length]:
                    length += 1
                if length > best_len and usable(length, dist):
                    best_len, best_dist = length, dist
        if best_len >= 3:
            tokens.append((best_dist, best_len))
            step = best_len
        else:
            tokens.append(data[i])
            step = 1
        for k in range(i, min(i + step, n - 2)):
            table.setdefault(data[k:k + 3], []).append(k)
        i += step
    return tokens


# --- reduce (follower sets, escape 144) ----------------------------------------------------------

def _follower_bits(n):
    bits = 1
    while (1 << bits) < n:
        bits += 1
    return bits


def reduce(data, factor):
    max_dist = 256 << factor
    len_mask = 0xFF >> factor
    max_len = len_mask + 255 + 3
    # First stage: literals, escaped 144s and matches as a byte sequence. Length 3 within 256
    # bytes would spell the escaped literal (V = 0).
    seq = bytearray()
    for t in lz_tokens(data, max_dist, max_len, lambda length, dist: length > 3 or dist > 256):
        if isinstance(t, int):
            seq += b"\x90\x00" if t == 144 else bytes([t])
            continue
        d = t[0] - 1
        l3 = t[1] - 3
        v = ((d >> 8) << (8 - factor)) | min(l3, len_mask)
        seq += bytes([144, v])
        if l3 >= len_mask:
            seq.append(l3 - len_mask)
        seq.append(d & 0xFF)
    # Second stage: follower sets of the 32 most frequent successors of each byte.
    counts = [dict() for _ in range(256)]
    last = 0
    for c in seq:
        counts[last][c] = counts[last].get(c, 0) + 1
        last = c
    followers = [sorted(cnt, key=lambda c: (-cnt[c], c))[:32] for cnt in counts]
    w = BitWriter()
    for j in range(255, -1, -1):
        w.bits(len(followers[j]), 6)
        for c in followers[j]:
            w.bits(c, 8)
    last = 0
    for c in seq:
        f = followers[last]
        if not f:
            w.bits(c, 8)
        elif c in f:
            w.bits(0, 1)
            w.bits(f.index(c), _follower_bits(len(f)))
        else:
            w.bits(1, 1)
            w.bits(c, 8)
        last = c
    return w.getvalue()


# --- implode (Shannon-Fano trees) -----------------------------------------------------------------

def _code_lengths(freqs, limit=16):
    """Code lengths of a complete prefix code over all symbols, none above limit."""
    shift = 0
    while True:
        weights = [max(1, f >> shift) for f in freqs]
        heap = [(wt, i, [i]) for i, wt in enumerate(weights)]
        heapq.heapify(heap)
        lengths = [0] * len(freqs)
        tie = len(freqs)
        while len(heap) > 1:
            a = heapq.heappop(heap)
            b = heapq.heappop(heap)
            for sym in a[2] + b[2]:
                lengths[sym] += 1
            heapq.heappush(heap, (a[0] + b[0], tie, a[2] + b[2]))
            tie += 1
        if max(lengths) <= limit:
            return lengths
        shift += 1


def _tree_codes(lengths):
    """(bits to send, length) per value, assigned as the format assigns them."""
    order = sorted(range(len(lengths)), key=lambda v: (lengths[v], v))
    codes = [0] * len(lengths)
    code, step, last = 0, 0, 0
    for v in reversed(order):
        code = (code + step) & 0xFFFF
        if lengths[v] != last:
            last = lengths[v]
            step = 1 << (16 - last)
        codes[v] = code
    out = []
    for v, l in enumerate(lengths):
        top = codes[v] >> (16 - l)
        rev = int(format(top, "0%db" % l)[::-1], 2)  # first bit sent is the code's top bit
        out.append((rev, l))
    return out


def _describe(lengths):
    body = bytearray()
    i = 0
    while i < len(lengths):
        run = 1
        while run < 16 and i + run < len(lengths) and lengths[i + run] == lengths[i]:
            run += 1
        body.append(((run - 1) << 4) | (lengths[i] - 1))
        i += run
    return bytes([len(body) - 1]) + bytes(body)


def implode(data, large_dictionary, literal_tree):
    dict_bits = 7 if large_dictionary else 6
    min_len = 3 if literal_tree else 2
    tokens = lz_tokens(data, 64 << dict_bits, min_len + 63 + 255)
    lit_f, len_f, dist_f = [0] * 256, [0] * 64, [0] * 64
    for t in tokens:
        if isinstance(t, int):
            lit_f[t] += 1
        else:
            dist_f[(t[0] - 1) >> dict_bits] += 1
            len_f[min(t[1] - min_len, 63)] += 1
    w = BitWriter()
    lit_codes = None
    if literal_tree:
        l = _code_lengths(lit_f)
        lit_codes = _tree_codes(l)
        for b in _describe(l):
            w.bits(b, 8)
    trees = []
    for f in (len_f, dist_f):
        l = _code_lengths(f)
        trees.append(_tree_codes(l))
        for b in _describe(l):
            w.bits(b, 8)
    len_codes, dist_codes = trees
    for t in tokens:
        if isinstance(t, int):
            w.bits(1, 1)
            if lit_codes:
                w.bits(*lit_codes[t])
            else:
                w.bits(t, 8)
        else:
            dist, length = t
            w.bits(0, 1)
            w.bits((dist - 1) & ((1 << dict_bits) - 1), dict_bits)
            w.bits(*dist_codes[(dist - 1) >> dict_bits])
            l = length - min_len
            w.bits(*len_codes[min(l, 63)])
            if l >= 63:
                w.bits(l - 63, 8)
    return w.getvalue()


# --- traditional encryption ------------------------------------------------------------------------

def _crc_byte(crc, b):
    return (zlib.crc32(bytes([b]), crc ^ 0xFFFFFFFF) ^ 0xFFFFFFFF) & 0xFFFFFFFF


class ZipKeys:
    """The three keys of traditional encryption, started from a password (bytes)."""

    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def update(self, p):
        k = self.k
        k[0] = _crc_byte(k[0], p)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = _crc_byte(k[2], k[1] >> 24)

    def stream_byte(self):
        t = (self.k[2] & 0xFFFF) | 2
        return ((t * (t ^ 1)) >> 8) & 0xFF

    def encrypt(self, data):
        out = bytearray()
        for b in data:
            out.append(b ^ self.stream_byte())
            self.update(b)
        return bytes(out)

    def decrypt(self, data):
        out = bytearray()
        for c in data:
            out.append(c ^ self.stream_byte())
            self.update(out[-1])
        return bytes(out)


def zip_encrypt(data, password, check_byte, seed=7, header=None):
    """data behind the 12-byte encryption header: 11 bytes (given, or made from seed) and the
    check byte."""
    if header is None:
        header = bytes((seed * 31 + i * 7) & 0xFF for i in range(11))
    assert len(header) == 11
    return ZipKeys(password).encrypt(header + bytes([check_byte]) + data)


def zip_decrypt(data, password):
    """The header and data, deciphered."""
    return ZipKeys(password).decrypt(data)


# --- hand-packed ZIP files ----------------------------------------------------------------------

class Entry:
    def __init__(self, name, payload, method, crc, size, flags=0, made_by=0x0014, needed=20,
                 external=0x20, dostime=0x6000, dosdate=0x5A21, local_method=None, disk=0,
                 local_flags=None, local_time=None, packed=None, name_bytes=None, extra=b""):
        self.name_bytes = name_bytes if name_bytes is not None else name.encode("cp437")
        self.payload, self.method, self.crc, self.size = payload, method, crc, size
        self.flags, self.made_by, self.needed, self.external = flags, made_by, needed, external
        self.dostime, self.dosdate, self.disk, self.extra = dostime, dosdate, disk, extra
        self.local_method = method if local_method is None else local_method
        self.local_flags = flags if local_flags is None else local_flags
        self.local_time = dostime if local_time is None else local_time
        self.packed = len(payload) if packed is None else packed


def pack_zip(entries, comment=b"", prefix=b"", end_override=None, trailer=b""):
    """A single-volume ZIP; end_override maps end-record fields to forced values."""
    out = bytearray(prefix)
    offsets = []
    for e in entries:
        offsets.append(len(out))
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, e.needed, e.local_flags, e.local_method,
                           e.local_time, e.dosdate, e.crc, e.packed, e.size, len(e.name_bytes), 0)
        out += e.name_bytes + e.payload
    cd_start = len(out)
    for e, off in zip(entries, offsets):
        out += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e.made_by, e.needed, e.flags, e.method,
                           e.dostime, e.dosdate, e.crc, e.packed, e.size, len(e.name_bytes),
                           len(e.extra), 0, e.disk, 0, e.external, off)
        out += e.name_bytes + e.extra
    cd_size = len(out) - cd_start
    out += trailer
    fields = dict(disk=0, cd_disk=0, disk_entries=len(entries), entries=len(entries),
                  cd_size=cd_size, cd_offset=cd_start, comment_length=len(comment))
    fields.update(end_override or {})
    out += struct.pack("<IHHHHIIH", 0x06054B50, fields["disk"], fields["cd_disk"],
                       fields["disk_entries"], fields["entries"], fields["cd_size"],
                       fields["cd_offset"], fields["comment_length"])
    out += comment
    return bytes(out)


def older_entry(name, data, method, **kw):
    """An entry of method 1 (shrink), 2-5 (reduce) or 6 (implode: kw large, trees)."""
    flags = 0
    if method == 1:
        payload = shrink(data, kw.pop("clear_at", ()))
    elif 2 <= method <= 5:
        payload = reduce(data, method - 1)
    else:
        large, trees = kw.pop("large", True), kw.pop("trees", 3)
        payload = implode(data, large, trees == 3)
        flags |= (2 if large else 0) | (4 if trees == 3 else 0)
    crc = zlib.crc32(data)
    password = kw.pop("password", None)
    if password:
        flags |= 1
        payload = zip_encrypt(payload, password, crc >> 24)
    return Entry(name, payload, method, crc, len(data), flags=flags, needed=10, **kw)
