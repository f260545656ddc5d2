// A port free on loopback now: for a widget's DevTools endpoint, so that two test runs on one
// machine (or a service already there) never answer for each other.

import { createServer } from 'node:net';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
