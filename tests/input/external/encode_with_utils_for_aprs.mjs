// Builds AX.25 UI frames with the npm package utils-for-aprs and writes them,
// KISS-escaped by that package, one after another into a capture file.
//
// Usage: node encode_with_utils_for_aprs.mjs <npm prefix> <frame list> <out.kss>
//
//   <npm prefix>  the folder given to `npm install --prefix` (holds node_modules/)
//   <frame list>  text file, one frame a line: "SOURCE DESTINATION INFOHEX"
//                 e.g. "ZBRLK5-3 TLM c0db41..." (calls with an optional -SSID)
//   <out.kss>     capture file to write
//
// Everything that goes into the capture file is produced by the package:
// newKISSFrame() lays out the addresses, control 0x03, PID 0xF0 and the
// information field behind the KISS data command byte, and framing.Escaper
// wraps the frame in FENDs and escapes FEND/FESC, exactly as its
// KISSConnection.data() does before writing to a TNC.

import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [prefix, listFile, outFile] = process.argv.slice(2);
if (!prefix || !listFile || !outFile) {
  console.error('usage: node encode_with_utils_for_aprs.mjs <npm prefix> <frame list> <out.kss>');
  process.exit(2);
}

// The package lives under a throw-away prefix, not beside this script, so
// resolve it from there.
const require = createRequire(path.join(path.resolve(prefix), 'node_modules', 'index.js'));
const aprs = require('utils-for-aprs');

const lines = readFileSync(listFile, 'latin1').split('\n').filter((l) => l.trim() !== '');
const escaper = new aprs.framing.Escaper(1024);
const chunks = [];

for (const line of lines) {
  const [source, destination, infoHex] = line.trim().split(/\s+/);
  // The builder reads the information field as a string and stores
  // charCodeAt(i) per byte, so a latin1 string carries every byte 0x00-0xFF.
  const info = Buffer.from(infoHex, 'hex').toString('latin1');
  const frame = {
    destination: aprs.addressBuilder(destination).build(),
    source: aprs.addressBuilder(source).build(),
    repeaterPath: [],
    protocol: 0xf0,
    info,
  };
  const unescaped = aprs.newKISSFrame().fromFrame(frame).build();
  chunks.push(escaper.escape(unescaped));
}

writeFileSync(outFile, Buffer.concat(chunks));
console.log(`utils-for-aprs: wrote ${chunks.length} frames to ${outFile}`);
