// A static file server on localhost for the web page, its tests and its measurement: a folder's
// files by path, with the types a browser needs (a module script, a WebAssembly module), on a
// free port. As a program it serves its first argument and prints the address:
//   node scripts/serve-web.mjs build/web
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

// Serves `root` (and, for the pages of a measurement, more folders after it, searched in turn).
export async function serve(...roots) {
  const folders = roots.map((root) => resolve(root));
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const relative = normalize(path.endsWith("/") ? `${path}index.html` : path);
    for (const folder of folders) {
      const file = join(folder, relative);
      if (!file.startsWith(folder + sep)) break;
      try {
        const body = await readFile(file);
        const type = types[extname(file)] ?? "application/octet-stream";
        response.writeHead(200, { "content-type": type, "cache-control": "no-store" });
        response.end(body);
        return;
      } catch {
        // Not in this folder: the next one.
      }
    }
    response.writeHead(404, { "content-type": "text/plain" });
    response.end("not found\n");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, close: () => new Promise((done) => server.close(done)) };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { url } = await serve(...process.argv.slice(2));
  console.log(url);
}
