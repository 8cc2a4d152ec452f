// The full picture, decoded off the page's thread, handed to a canvas without a copy.
import { useLayoutEffect, useMemo, useRef } from "preact/hooks";

export function FullPicture({ bitmap, name }: { bitmap: ImageBitmap; name: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  // Read before the hand-over, which empties the bitmap: a later render must not resize
  // (and so clear) the canvas to the emptied bitmap's size.
  const size = useMemo(() => ({ width: bitmap.width, height: bitmap.height }), [bitmap]);
  useLayoutEffect(() => {
    if (bitmap.width > 0) canvas.current?.getContext("bitmaprenderer")?.transferFromImageBitmap(bitmap);
  }, [bitmap]);
  return <canvas ref={canvas} class="picture-full" width={size.width} height={size.height} role="img" aria-label={name} />;
}
