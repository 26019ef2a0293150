// A tiny static server for dist/, used by the browser tests, the screenshot
// and benchmark scripts, and by hand (`npm run serve`). Listens on 127.0.0.1.
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const DIST = path.resolve(HERE, '..', 'dist');
export const SRC = path.resolve(HERE, '..', 'src');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
};

/**
 * @param {{root?: string, port?: number, mounts?: Record<string, string>,
 *   api?: (req: http.IncomingMessage, res: http.ServerResponse) => boolean}} [opts]
 *   `api` may answer a request first (and return true), for tests of the browser mode;
 *   `mounts` maps a URL prefix such as "/src/" to another folder.
 * @returns {Promise<{url: string, close: () => Promise<void>}>}
 */
export function serve({ root = DIST, port = 0, api, mounts = {} } = {}) {
  const server = http.createServer(async (req, res) => {
    if (api && api(req, res)) return;
    const url = new URL(req.url, 'http://x');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    let base = root;
    for (const [prefix, dir] of Object.entries(mounts)) {
      if (rel.startsWith(prefix)) {
        base = dir;
        rel = rel.slice(prefix.length - 1);
      }
    }
    const file = path.join(base, path.normalize(rel));
    if (!file.startsWith(base)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      const { port: p } = /** @type {import('node:net').AddressInfo} */ (server.address());
      resolve({
        url: `http://127.0.0.1:${p}/`,
        close: () => new Promise((r) => {
          server.closeAllConnections?.();
          server.close(() => r());
        }),
      });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const port = Number(process.env.PORT || 5173);
  const { url } = await serve({ port });
  console.log(`serving ${DIST} at ${url}`);
}
