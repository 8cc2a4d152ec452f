// The preview's pixels in a canvas that fills the picture's frame, over the full picture until that is decoded.
import { useLayoutEffect, useRef } from "preact/hooks";

export function PicturePreview({ pixels }: { pixels: ImageData }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    canvas.current?.getContext("2d")?.putImageData(pixels, 0, 0);
  }, [pixels]);
  return <canvas ref={canvas} class="picture-preview" width={pixels.width} height={pixels.height} aria-hidden="true" />;
}
