// The viewer component finds the engine through a global that must exist before its module runs.
import * as pdfjsLib from "pdfjs-dist/legacy/build/pdf.mjs";

(globalThis as unknown as { pdfjsLib: typeof pdfjsLib }).pdfjsLib = pdfjsLib;
