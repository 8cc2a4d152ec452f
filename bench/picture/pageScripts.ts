// Scripts run in the page by the picture benchmark.

/**
 * Notes when the (scripted) open dialog answers, in the page's clock: the file is chosen then,
 * and the opening starts. The page's calls to the host are watched for that one answer.
 */
export const noteFileChosen = `
  const handler = window.webkit.messageHandlers.kest;
  const post = window.__benchPost ??= handler.postMessage.bind(handler);
  handler.postMessage = (message) => {
    const reply = post(message);
    if (message.service === 'dialog' && message.op === 'open') {
      reply.then(() => (window.__openAt = performance.now()), () => {});
      handler.postMessage = post;
    }
    return reply;
  };`;

/**
 * Every frame from the file chosen until the full picture has been painted
 * and `settleMs` more: when the first picture (preview or full) reached the
 * screen, when the full resolution did, and the longest gap between frames.
 * A picture is on screen at the frame after the one whose layout first held it.
 */
export const openingTimeline = `
  const [fileName, settleMs, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  (async () => {
    while (!window.__openAt) await frame();
    let last = window.__openAt, longest = 0, firstPaint = null, fullPaint = null, previewSeen = false;
    let pendingFirst = false, pendingFull = false;
    for (;;) {
      const now = await frame();
      longest = Math.max(longest, now - last);
      last = now;
      if (pendingFirst && firstPaint === null) firstPaint = now - window.__openAt;
      if (pendingFull && fullPaint === null) fullPaint = now - window.__openAt;
      if (document.querySelector('.image-view [role=alert]')) return done({ error: 'refused' });
      const named = document.querySelector('.image-view .file-name')?.textContent === fileName;
      const preview = named && document.querySelector('.image-view .page-frame > .picture-preview');
      const img = named && document.querySelector('.image-view .page-frame > img');
      const canvas = named && document.querySelector('.image-view .page-frame > canvas.picture-full');
      const full = ((img && img.complete && img.naturalWidth > 0) || canvas) && !preview;
      previewSeen ||= !!preview;
      if (preview || full) pendingFirst = true;
      if (full) pendingFull = true;
      if (fullPaint !== null && now - window.__openAt > fullPaint + settleMs) {
        return done({ firstPaint, fullPaint, longestFrame: longest, previewSeen });
      }
      if (now - window.__openAt > 120000) return done({ error: 'no picture after 120 s' });
    }
  })().catch((e) => done({ error: String(e) }));`;
