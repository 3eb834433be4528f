// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Runs a WASI preview 1 module under Node: `node wasi-run.mjs module.wasm
// [argument...]`. The module gets this process's standard input, output and
// error and nothing else (no files, no environment), and its exit status
// becomes this process's.
import { readFile } from 'node:fs/promises';
import process from 'node:process';

// Node calls its WASI experimental and says so on standard error, where it
// would mix with what the module writes there.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const [path, ...args] = process.argv.slice(2);
if (path === undefined) {
  console.error('usage: node wasi-run.mjs module.wasm [argument...]');
  process.exit(2);
}
const wasi = new WASI({ version: 'preview1', args: [path, ...args], returnOnExit: true });
const module = await WebAssembly.compile(await readFile(path));
// Node 20 gives the imports whole; Node 18 (Debian 12's) only their table.
const imports = wasi.getImportObject?.() ?? { wasi_snapshot_preview1: wasi.wasiImport };
const instance = await WebAssembly.instantiate(module, imports);
process.exit(wasi.start(instance));
