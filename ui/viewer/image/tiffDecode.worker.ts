// Decodes a TIFF file off the page's thread: a large scan takes seconds, and a damaged one is stopped from outside.
import { tiffToPng } from "./tiffToPng";

export type TiffDecodeReply = { png: Blob } | { error: string; detail: string };

const text = (error: unknown) => (error instanceof Error ? error.message : String(error));

self.onmessage = async (event: MessageEvent<ArrayBuffer>) => {
  let reply: TiffDecodeReply;
  try {
    reply = { png: await tiffToPng(new Uint8Array(event.data)) };
  } catch (error) {
    reply = { error: text(error), detail: text(error instanceof Error ? (error.cause ?? "") : "") };
  }
  self.postMessage(reply);
};
