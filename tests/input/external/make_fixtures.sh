#!/usr/bin/env bash
# Regenerates the KISS capture fixtures in this folder with two independent,
# general-purpose AX.25/KISS encoders:
#
#   direwolf.kss        direwolf's kissutil, talking to a one-shot nc listener
#   utils_for_aprs.kss  the npm package utils-for-aprs (encode_with_utils_for_aprs.mjs)
#
# and, for each, <name>.frames: the AX.25 frames (no KISS command byte, no FCS)
# that the KISS reader has to hand on, one hex line per frame.
#
# The frame set is fixed below, so every run writes byte-identical files. The
# expected AX.25 bytes are computed here in Python from the frame set alone, and
# each capture is unescaped and compared against them before anything is
# written into this folder.
#
# Run as root on Debian 12 (installs direwolf and netcat-openbsd if missing);
# needs node/npm with access to the npm registry, and python3.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
UTILS_FOR_APRS_VERSION=2.2.10

WORK="$(mktemp -d)"
NC_PID=""
cleanup() {
  if [[ -n "$NC_PID" ]]; then kill "$NC_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

log() { printf '[make_fixtures] %s\n' "$*" >&2; }

# --- tools -------------------------------------------------------------------
need_apt=()
command -v kissutil >/dev/null 2>&1 || need_apt+=(direwolf)
# nc -d (do not read stdin) is an OpenBSD netcat option.
if ! command -v nc >/dev/null 2>&1 || ! dpkg -s netcat-openbsd >/dev/null 2>&1; then
  need_apt+=(netcat-openbsd)
fi
if ((${#need_apt[@]})); then
  log "installing ${need_apt[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "${need_apt[@]}" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq "${need_apt[@]}"; }
fi
for tool in kissutil nc node npm python3; do
  command -v "$tool" >/dev/null 2>&1 || { log "missing tool: $tool"; exit 1; }
done

log "installing utils-for-aprs@$UTILS_FOR_APRS_VERSION into a temporary prefix"
npm install --prefix "$WORK/npm" --no-audit --no-fund --silent \
  "utils-for-aprs@$UTILS_FOR_APRS_VERSION" >/dev/null

# --- frame set ---------------------------------------------------------------
# Writes:
#   $WORK/frames.list     "SOURCE DESTINATION INFOHEX" per frame (utils-for-aprs input)
#   $WORK/kissutil.txt    the same frames in monitor format (kissutil input)
#   $WORK/expected.json   per frame: source, destination, info hex, accept flag
python3 - "$WORK" <<'PY'
import json, sys

work = sys.argv[1]

def lcg_bytes(seed):
    """Deterministic byte stream (the classic ANSI C rand constants)."""
    x = seed
    while True:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        yield (x >> 16) & 0xFF

def info_field(length, seed, inserts):
    """Varied but reproducible bytes: every third byte from the full 0..255
    range, the others printable ASCII. Keeping most bytes printable keeps the
    kissutil line (non-printable bytes become 6-character <0xNN>) under the
    511 characters that direwolf's text parser accepts. `inserts` places fixed
    byte runs at given offsets (negative offsets count from the end)."""
    gen = lcg_bytes(seed)
    out = []
    for i in range(length):
        b = next(gen)
        out.append(b if i % 3 == 0 else 0x21 + b % 94)
    for pos, run in inserts:
        if pos < 0:
            pos += length
        out[pos:pos + len(run)] = run
    assert len(out) == length
    return bytes(out)

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD

frames = [
    # a. housekeeping-length frame (106 + 16 = 122 AX.25 bytes). Opens with a
    # FEND, has both escapes, back-to-back escapes, FESC followed by the bytes
    # that only mean something after FESC, TFEND/TFESC on their own, and ends
    # with a FEND right before the closing FEND.
    dict(src="ZBRLK5-3", dst="TLM", accept=True,
         info=info_field(106, 1, [
             (0, [FEND]),
             (7, [FESC, TFEND, TFESC, FEND, FEND, FESC, FESC, TFESC, TFEND]),
             (40, [0x00, 0xFF, 0x0A, 0x0D, 0x20, 0x3C, 0x7F, 0x80]),
             (70, [TFEND]), (75, [TFESC]),
             (-1, [FEND]),
         ])),
    # b. experiment-length frame (84 + 16 = 100 AX.25 bytes), ends with FESC.
    dict(src="ZBRLK5-3", dst="TLM", accept=True,
         info=info_field(84, 2, [
             (0, [TFESC]),
             (20, [FEND, FESC]),
             (50, [FESC, FEND, TFEND]),
             (-1, [FESC]),
         ])),
    # c. another station: the reader filters on the source call and drops it.
    dict(src="DL1ABC-7", dst="TLM", accept=False,
         info=info_field(106, 3, [(10, [FEND, FESC]), (90, [FESC, FEND])])),
    # d. the satellite's call without an SSID (SSID 0).
    dict(src="ZBRLK5", dst="TLM", accept=True,
         info=info_field(106, 4, [(3, [FESC, FEND]), (60, [FEND]), (100, [FESC])])),
    # e. highest SSID, short information field.
    dict(src="ZBRLK5-15", dst="TLM", accept=True,
         info=info_field(20, 5, [(5, [FEND, TFEND, FESC, TFESC])])),
]

def monitor_text(b):
    # Printable ASCII goes in as is; '<' and everything else in direwolf's
    # <0xNN> notation, so no byte can be mistaken for the start of one.
    return "".join(chr(c) if 0x21 <= c <= 0x7E and c != 0x3C else "<0x%02x>" % c for c in b)

with open(f"{work}/frames.list", "w") as fl, open(f"{work}/kissutil.txt", "w") as fk:
    for f in frames:
        fl.write(f"{f['src']} {f['dst']} {f['info'].hex()}\n")
        line = f"{f['src']}>{f['dst']}:{monitor_text(f['info'])}"
        if len(line) > 511:
            sys.exit(f"monitor line of {len(line)} characters is too long for kissutil")
        fk.write(line + "\n")

with open(f"{work}/expected.json", "w") as fe:
    json.dump([dict(src=f["src"], dst=f["dst"], info=f["info"].hex(), accept=f["accept"])
               for f in frames], fe, indent=1)
PY

# --- direwolf / kissutil -----------------------------------------------------
# kissutil is a KISS TCP client; a one-shot nc listener stands in for the TNC
# and records exactly the bytes kissutil sends.
PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
log "kissutil -> nc listener on 127.0.0.1:$PORT"
nc -d -l 127.0.0.1 "$PORT" >"$WORK/direwolf.kss" &
NC_PID=$!
port_hex="$(printf '%04X' "$PORT")"
for _ in $(seq 1 50); do
  grep -q ":$port_hex 00000000:0000 0A" /proc/net/tcp && break
  sleep 0.1
done
grep -q ":$port_hex 00000000:0000 0A" /proc/net/tcp || { log "nc is not listening"; exit 1; }

# Give kissutil a second after connecting before the first line, and a second
# after the last line before its stdin closes (it exits at end of input).
{ sleep 1; cat "$WORK/kissutil.txt"; sleep 1; } |
  timeout 30 kissutil -h 127.0.0.1 -p "$PORT" >"$WORK/kissutil.log" 2>&1 ||
  { cat "$WORK/kissutil.log" >&2; log "kissutil failed"; exit 1; }
# kissutil reports text it could not parse on its output, not in its exit code.
if grep -Eqi 'warning|error|invalid' "$WORK/kissutil.log"; then
  cat "$WORK/kissutil.log" >&2; log "kissutil complained"; exit 1
fi
timeout 10 tail --pid="$NC_PID" -f /dev/null || { log "nc did not finish"; exit 1; }
wait "$NC_PID" || true
NC_PID=""

# --- utils-for-aprs ----------------------------------------------------------
node "$HERE/encode_with_utils_for_aprs.mjs" "$WORK/npm" "$WORK/frames.list" \
  "$WORK/utils_for_aprs.kss" >&2

# --- expected frames and check -----------------------------------------------
python3 - "$WORK" <<'PY'
import json, sys

work = sys.argv[1]
frames = json.load(open(f"{work}/expected.json"))

def address(call, c_bit, last):
    """AX.25 address field: six callsign characters (space padded) shifted
    left one bit, then the SSID byte 0b CRR SSSS E with the reserved bits
    RR = 11, C as given and E (extension) set on the last address."""
    base, _, ssid = call.partition("-")
    ssid = int(ssid or 0)
    out = bytes(ord(ch) << 1 for ch in base.ljust(6))
    return out + bytes([(0x80 if c_bit else 0) | 0x60 | ssid << 1 | (1 if last else 0)])

def ax25(f, c_bits):
    return (address(f["dst"], c_bits, False) + address(f["src"], c_bits, True)
            + bytes([0x03, 0xF0]) + bytes.fromhex(f["info"]))

def kiss_frames(data, name):
    """Splits a capture into KISS frames and unescapes them; strict, so that
    anything unusual in the encoder's output stops the run."""
    if not data or data[0] != 0xC0 or data[-1] != 0xC0:
        sys.exit(f"{name}: capture does not start and end with FEND")
    out = []
    for chunk in data.split(b"\xc0"):
        if not chunk:
            continue
        body, i = bytearray(), 0
        while i < len(chunk):
            if chunk[i] == 0xDB:
                nxt = chunk[i + 1] if i + 1 < len(chunk) else None
                if nxt not in (0xDC, 0xDD):
                    sys.exit(f"{name}: FESC followed by {nxt!r}")
                body.append(0xC0 if nxt == 0xDC else 0xDB)
                i += 2
            else:
                body.append(chunk[i])
                i += 1
        out.append(bytes(body))
    return out

# direwolf sets the C bit (bit 7) in both SSID bytes; utils-for-aprs clears it.
for name, c_bits in (("direwolf", True), ("utils_for_aprs", False)):
    raw = open(f"{work}/{name}.kss", "rb").read()
    got = kiss_frames(raw, name)
    if len(got) != len(frames):
        sys.exit(f"{name}: {len(got)} KISS frames, expected {len(frames)}")
    accepted = []
    for n, (kiss, f) in enumerate(zip(got, frames)):
        if kiss[0] != 0x00:
            sys.exit(f"{name}: frame {n}: KISS command byte {kiss[0]:#04x}, expected data on port 0")
        want = ax25(f, c_bits)
        if kiss[1:] != want:
            sys.exit(f"{name}: frame {n} differs from the expected AX.25 bytes\n"
                     f" got  {kiss[1:].hex()}\n want {want.hex()}")
        if f["accept"]:
            accepted.append(want)
    with open(f"{work}/{name}.frames", "w", newline="\n") as out:
        for fr in accepted:
            out.write("".join(f"{b:02X} " for b in fr) + "\n")
    print(f"[make_fixtures] {name}.kss: {len(raw)} bytes, {len(got)} KISS frames, "
          f"{len(accepted)} to accept ({', '.join(str(len(a)) for a in accepted)} AX.25 bytes)",
          file=sys.stderr)
PY

for name in direwolf utils_for_aprs; do
  cp "$WORK/$name.kss" "$WORK/$name.frames" "$HERE/"
done
log "done: $(cd "$HERE" && ls direwolf.* utils_for_aprs.* | tr '\n' ' ')"
