import type { WebSocket } from 'ws';

// RSocket over WebSocket: one frame per binary message, no length prefix.
// Header: stream id (u32), then frame type (6 bits) and flags (10 bits).

export const FrameType = {
  SETUP: 0x01,
  KEEPALIVE: 0x03,
  REQUEST_RESPONSE: 0x04,
  REQUEST_FNF: 0x05,
  REQUEST_STREAM: 0x06,
  REQUEST_CHANNEL: 0x07,
  REQUEST_N: 0x08,
  CANCEL: 0x09,
  PAYLOAD: 0x0a,
  ERROR: 0x0b,
  METADATA_PUSH: 0x0c,
} as const;

const FLAG_METADATA = 0x100;
const FLAG_FOLLOWS = 0x80;
const FLAG_RESPOND = 0x80;
const FLAG_RESUME = 0x80;
const FLAG_COMPLETE = 0x40;
const FLAG_NEXT = 0x20;

export const ErrorCode = {
  INVALID_SETUP: 0x001,
  UNSUPPORTED_SETUP: 0x002,
  REJECTED_SETUP: 0x003,
  CONNECTION_ERROR: 0x101,
  APPLICATION_ERROR: 0x201,
  REJECTED: 0x202,
  CANCELED: 0x203,
  INVALID: 0x204,
} as const;

export type Payload = { metadata: Buffer | null; data: Buffer | null };

type Frame =
  | { type: typeof FrameType.SETUP; streamId: number; keepAlive: number; lifetime: number; payload: Payload }
  | { type: typeof FrameType.KEEPALIVE; streamId: number; respond: boolean; data: Buffer }
  | { type: typeof FrameType.REQUEST_STREAM; streamId: number; initialN: number; follows: boolean; payload: Payload }
  | { type: typeof FrameType.REQUEST_N; streamId: number; n: number }
  | { type: typeof FrameType.CANCEL; streamId: number }
  | { type: typeof FrameType.ERROR; streamId: number; code: number; message: string }
  | { type: number; streamId: number; other: true };

function readPayload(buf: Buffer, offset: number, flags: number): Payload {
  let metadata: Buffer | null = null;
  if (flags & FLAG_METADATA) {
    const length = buf.readUIntBE(offset, 3);
    offset += 3;
    metadata = buf.subarray(offset, offset + length);
    offset += length;
  }
  const data = offset < buf.length ? buf.subarray(offset) : null;
  return { metadata, data };
}

export function parseFrame(buf: Buffer): Frame {
  if (buf.length < 6) throw new Error('frame too short');
  const streamId = buf.readUInt32BE(0) & 0x7fffffff;
  const typeAndFlags = buf.readUInt16BE(4);
  const type = typeAndFlags >> 10;
  const flags = typeAndFlags & 0x3ff;
  let offset = 6;
  switch (type) {
    case FrameType.SETUP: {
      offset += 4; // version
      const keepAlive = buf.readUInt32BE(offset);
      const lifetime = buf.readUInt32BE(offset + 4);
      offset += 8;
      if (flags & FLAG_RESUME) offset += 2 + buf.readUInt16BE(offset);
      offset += 1 + buf.readUInt8(offset); // metadata mime type
      offset += 1 + buf.readUInt8(offset); // data mime type
      return { type, streamId, keepAlive, lifetime, payload: readPayload(buf, offset, flags) };
    }
    case FrameType.KEEPALIVE:
      return { type, streamId, respond: (flags & FLAG_RESPOND) !== 0, data: buf.subarray(offset + 8) };
    case FrameType.REQUEST_STREAM:
      return {
        type,
        streamId,
        initialN: buf.readUInt32BE(offset),
        follows: (flags & FLAG_FOLLOWS) !== 0,
        payload: readPayload(buf, offset + 4, flags),
      };
    case FrameType.REQUEST_N:
      return { type, streamId, n: buf.readUInt32BE(offset) };
    case FrameType.CANCEL:
      return { type, streamId };
    case FrameType.ERROR:
      return { type, streamId, code: buf.readUInt32BE(offset), message: buf.subarray(offset + 4).toString('utf8') };
    default:
      return { type, streamId, other: true };
  }
}

function header(streamId: number, type: number, flags: number, extra: number): Buffer {
  const buf = Buffer.alloc(6 + extra);
  buf.writeUInt32BE(streamId, 0);
  buf.writeUInt16BE((type << 10) | flags, 4);
  return buf;
}

export function payloadFrame(streamId: number, data: Buffer | null, complete: boolean): Buffer {
  const flags = (data ? FLAG_NEXT : 0) | (complete ? FLAG_COMPLETE : 0);
  const head = header(streamId, FrameType.PAYLOAD, flags, 0);
  return data ? Buffer.concat([head, data]) : head;
}

export function errorFrame(streamId: number, code: number, message: string): Buffer {
  const text = Buffer.from(message, 'utf8');
  const head = header(streamId, FrameType.ERROR, 0, 4);
  head.writeUInt32BE(code, 6);
  return Buffer.concat([head, text]);
}

