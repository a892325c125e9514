/**
 * Reads an ndjson body line by line until `onLine` returns true or the body ends. Only the newest piece is
 * searched for the line's end, so that lines of megabytes cost no more than their length.
 */
export async function readNdjson(body: AsyncIterable<Uint8Array>, onLine: (line: Record<string, any>) => boolean | void): Promise<void> {
  let pending: Buffer[] = [];
  for await (const piece of body) {
    let chunk = Buffer.from(piece);
    for (let end = chunk.indexOf(10); end !== -1; end = chunk.indexOf(10)) {
      const text = Buffer.concat([...pending, chunk.subarray(0, end)]).toString('utf8');
      pending = [];
      chunk = chunk.subarray(end + 1);
      if (text && onLine(JSON.parse(text))) return;
    }
    if (chunk.length) pending.push(chunk);
  }
}
