// The network between the desktops and the cloud service: a TCP relay on 127.0.0.1 in front of the
// service that a journey can cut and restore, so desktops work "offline" while the service keeps its data
// and its port. Bytes pass unchanged, so the desktops speak the service's own protocol through it.

import { createConnection, createServer, type Server, type Socket } from 'node:net';

export class CloudLink {
  private up = true;
  private readonly open = new Set<Socket>();

  private constructor(private readonly server: Server) {}

  /** A relay to the service at `target` (an http://127.0.0.1:port address), on a free port. */
  static async to(target: string): Promise<CloudLink> {
    const { hostname, port } = new URL(target);
    const server = createServer();
    const link = new CloudLink(server);
    server.on('connection', (client) => link.relay(client, hostname, Number(port)));
    await new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(0, '127.0.0.1', resolve);
    });
    return link;
  }

  /** The address the desktops are given instead of the service's. */
  get url(): string {
    const address = this.server.address();
    if (typeof address !== 'object' || address === null) throw new Error('the link is not listening');
    return `http://127.0.0.1:${address.port}`;
  }

  /** Drops every open connection and refuses new ones until `restore`. */
  cut(): void {
    this.up = false;
    for (const socket of this.open) socket.destroy();
    this.open.clear();
  }

  restore(): void {
    this.up = true;
  }

  async close(): Promise<void> {
    this.cut();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  private relay(client: Socket, host: string, port: number): void {
    if (!this.up) {
      client.destroy();
      return;
    }
    const service = createConnection({ host, port });
    for (const [from, to] of [
      [client, service],
      [service, client],
    ] as const) {
      this.open.add(from);
      from.pipe(to);
      from.on('error', () => to.destroy());
      from.on('close', () => {
        this.open.delete(from);
        to.destroy();
      });
    }
  }
}
