// What the page and the picture decoder's thread say to each other.

export type DecoderRequest =
  /** The next part of the file, in order. */
  | { kind: "part"; bytes: ArrayBuffer }
  /** Every part has been sent: decode them as one file of this type. */
  | { kind: "decode"; type: string };

export type DecoderReply = { ok: true; bitmap: ImageBitmap } | { ok: false; error: string };
