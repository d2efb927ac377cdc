// A web server on this machine for a web catalogue's folder, as a school's
// server would give it: its files, and nothing outside it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };

// Resolves to the address of the folder's index.html and a way to stop.
export async function serveFolder(folder) {
    const root = path.resolve(folder);
    const server = http.createServer((request, response) => {
        const file = path.join(root, decodeURIComponent(new URL(request.url, 'http://localhost').pathname));
        if (file !== root && !file.startsWith(root + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        fs.readFile(file, (error, bytes) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
            response.end(bytes);
        });
    });
    await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
    const base = `http://127.0.0.1:${server.address().port}/`;
    return {
        index: `${base}index.html`,
        // The file an address of the server names.
        fileOf: (address) => path.join(root, decodeURIComponent(address.slice(base.length))),
        close: () => new Promise((closed) => server.close(closed)),
    };
}
