// The one door from the page to the host: control calls as {service, op, args}.
// Every call is asynchronous and fails with the host's error text.

interface ReplyHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { kest?: ReplyHandler } };
  }
}

function handler(): ReplyHandler {
  const kest = window.webkit?.messageHandlers?.kest;
  if (!kest) throw new Error("the Kest host is not available");
  return kest;
}

// The host rejects with its error text; WebKit may hand it over as a string or an Error.
function asError(reason: unknown): Error {
  if (reason instanceof Error) return new Error(reason.message);
  return new Error(typeof reason === "string" ? reason : String(reason));
}

export async function invoke<T>(
  service: string,
  op: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  try {
    return (await handler().postMessage({ service, op, args })) as T;
  } catch (reason) {
    throw asError(reason);
  }
}