export function keepAliveFrame(data: Buffer): Buffer {
  const head = header(0, FrameType.KEEPALIVE, 0, 8); // last received position 0: no resumption
  return Buffer.concat([head, data]);
}

/** A requested stream: the server side of one REQUEST_STREAM, with the client's demand (REQUEST_N). */
export class ResponderStream {
  private credits: number;
  private waiting: (() => void) | null = null;
  private closeListeners: (() => void)[] = [];
  closed = false;

  constructor(
    private readonly socket: WebSocket,
    readonly streamId: number,
    initialN: number,
  ) {
    this.credits = initialN;
  }

  addCredits(n: number): void {
    this.credits = Math.min(this.credits + n, Number.MAX_SAFE_INTEGER);
    this.waiting?.();
  }

  /** Sends one payload once the client has asked for it. */
  async next(data: Buffer): Promise<void> {
    while (this.credits <= 0 && !this.closed) {
      await new Promise<void>((resolve) => (this.waiting = resolve));
      this.waiting = null;
    }
    if (this.closed) return;
    this.credits--;
    this.socket.send(payloadFrame(this.streamId, data, false));
  }

  complete(): void {
    if (this.closed) return;
    this.socket.send(payloadFrame(this.streamId, null, true));
    this.markClosed();
  }

  error(code: number, message: string): void {
    if (this.closed) return;
    this.socket.send(errorFrame(this.streamId, code, message));
    this.markClosed();
  }

  onClose(listener: () => void): void {
    if (this.closed) listener();
    else this.closeListeners.push(listener);
  }

  markClosed(): void {
    if (this.closed) return;
    this.closed = true;
    this.waiting?.();
    for (const listener of this.closeListeners.splice(0)) listener();
  }
}

export type StreamHandler = (setup: Payload, request: Payload, stream: ResponderStream) => void;

/** Serves one WebSocket connection: SETUP, keep-alives, and REQUEST_STREAM through the handler. */
export function serveRSocket(socket: WebSocket, onStream: StreamHandler): void {
  let setup: Payload | null = null;
  const streams = new Map<number, ResponderStream>();

  let closing = false;
  const release = () => {
    closing = true;
    for (const stream of [...streams.values()]) stream.markClosed();
    streams.clear();
  };
  const fail = (message: string) => {
    socket.send(errorFrame(0, ErrorCode.CONNECTION_ERROR, message));
    // Its streams end now, not when the closing handshake is over.
    release();
    socket.close();
  };

  socket.on('message', (raw: Buffer, isBinary: boolean) => {
    if (closing) return;
    let frame: Frame;
    try {
      frame = parseFrame(isBinary ? raw : Buffer.from(raw));
    } catch {
      fail('Malformed frame');
      return;
    }
    if (!setup && frame.type !== FrameType.SETUP) {
      fail('SETUP expected first');
      return;
    }
    switch (frame.type) {
      case FrameType.SETUP:
        setup = (frame as Extract<Frame, { type: 1 }>).payload;
        return;
      case FrameType.KEEPALIVE: {
        const keepAlive = frame as Extract<Frame, { type: 3 }>;
        if (keepAlive.respond) socket.send(keepAliveFrame(keepAlive.data));
        return;
      }
      case FrameType.REQUEST_STREAM: {
        const request = frame as Extract<Frame, { type: 6 }>;
        if (request.follows) {
          socket.send(errorFrame(request.streamId, ErrorCode.REJECTED, 'Fragmented requests are not supported'));
          return;
        }
        // Stream 0 is the connection's own, and a live id belongs to its stream: either is a broken peer.
        if (request.streamId === 0 || streams.has(request.streamId)) {
          fail(`Stream id ${request.streamId} is not free`);
          return;
        }
        const stream = new ResponderStream(socket, request.streamId, request.initialN);
        streams.set(request.streamId, stream);
        stream.onClose(() => {
          if (streams.get(request.streamId) === stream) streams.delete(request.streamId);
        });
        onStream(setup!, request.payload, stream);
        return;
      }
      case FrameType.REQUEST_N: {
        const requestN = frame as Extract<Frame, { type: 8 }>;
        streams.get(requestN.streamId)?.addCredits(requestN.n);
        return;
      }
      case FrameType.CANCEL:
        streams.get(frame.streamId)?.markClosed();
        return;
      case FrameType.ERROR:
        if (frame.streamId === 0) {
          release();
          socket.close();
        } else {
          streams.get(frame.streamId)?.markClosed();
        }
        return;
      case FrameType.REQUEST_RESPONSE:
      case FrameType.REQUEST_FNF:
      case FrameType.REQUEST_CHANNEL:
        socket.send(errorFrame(frame.streamId, ErrorCode.REJECTED, 'Only request-stream is served'));
        return;
      default:
        return;
    }
  });
  // A peer that breaks the WebSocket protocol loses its connection, never the process.
  socket.on('error', () => socket.terminate());
  socket.on('close', release);
}
