// The viewer of an image document: zoom controls over one frame holding the picture, its region marks and its paint layer.
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { PaintLayer } from "../../ink/PaintLayer";
import type { Annotation, Stroke } from "../../store/annotation";
import { newDrawMark, newRegionMark } from "../page/newMark";
import { FullPicture } from "./full/FullPicture";
import { useOffThreadPicture } from "./full/useOffThreadPicture";
import { ImageControls } from "./ImageControls";
import { clampImageZoom, defaultImageZoom, zoomImageIn, zoomImageOut } from "./imageZoom";
import { useReadingPosition } from "../position/useReadingPosition";
import { ImageRegionOverlay } from "./ImageRegionOverlay";
import { PicturePreview } from "./preview/PicturePreview";
import { usePngPreview } from "./preview/usePngPreview";
import { useImageSource } from "./useImageSource";
import { useRegionDrag } from "./useRegionDrag";
import "../document/viewer.css";
import "../page/page.css";
import type { DocumentViewProps } from "../documentViewProps";
import "./image.css";

export type ImageViewProps = DocumentViewProps;

interface NaturalSize {
  w: number;
  h: number;
  /** The file it was read from. */
  bytes: Uint8Array;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** An image is a document of one page: every mark made on it is on page 1. */
const imagePage = 1;

export function ImageView(props: ImageViewProps) {
  const { fileName, tool } = props;
  const preview = usePngPreview(props.fileData, props.filePath);
  const previewPixels = preview.status === "ready" ? preview.preview.pixels : null;
  // The full picture once the web view has decoded it: the preview gives way to it then.
  const [decodedUrl, setDecodedUrl] = useState<string | null>(null);
  // The file whose full picture was asked for: once asked for, it stays, whatever the zoom does next.
  const [fullFor, setFullFor] = useState<Uint8Array | null>(null);
  const [zoom, setZoom] = useState(defaultImageZoom);
  // Kept from the previous image until the next one has loaded.
  const [natural, setNatural] = useState<NaturalSize | null>(null);

  // Until the full picture has loaded, the preview knows its size.
  const size =
    natural?.bytes !== props.fileData && preview.status === "ready"
      ? { w: preview.preview.width, h: preview.preview.height }
      : natural;
  const width = (size?.w ?? 0) * zoom;
  const height = (size?.h ?? 0) * zoom;
  // The full resolution is decoded when no preview is coming, or when the zoom shows more pixels
  // than the preview has; until then nothing decodes it. Behind a preview (a picture large enough
  // to hold the page's thread) it is decoded on a worker thread, and only if that fails does the
  // web view get the file, as it does for every picture without a preview.
  const zoomNeedsFull = previewPixels !== null && width * (window.devicePixelRatio || 1) > previewPixels.width;
  useEffect(() => {
    if (zoomNeedsFull) setFullFor(props.fileData);
  }, [zoomNeedsFull, props.fileData]);
  const noPreview = preview.status === "none" || preview.status === "failed";
  const offThread = useOffThreadPicture(props.fileData, fileName, !noPreview && fullFor === props.fileData);
  const { url, failure } = useImageSource(props.fileData, fileName, noPreview || offThread.status === "failed");
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const frameRef = useRef<HTMLDivElement>(null);
  // Gestures finish after pointer events and awaits; they read the inputs current then.
  const latest = useRef(props);
  latest.current = props;

  const pageMarks = useMemo(() => props.annotations.filter((mark) => mark.page === imagePage), [props.annotations]);
  const regions = useMemo(() => pageMarks.filter((mark) => mark.type === "region"), [pageMarks]);
  const strokes = useMemo(() => pageMarks.filter((mark) => mark.type === "draw"), [pageMarks]);

  const origin = () => ({ filePath: latest.current.filePath, page: imagePage });

  const applyMarkClick = (mark: Annotation) => {
    if (latest.current.tool === "erase") void latest.current.onDelete(mark);
    else latest.current.onAnnotationClick(mark);
  };

  const region = useRegionDrag(frameRef, tool === "region", (rect) => {
    void latest.current.onCreate(newRegionMark(origin(), rect, latest.current.selectedColor));
  });

  const onStrokeFinished = (stroke: Stroke, color: string) => {
    void latest.current.onCreate(newDrawMark(origin(), stroke, color, latest.current.opacity));
  };

  const onStrokeSelect = (id: string) => {
    const mark = latest.current.annotations.find((candidate) => candidate.id === id);
    if (mark) applyMarkClick(mark);
  };

  // A picture that decodes to nothing is as unreadable as one that fails outright.
  const onLoad = (event: Event) => {
    const image = event.currentTarget as HTMLImageElement;
    if (image.naturalWidth > 0 && image.naturalHeight > 0) {
      setNatural({ w: image.naturalWidth, h: image.naturalHeight, bytes: props.fileData });
      // Decoded off the page's thread; the preview stays until the pixels are ready to paint.
      const shown = () => setDecodedUrl(image.getAttribute("src"));
      void Promise.resolve(image.decode?.()).then(shown, shown);
    } else setFailedUrl(url);
    latest.current.onShown?.();
  };
  const onError = () => {
    setFailedUrl(url);
    latest.current.onShown?.();
  };
  useEffect(() => {
    if (failure !== null || offThread.status === "ready") latest.current.onShown?.();
  }, [failure, offThread.status]);
  const failed = failure !== null || (url !== null && failedUrl === url);

  // A picture is one page: only its zoom comes back.
  useReadingPosition({
    filePath: props.filePath,
    fileData: props.fileData,
    pageCount: size && !failed ? 1 : null,
    currentPage: imagePage,
    zoom,
    restore: (position) => setZoom(clampImageZoom(position.zoom)),
  });

  const fullPicture = offThread.status === "ready" ? offThread.bitmap : null;
  const showPreview = previewPixels !== null && fullPicture === null && (url === null || decodedUrl !== url);

  return (
    <div class="image-view">
      <ImageControls
        fileName={fileName}
        zoom={zoom}
        onZoomOut={() => setZoom(zoomImageOut)}
        onZoomIn={() => setZoom(zoomImageIn)}
        onZoomReset={() => setZoom(defaultImageZoom)}
      />
      <div class="viewer-canvas">
        {failed ? (
          <p class="viewer-message" role="alert">
            Cannot display this image: {fileName}
            {failure && <span class="viewer-message-detail">{capitalised(failure)}.</span>}
          </p>
        ) : (
          <div
            ref={frameRef}
            class="page-frame"
            style={{ width: `${width}px`, height: `${height}px` }}
            {...region.handlers}
          >
            {url && (
              <img
                src={url}
                alt={fileName}
                decoding="async"
                // Not painted under the preview: painting would decode it on the page's thread.
                class={showPreview ? "picture-decoding" : undefined}
                draggable={false}
                onLoad={onLoad}
                onError={onError}
              />
            )}
            {fullPicture && <FullPicture bitmap={fullPicture} name={fileName} />}
            {showPreview && <PicturePreview pixels={previewPixels} />}
            <ImageRegionOverlay
              regions={regions}
              tool={tool}
              hoveredId={props.hoveredAnnotationId}
              activeId={props.activeAnnotationId}
              selectedColor={props.selectedColor}
              drag={region.drag}
              onHover={props.onHoverAnnotation}
              onMarkClick={applyMarkClick}
            />
            <PaintLayer
              width={width}
              height={height}
              active={tool === "draw"}
              color={props.selectedColor}
              brushWidth={props.brushWidth}
              activeOpacity={props.opacity}
              paintAnnotations={strokes}
              hoveredId={props.hoveredAnnotationId}
              activeId={props.activeAnnotationId}
              onStrokeFinished={onStrokeFinished}
              onHover={props.onHoverAnnotation}
              onSelect={onStrokeSelect}
            />
          </div>
        )}
      </div>
    </div>
  );
}
