// The freehand ink of a page: the paint layer and the stroke geometry the exports and hosts share.
export { PaintLayer, type PaintLayerProps } from "./PaintLayer";
export { drawStroke } from "./drawStroke";
export { strokeBounds } from "./strokeBounds";
