// A small W3C WebDriver client: just the commands the end-to-end tests use.

export class WebDriverError extends Error {}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ElementRef {
  "element-6066-11e4-a52e-4f735466cecc": string;
}

export class WebDriverSession {
  constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  static async create(base: string, capabilities: object): Promise<WebDriverSession> {
    const value = await request<{ sessionId: string }>(base, "POST", "/session", {
      capabilities: { alwaysMatch: capabilities },
    });
    return new WebDriverSession(base, value.sessionId);
  }

  private send<T>(method: string, path: string, body?: unknown): Promise<T> {
    return request<T>(this.base, method, `/session/${this.id}${path}`, body);
  }

  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.send("POST", "/execute/sync", { script, args });
  }

  /** Runs `script` whose last argument is a callback to call with the result. */
  executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.send("POST", "/execute/async", { script, args });
  }

  title(): Promise<string> {
    return this.send("GET", "/title");
  }

  url(): Promise<string> {
    return this.send("GET", "/url");
  }

  navigate(url: string): Promise<void> {
    return this.send("POST", "/url", { url });
  }

  windowRect(): Promise<Rect> {
    return this.send("GET", "/window/rect");
  }

  setWindowRect(rect: Partial<Rect>): Promise<Rect> {
    return this.send("POST", "/window/rect", rect);
  }

  findElement(css: string): Promise<ElementRef> {
    return this.send("POST", "/element", { using: "css selector", value: css });
  }

  click(element: ElementRef): Promise<void> {
    return this.send("POST", `/element/${Object.values(element)[0]}/click`, {});
  }

  /** Pointer and key actions as the W3C Actions API describes them. */
  performActions(actions: object[]): Promise<void> {
    return this.send("POST", "/actions", { actions });
  }

  releaseActions(): Promise<void> {
    return this.send("DELETE", "/actions");
  }

  /** A PNG of the page, base64-encoded. */
  screenshot(): Promise<string> {
    return this.send("GET", "/screenshot");
  }

  async delete(): Promise<void> {
    await request(this.base, "DELETE", `/session/${this.id}`);
  }
}

async function request<T>(base: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? undefined : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await response.json()) as { value: T & { error?: string; message?: string } };
  if (!response.ok) {
    const { error, message } = payload.value ?? {};
    throw new WebDriverError(`${method} ${path}: ${error ?? response.status}: ${message ?? ""}`);
  }
  return payload.value;
}
