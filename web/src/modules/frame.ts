// The little-endian binary framing of the byte-oriented core calls (deflate, zip, crc32): fixed-width
// fields in front of the payload, written and read here exactly as core/wasm/frame.h reads and the
// calls write them. A field that does not fit its width is refused rather than cut.
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

export class FrameWriter {
  private parts: Uint8Array[] = [];
  private length = 0;

  private push(part: Uint8Array): this {
    this.parts.push(part);
    this.length += part.length;
    return this;
  }

  u8(value: number): this {
    return this.le(value, 1);
  }

  /** An unsigned integer of `width` bytes (at most 8; numbers up to 2^53 - 1). */
  le(value: number, width: number): this {
    if (!Number.isSafeInteger(value) || value < 0 || (width < 8 && value >= 2 ** (8 * width))) {
      throw new RangeError(`frame: ${value} does not fit in ${width} bytes`);
    }
    const out = new Uint8Array(width);
    let v = value;
    for (let i = 0; i < width; i++) {
      out[i] = v % 256;
      v = Math.floor(v / 256);
    }
    return this.push(out);
  }

  /** A signed 64-bit integer (two's complement), for times before 1970. */
  i64(value: number): this {
    if (!Number.isSafeInteger(value)) throw new RangeError(`frame: ${value} is not a safe integer`);
    const out = new Uint8Array(8);
    new DataView(out.buffer).setBigInt64(0, BigInt(value), true);
    return this.push(out);
  }

  bytes(data: Uint8Array): this {
    return this.push(data);
  }

  /** UTF-8 text preceded by its byte length in `width` bytes. */
  text(value: string, width: number): this {
    const data = encoder.encode(value);
    return this.le(data.length, width).push(data);
  }

  /** Bytes preceded by their length in `width` bytes. */
  sized(data: Uint8Array, width: number): this {
    return this.le(data.length, width).push(data);
  }

  finish(): Uint8Array {
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const part of this.parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }
}

export class FrameReader {
  private at = 0;
  constructor(private readonly data: Uint8Array, private readonly area: string) {}

  private take(n: number): Uint8Array {
    if (n > this.data.length - this.at) throw new Error(`frame: truncated ${this.area} call output`);
    const out = this.data.subarray(this.at, this.at + n);
    this.at += n;
    return out;
  }

  le(width: number): number {
    const p = this.take(width);
    let v = 0;
    for (let i = width - 1; i >= 0; i--) v = v * 256 + p[i];
    return v;
  }

  bytes(n: number): Uint8Array {
    return this.take(n).slice();
  }

  text(n: number): string {
    return decoder.decode(this.take(n));
  }

  get done(): boolean {
    return this.at === this.data.length;
  }
}
