// Decodes a picture file into an ImageBitmap on its own thread: the file arrives in parts
// (each posted in its own task, so no single copy holds the page), then one "decode" turns
// them into the bitmap, which goes back to the page without a copy.
import type { DecoderReply, DecoderRequest } from "./pictureDecoderMessages";

const parts: ArrayBuffer[] = [];

const reply = (message: DecoderReply, transfer: Transferable[] = []) => postMessage(message, { transfer });

self.onmessage = async (event: MessageEvent<DecoderRequest>) => {
  const request = event.data;
  if (request.kind === "part") {
    parts.push(request.bytes);
    return;
  }
  const file = new Blob(parts, { type: request.type });
  parts.length = 0;
  try {
    const bitmap = await createImageBitmap(file);
    reply({ ok: true, bitmap }, [bitmap]);
  } catch (error) {
    reply({ ok: false, error: error instanceof Error ? error.message : String(error) });
  }
};
