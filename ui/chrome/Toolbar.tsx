// The bar across the top of the window: every command that is not a gesture on the document.
import { useEffect, useRef } from "preact/hooks";
import type { DocumentType } from "../app/document";
import type { ThemeMode } from "../app/preferences";
import type { ToolMode } from "../app/tools";
import { ColorPalette } from "./ColorPalette";
import { commandShortcut } from "./keyNames";
import { SearchField } from "./SearchField";
import { SideScroller } from "./SideScroller";
import { BrushSizes, OpacityLevels } from "./StyleDots";
import { ToolSwitch } from "./ToolSwitch";
import { dragFromBar, useTitleDrag } from "./windowDrag";
import "./toolbar.css";

export interface ToolbarProps {
  hasFile: boolean;
  fileType: DocumentType | null | undefined;
  tool: ToolMode;
  onToolChange: (tool: ToolMode) => void;
  color: string;
  onColorChange: (color: string) => void;
  brushIndex: number;
  onBrushChange: (index: number) => void;
  opacityIndex: number;
  onOpacityChange: (index: number) => void;
  searchQuery: string;
  onSearchChange: (query: string) => void;
  onOpenFile: () => void;
  onExportPdf: () => void;
  onExportNotes: () => void;
  canExportPdf: boolean;
  canExportNotes: boolean;
  canUndo: boolean;
  canRedo: boolean;
  onUndo: () => void;
  onRedo: () => void;
  themeMode: ThemeMode;
  onCycleTheme: () => void;
  onAbout: () => void;
}

export function themeGlyph(mode: ThemeMode): string {
  if (mode === "light") return "☀";
  if (mode === "dark") return "☾";
  return "◐";
}

export function Toolbar(props: ToolbarProps) {
  const { hasFile, tool } = props;
  const search = useRef<HTMLInputElement>(null);
  const title = useTitleDrag(props.onAbout);

  // Command/Control+F reaches the search field from anywhere, the note editor
  // included; with no field (no document) the key is left alone.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.metaKey || event.ctrlKey) || event.key !== "f" || !search.current) return;
      event.preventDefault();
      search.current.focus();
      search.current.select();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  return (
    <header class="toolbar" onMouseDown={dragFromBar}>
      <button type="button" class="toolbar-title" title="About Kest" {...title}>
        Kest
      </button>
      <button type="button" class="btn btn-ghost" onClick={() => props.onOpenFile()}>
        Open
      </button>
      {hasFile && (
        // The document's tools scroll sideways in a narrow window, so that Open,
        // the search field, the exports and the theme toggle always stay in reach.
        <SideScroller class="toolbar-tools">
          <div class="undo-group">
            <button
              type="button"
              class="icon-btn"
              title={`Undo (${commandShortcut("Z")})`}
              aria-label="Undo"
              disabled={!props.canUndo}
              onClick={() => props.onUndo()}
            >
              ↶
            </button>
            <button
              type="button"
              class="icon-btn"
              title={`Redo (${commandShortcut("Z", { shift: true })})`}
              aria-label="Redo"
              disabled={!props.canRedo}
              onClick={() => props.onRedo()}
            >
              ↷
            </button>
          </div>
          <ToolSwitch fileType={props.fileType} tool={tool} onToolChange={props.onToolChange} />
          <ColorPalette color={props.color} onColorChange={props.onColorChange} />
          {tool === "draw" && <BrushSizes brushIndex={props.brushIndex} onBrushChange={props.onBrushChange} />}
          <OpacityLevels color={props.color} opacityIndex={props.opacityIndex} onOpacityChange={props.onOpacityChange} />
        </SideScroller>
      )}
      {hasFile && <SearchField searchQuery={props.searchQuery} onSearchChange={props.onSearchChange} inputRef={search} />}
      <div class="toolbar-spacer" />
      {hasFile && props.canExportPdf && (
        <button type="button" class="btn btn-ghost" onClick={() => props.onExportPdf()}>
          Export PDF
        </button>
      )}
      {hasFile && props.canExportNotes && (
        <button type="button" class="btn btn-ghost" onClick={() => props.onExportNotes()}>
          Export Notes
        </button>
      )}
      <button
        type="button"
        class="theme-toggle"
        title={`Theme: ${props.themeMode}`}
        aria-label="Cycle theme"
        onClick={() => props.onCycleTheme()}
      >
        {themeGlyph(props.themeMode)}
      </button>
    </header>
  );
}
