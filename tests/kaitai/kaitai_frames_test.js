// Decodes captures with docs/zabrel_k5.ksy, compiled by the Kaitai Struct
// compiler and run by its JavaScript runtime, and holds every channel value
// and IV point to what `zabrel-decode --json` writes for the same capture:
// the same doubles, bit for bit.
//
//   node kaitai_frames_test.js ZABREL_DECODE MAKE_CAPTURE SOURCE_DIR
//
// Exits 0 when all agree, 1 on a difference, and 77 (a skipped test for
// ctest) when the npm packages are not installed (scripts/setup --tests
// installs them).

'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kSkipped = 77;
const kLoggerPrefix = 'from: ZBRLK5 to: TLM    ';
const kSatelliteCallsign = 'ZBRLK5';
const kFend = 0xc0;
const kFesc = 0xdb;
const kTfend = 0xdc;
const kTfesc = 0xdd;
const kTimestampCommand = 9;

function requirePackages() {
  try {
    return {
      compiler: require('kaitai-struct-compiler'),
      KaitaiStream: require('kaitai-struct/KaitaiStream'),
      yaml: require('js-yaml'),
    };
  } catch (error) {
    console.log(`skipped: the npm packages of tests/kaitai are missing (scripts/setup --tests installs them): ${
        error.message.split('\n')[0]}`);
    process.exit(kSkipped);
  }
}

// Kaitai Struct's JavaScript names: snake_case ids in lowerCamelCase.
function camelCase(id) {
  return id.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());
}

// The ":field <name>: <path>" lines of the description's doc, in order.
function fieldsOf(ksy) {
  const fields = [];
  for (const line of ksy.doc.split('\n')) {
    const match = /^:field (.+): (\S+)$/.exec(line);
    if (match) fields.push({name: match[1], path: match[2].split('.').map(camelCase)});
  }
  return fields;
}

// The value at a ":field" path, undefined where the frame has no such field.
function valueAt(object, pathParts) {
  let value = object;
  for (const part of pathParts) {
    if (value === undefined || value === null) return undefined;
    value = value[part];
  }
  return value;
}

async function compile(packages, ksyText, outDir) {
  const ksy = packages.yaml.load(ksyText);
  const files = await packages.compiler.compile('javascript', ksy, null, false);
  let moduleExports;
  for (const [name, code] of Object.entries(files)) {
    fs.writeFileSync(path.join(outDir, name), code);
    const module = {exports: {}};
    new Function('module', 'exports', 'require', code)(module, module.exports, require);
    moduleExports = module.exports;
  }
  return {ksy, ZabrelK5: moduleExports.ZabrelK5};
}

// The AX.25 frames of a KISS capture that zabrel-decode decodes: data frames
// (not timestamp frames) from the satellite.
function kissFrames(bytes) {
  const frames = [];
  let frame = [];
  let escaped = false;
  const finish = () => {
    if (frame.length > 1 && frame[0] !== kTimestampCommand) frames.push(Uint8Array.from(frame.slice(1)));
    frame = [];
  };
  for (const byte of bytes) {
    if (byte === kFend) {
      finish();
    } else if (escaped) {
      frame.push(byte === kTfend ? kFend : byte === kTfesc ? kFesc : byte);
      escaped = false;
    } else if (byte === kFesc) {
      escaped = true;
    } else {
      frame.push(byte);
    }
  }
  return frames.filter((ax25) => ax25.length >= 14 &&
                           String.fromCharCode(...Array.from(ax25.slice(7, 13), (b) => b >> 1)) ===
                               kSatelliteCallsign);
}

// The frames of a hex-text capture: one a line, behind the logger prefix.
function hexTextFrames(text) {
  return text.split(/\r?\n/)
      .map((line) => line.split(kLoggerPrefix).join('').trim())
      .filter((line) => line.length > 0)
      .map((line) => Uint8Array.from(line.split(' '), (pair) => {
        if (!/^[0-9A-Fa-f]{2}$/.test(pair)) throw new Error(`not a hex byte: ${pair}`);
        return parseInt(pair, 16);
      }));
}

// Four curves of eight points (current, voltage), all 0 until an experiment
// frame comes.
function emptyCurves() {
  return Array.from({length: 4}, () => Array.from({length: 8}, () => [0, 0]));
}

