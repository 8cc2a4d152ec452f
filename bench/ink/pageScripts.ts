// Scripts the ink benchmark runs in the web view. The page clock ticks in whole milliseconds, so
// quick work is timed in blocks (each giving its mean) and slow work one piece at a time.

/** Stored rows inserted through the host's SQL service, in one transaction. */
export const insertRows = `
  const [query, rows, done] = arguments;
  const call = (op, args) => window.webkit.messageHandlers.kest.postMessage({ service: 'sql', op, args }).then(JSON.parse);
  (async () => {
    const db = await call('load', { url: 'sqlite:kest.db' });
    await call('execute', { db, query: 'BEGIN', values: [] });
    for (const values of rows) await call('execute', { db, query, values });
    await call('execute', { db, query: 'COMMIT', values: [] });
    done({});
  })().catch((e) => done({ error: String(e.message ?? e) }));`;

/** Remembers the id of the next pointer pressed, so that moves can be sent for it. */
export const notePointerId = `
  window.addEventListener('pointerdown', (event) => (window.__pointerId = event.pointerId), { capture: true, once: true });`;

const sendMove = `
  const sendMove = (canvas, point) => canvas.dispatchEvent(new PointerEvent('pointermove', {
    bubbles: true, cancelable: true, pointerId: window.__pointerId, isPrimary: true, pointerType: 'mouse', buttons: 1,
    clientX: point.x, clientY: point.y,
  }));`;

/**
 * Moves of the pointer held down on the paint canvas (a real press, captured by
 * the layer) sent to the layer's own handler: script time per move, by blocks.
 */
export const layerScriptTimes = `
  const [points, block] = arguments;
  ${sendMove}
  const canvas = document.querySelector('.paint-canvas.interactive');
  const perMove = [];
  for (let i = 0; i < points.length; i += block) {
    const end = Math.min(points.length, i + block);
    const t0 = performance.now();
    for (let j = i; j < end; j++) sendMove(canvas, points[j]);
    perMove.push((performance.now() - t0) / (end - i));
  }
  return perMove;`;

/**
 * A move painted the simple way: resize (which clears) the backing store, then
 * every stored stroke and the live stroke as far as that move, as quadratic
 * curves through midpoints. On a canvas of its own laid over the page; the
 * marks are sent with the first call and kept in the page for the next ones.
 */
export const fullRepaintTimes = `
  const [marks, live, moves] = arguments;
  if (marks) window.__benchMarks = marks;
  const box = document.querySelector('.paint-canvas').getBoundingClientRect();
  const W = box.width, H = box.height, r = window.devicePixelRatio || 1;
  const canvas = (window.__benchCanvas ??= document.body.appendChild(document.createElement('canvas')));
  canvas.style.cssText = 'position:fixed;left:' + box.left + 'px;top:' + box.top + 'px;width:' + W + 'px;height:' + H + 'px;pointer-events:none';
  const draw = (context, points, width, color, opacity) => {
    context.lineWidth = Math.max(1, width * W);
    context.strokeStyle = color;
    context.globalAlpha = opacity;
    context.beginPath();
    context.moveTo(points[0].x * W, points[0].y * H);
    for (let i = 1; i < points.length - 1; i++) {
      const cx = points[i].x * W, cy = points[i].y * H;
      context.quadraticCurveTo(cx, cy, (cx + points[i + 1].x * W) / 2, (cy + points[i + 1].y * H) / 2);
    }
    const last = points[points.length - 1];
    context.lineTo(last.x * W, last.y * H);
    context.stroke();
  };
  const paint = (move) => {
    canvas.width = Math.round(W * r);
    canvas.height = Math.round(H * r);
    const context = canvas.getContext('2d');
    context.scale(r, r);
    context.clearRect(0, 0, W, H);
    context.lineCap = 'round';
    context.lineJoin = 'round';
    for (const mark of window.__benchMarks) draw(context, mark.points, mark.width, mark.color, mark.opacity);
    draw(context, live.slice(0, move + 1), 0.0028, '#C97B7B', 0.5);
  };
  return moves.map((move) => {
    const t0 = performance.now();
    paint(move);
    return performance.now() - t0;
  });`;

export const removeFullRepaintCanvas = "window.__benchCanvas?.remove(); delete window.__benchCanvas; delete window.__benchMarks;";
