// The one door from the page to the host: control calls as {service, op, args}.
// Every call is asynchronous and fails with the host's error text, or with the page's own when
// the message is too deep to send or the host does not answer in time.
import { callLimitMs, maxCallDepth, nestedDeeperThan } from "./callLimits";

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

// An answer that comes after the limit is dropped: the operation has already failed.
function withinLimit<T>(answer: Promise<T>, service: string, op: string): Promise<T> {
  const limit = callLimitMs(service, op);
  if (limit === null) return answer;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(
      () => reject(new Error(`${service}.${op}: the host did not answer within ${limit / 1000} s`)),
      limit,
    );
  });
  return Promise.race([answer, late]).finally(() => clearTimeout(timer));
}

// The host answers with JSON text: one string crosses into the page far faster
// than the same value as a structured object (5,000 rows: 25 ms against 250 ms).
export async function invoke<T>(
  service: string,
  op: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const message = { service, op, args };
  if (nestedDeeperThan(message, maxCallDepth)) {
    throw new Error(`${service}.${op}: malformed message: nested deeper than ${maxCallDepth} levels`);
  }
  let answer: unknown;
  try {
    answer = await withinLimit(handler().postMessage(message), service, op);
  } catch (reason) {
    throw asError(reason);
  }
  if (typeof answer !== "string") throw new Error(`${service}.${op}: the host answered without JSON text`);
  return JSON.parse(answer) as T;
}