// Records as the decoder builds them: a housekeeping frame begins one with
// its channels; an experiment frame writes the channels it has (a TFSC
// temperature of byte 0 has none) and all four curves into the latest one.
function decodeRecords(ZabrelK5, KaitaiStream, channels, frames) {
  const records = [];
  for (const bytes of frames) {
    const frame = new ZabrelK5(new KaitaiStream(bytes));
    const payload = frame.ax25Frame.payload;
    const housekeeping = payload instanceof ZabrelK5.HousekeepingFrame;
    if (housekeeping) {
      records.push({values: new Array(channels.length).fill(0), iv: emptyCurves()});
    } else if (records.length === 0) {
      continue;
    }
    const record = records[records.length - 1];
    channels.forEach((channel, c) => {
      const value = valueAt(frame, channel.path);
      if (value !== undefined) record.values[c] = value;
    });
    if (!housekeeping) record.iv = payload.curves.map((curve) => curve.points.map((p) => [p.current, p.voltage]));
  }
  return records;
}

function full(value) {
  return typeof value === 'number' ? value.toPrecision(17) : String(value);
}

// The differences between the records of the description and of
// zabrel-decode --json, as lines of text.
function differences(name, channels, described, decoded) {
  const found = [];
  if (described.length !== decoded.length) {
    found.push(`${name}: ${described.length} records decoded with the description, ${decoded.length} by zabrel-decode`);
    return found;
  }
  decoded.forEach((expected, r) => {
    channels.forEach((channel, c) => {
      if (!Object.is(described[r].values[c], expected.values[c])) {
        found.push(`${name} record ${r + 1} channel ${c} (${channel.name}): ${full(described[r].values[c])} from ` +
                   `the description, ${full(expected.values[c])} from zabrel-decode`);
      }
    });
    expected.iv.forEach((curve, k) => curve.forEach((point, p) => point.forEach((v, i) => {
      const got = valueAt(described[r].iv, [k, p, i]);
      if (!Object.is(got, v)) {
        found.push(`${name} record ${r + 1} curve ${k + 1} point ${p + 1}: ${full(got)} from the description, ` +
                   `${full(v)} from zabrel-decode`);
      }
    })));
  });
  return found;
}

function decodeWithZabrelDecode(zabrelDecode, kindOption, capturePath, outDir) {
  const json = path.join(outDir, path.basename(capturePath) + '.jsonl');
  childProcess.execFileSync(zabrelDecode, [kindOption, '--json', json, capturePath], {stdio: ['ignore', 'ignore', 'pipe']});
  return fs.readFileSync(json, 'utf8').split('\n').filter((line) => line.length > 0).map((line) => JSON.parse(line));
}

async function main() {
  const [zabrelDecode, makeCapture, sourceDir] = process.argv.slice(2);
  const packages = requirePackages();
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zk5-kaitai-'));
  try {
    const {ksy, ZabrelK5} = await compile(packages, fs.readFileSync(path.join(sourceDir, 'docs/zabrel_k5.ksy'), 'utf8'), outDir);
    const channels = fieldsOf(ksy).filter((field) => field.path[1] === 'payload');
    if (channels.length !== 74) throw new Error(`the description names ${channels.length} channels, not 74`);

    const generated = (kind, records, experiments, seed) => {
      const file = path.join(outDir, `generated-${seed}.${kind === '--kiss' ? 'kss' : 'txt'}`);
      childProcess.execFileSync(makeCapture, [kind, '--records', String(records), '--experiments', String(experiments),
                                              '--seed', String(seed), file]);
      return {kind, file};
    };
    const captures = [
      generated('--kiss', 1500, 2, 11),
      generated('--text', 500, 1, 12),
      {kind: '--kiss', file: path.join(sourceDir, 'samples/pass_kiss.kss')},
      {kind: '--text', file: path.join(sourceDir, 'samples/pass_text.txt')},
    ];

    let frameCount = 0;
    let recordCount = 0;
    const found = [];
    for (const {kind, file} of captures) {
      const bytes = fs.readFileSync(file);
      const frames = kind === '--kiss' ? kissFrames(bytes) : hexTextFrames(bytes.toString('latin1'));
      const described = decodeRecords(ZabrelK5, packages.KaitaiStream, channels, frames);
      const decoded = decodeWithZabrelDecode(zabrelDecode, kind, file, outDir);
      found.push(...differences(path.basename(file), channels, described, decoded));
      frameCount += frames.length;
      recordCount += decoded.length;
    }
    for (const line of found.slice(0, 20)) console.log(line);
    if (found.length > 20) console.log(`... and ${found.length - 20} more differences`);
    console.log(`${captures.length} captures, ${frameCount} frames, ${recordCount} records: ` +
                `${found.length} differences in 74 channels and 4 IV curves each`);
    process.exitCode = found.length === 0 ? 0 : 1;
  } finally {
    fs.rmSync(outDir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.log(`failed: ${error.stack || error}`);
  process.exitCode = 1;
});
