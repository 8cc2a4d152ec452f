// The host as the page sees it: window, entry page, built-in files, navigation
// rules, the bridge's error texts and storage that outlives a run.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";

describe("host", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("shows the entry page with the app mounted", async () => {
    expect(await kest.session.title()).toBe("Kest");
    const page = await kest.execute<Record<string, unknown>>(`return {
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]')?.content,
      scheme: document.querySelector('meta[name=color-scheme]')?.content,
      mounted: document.getElementById('root').childElementCount > 0,
    }`);
    expect(page).toEqual({
      lang: "en",
      charset: "UTF-8",
      viewport: "width=device-width, initial-scale=1.0",
      scheme: "light dark",
      mounted: true,
    });
  });

  it("opens at 1280 × 840 and cannot be made smaller than 880 × 560", async () => {
    expect(await kest.execute("return [innerWidth, innerHeight]")).toEqual([1280, 840]);
    await kest.session.setWindowRect({ width: 400, height: 300 });
    await kest.waitFor("innerWidth === 880 && innerHeight === 560");
    await kest.session.setWindowRect({ width: 1280, height: 840 });
    await kest.waitFor("innerWidth === 1280 && innerHeight === 840");
  });

  it("serves built-in files with their types and the policy, and 404 for others", async () => {
    const answers = await kest.session.executeAsync<Array<[string, number, string, string]>>(`
      const done = arguments[0];
      const script = document.querySelector('script[type=module]').getAttribute('src');
      Promise.all(['/index.html', script, '/assets/missing.js', '/../../etc/passwd'].map(async (p) => {
        const r = await fetch(p);
        return [p, r.status, r.headers.get('content-type'), r.headers.get('content-security-policy') ?? ''];
      })).then(done, (e) => done(String(e)));`);
    const [index, script, missing, escape] = answers;
    expect(index.slice(1, 3)).toEqual([200, "text/html; charset=utf-8"]);
    expect(index[3]).toContain("default-src 'none'");
    expect(script.slice(1, 3)).toEqual([200, "text/javascript; charset=utf-8"]);
    expect(missing[1]).toBe(404);
    expect(escape[1]).toBe(404);
  });

  it("keeps the view on the app: no foreign navigation, no new windows", async () => {
    const opened = await kest.execute<boolean>("return window.open('https://example.com/') !== null");
    expect(opened).toBe(false);
    await kest.execute("location.href = 'http://127.0.0.1:9/elsewhere'; return null");
    await new Promise((r) => setTimeout(r, 500));
    expect(await kest.session.url()).toBe("kest://app/index.html");
  });

  it("blocks inline scripts by its Content-Security-Policy", async () => {
    const ran = await kest.session.executeAsync<boolean>(`
      const done = arguments[0];
      window.__inlineRan = false;
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true';
      document.body.appendChild(s);
      setTimeout(() => done(window.__inlineRan), 100);`);
    expect(ran).toBe(false);
  });

  it("answers malformed calls with an error text", async () => {
    const cases: Array<[string, string, object, string]> = [
      ["nothing", "at-all", {}, "not permitted: nothing.at-all"],
      ["fs", "remove", {}, "not permitted: fs.remove"],
    ];
    for (const [service, op, args, error] of cases) {
      expect(await kest.callHost(service, op, args)).toEqual({ ok: false, error });
    }
    const raw = await kest.session.executeAsync<string>(`
      const done = arguments[0];
      window.webkit.messageHandlers.kest.postMessage(42).then(() => done('resolved'), (e) => done(e.message));`);
    expect(raw).toMatch(/^malformed message/);
  });
});
