// What the end-to-end scripts share: Chromium's flags for this machine, starting the real program
// in browser mode, calling its back end with the token, and UDP traffic to a peer.
import { spawn } from 'node:child_process';
import dgram from 'node:dgram';
import readline from 'node:readline';

export const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync'];

// Starts PROGRAM in browser mode on a free loopback port; `dashboard` resolves to the printed
// address (with its token).
export function startProgram(program, dataDir, runtimeDir) {
  const env = { ...process.env, BRIMTIDE_DATA_DIR: dataDir, XDG_RUNTIME_DIR: runtimeDir };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(program, ['--web=127.0.0.1:0'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const dashboard = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no dashboard line within 15 s')), 15000);
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      if (!line.startsWith('Dashboard: ')) return;
      clearTimeout(timer);
      resolve(line.slice('Dashboard: '.length));
    });
    child.on('exit', (code) => reject(new Error(`program exited early (${code})`)));
  });
  return { child, dashboard };
}

// A caller of the back end's operations for the dashboard address `url`.
export function backEnd(url) {
  const { origin, searchParams } = new URL(url);
  return async (op, args = []) => {
    const res = await fetch(`${origin}/api/${op}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${searchParams.get('token')}` },
      body: JSON.stringify(args),
    });
    if (!res.ok) throw new Error(`${op}: ${res.status} ${await res.text()}`);
    return res.json();
  };
}

// Sends a steady UDP stream to `address` (discard port); returns the function that stops it.
export function sendTraffic(address) {
  const socket = dgram.createSocket('udp4');
  const payload = Buffer.alloc(1200, 120);
  const timer = setInterval(() => {
    for (let i = 0; i < 20; i += 1) socket.send(payload, 9, address);
  }, 50);
  return () => { clearInterval(timer); socket.close(); };
}
