// The root of the interface: owns the tool settings and the About flag, shows the
// workspace controller's state, and lays out toolbar, viewer, paper fold and notes.
import { useLayoutEffect, useMemo, useState } from "preact/hooks";
import { AboutDialog } from "../chrome/AboutDialog";
import { Toolbar } from "../chrome/Toolbar";
import { openRecentFile, useRecentFileRecording } from "../chrome/recent/recentFileActions";
import { WelcomeScreen } from "../chrome/WelcomeScreen";
import { NotesPane } from "../notes/NotesPane";
import { PdfDocumentView } from "../viewer/document/PdfDocumentView";
import { ImageView } from "../viewer/image/ImageView";
import { ArrivalNotices, createDocumentArrival, useArrivalState, type DocumentArrival } from "../identity";
import { createDefaultWorkspace } from "./defaultWorkspace";
import { useFileDrops } from "./fileDrops";
import { useFullscreenKeys } from "./fullscreenKeys";
import { useHandedOverFiles } from "./handedOverFiles";
import { useKeyCommands } from "./keyCommands";
import { brushCursor, selectionColor } from "./markStyle";
import { Notice } from "./Notice";
import { useViewRestartRecovery } from "./recovery/viewRestart";
import { cycleTheme, readPreferences, usePreferenceWriting, type ThemeMode } from "./preferences";
import { filterAnnotations, isFilteringQuery } from "./searchFilter";
import { brushSizes, opacityLevels, type ToolMode } from "./tools";
import { useWorkspaceState } from "./useWorkspaceState";
import type { WorkspaceController } from "./workspace";

export interface AppProps {
  /** The controller to show; a run makes its own over the host. */
  workspace?: WorkspaceController;
  /** The notices of opened documents; a run makes its own with its controller. */
  arrival?: DocumentArrival;
}

export function App({ workspace: given, arrival: givenArrival }: AppProps) {
  const [arrival] = useState(() => givenArrival ?? (given ? undefined : createDocumentArrival()));
  const [workspace] = useState(() => given ?? createDefaultWorkspace(arrival));
  const state = useWorkspaceState(workspace);
  const arrivalState = useArrivalState(arrival);
  const { openDocument, annotations, searchQuery, hoveredId, activeId, jumpRequest, history } = state;

  const [initial] = useState(readPreferences);
  const [themeMode, setThemeMode] = useState<ThemeMode>(initial.themeMode);
  const [tool, setTool] = useState<ToolMode>(initial.tool);
  const [color, setColor] = useState(initial.color);
  const [brushIndex, setBrushIndex] = useState(initial.brushIndex);
  const [opacityIndex, setOpacityIndex] = useState(initial.opacityIndex);
  const [aboutOpen, setAboutOpen] = useState(false);
  usePreferenceWriting({ themeMode, tool, color, brushIndex, opacityIndex });

  const fileType = openDocument?.type;
  // Text can only be highlighted on a PDF page; switch before the image is painted.
  useLayoutEffect(() => {
    if (fileType === "image" && tool === "highlight") setTool("draw");
  }, [fileType, tool]);

  const onCycleTheme = () => setThemeMode(cycleTheme);
  useKeyCommands({
    documentType: fileType,
    aboutOpen,
    openFile: workspace.openFile,
    cycleTheme: onCycleTheme,
    undo: workspace.undo,
    redo: workspace.redo,
    setTool,
    setColor,
    setActiveId: workspace.clearSelection,
    setAboutOpen,
  });
  useFileDrops(workspace.openDroppedFile);
  useViewRestartRecovery(workspace);
  useHandedOverFiles(workspace.openGrantedFile);
  useFullscreenKeys();
  useRecentFileRecording(openDocument);

  const filteredAnnotations = useMemo(() => filterAnnotations(annotations, searchQuery), [annotations, searchQuery]);
  const hasMarks = openDocument !== null && annotations.length > 0;
  const brushWidth = brushSizes[brushIndex]!.width;
  const opacity = opacityLevels[opacityIndex]!.value;
  const cursor = useMemo(() => brushCursor(color), [color]);
  const selection = useMemo(() => selectionColor(color, opacity), [color, opacity]);

  const documentViewProps = openDocument && {
    fileData: openDocument.data,
    fileName: openDocument.name,
    filePath: openDocument.path,
    annotations,
    onCreate: workspace.handleCreate,
    onDelete: workspace.handleDelete,
    onAnnotationClick: workspace.selectAnnotation,
    onHoverAnnotation: workspace.setHoveredId,
    hoveredAnnotationId: hoveredId,
    activeAnnotationId: activeId,
    selectedColor: color,
    brushWidth,
    opacity,
    tool,
    hiddenPdfAnnotations: arrivalState.hiddenAnnotationIds,
    onShown: () => workspace.documentShown(openDocument),
  };

  return (
    <div class="app">
      {aboutOpen && <AboutDialog onClose={() => setAboutOpen(false)} />}
      <Toolbar
        hasFile={openDocument !== null}
        fileType={fileType}
        tool={tool}
        onToolChange={setTool}
        color={color}
        onColorChange={setColor}
        brushIndex={brushIndex}
        onBrushChange={setBrushIndex}
        opacityIndex={opacityIndex}
        onOpacityChange={setOpacityIndex}
        searchQuery={searchQuery}
        onSearchChange={workspace.setSearchQuery}
        onOpenFile={workspace.openFile}
        onExportPdf={workspace.exportPdf}
        onExportNotes={workspace.exportNotes}
        canExportPdf={hasMarks && fileType === "pdf"}
        canExportNotes={hasMarks}
        canUndo={history.undoStack.length > 0}
        canRedo={history.redoStack.length > 0}
        onUndo={workspace.undo}
        onRedo={workspace.redo}
        themeMode={themeMode}
        onCycleTheme={onCycleTheme}
        onAbout={() => setAboutOpen(true)}
      />
      <div
        class="workspace"
        data-tool={openDocument ? tool : undefined}
        style={{ "--brush-cursor": cursor, "--selection-color": selection }}
      >
        <main class="viewer-pane">
          {documentViewProps && fileType === "pdf" ? (
            <PdfDocumentView {...documentViewProps} jumpToPage={jumpRequest?.page} jumpKey={jumpRequest?.key} />
          ) : documentViewProps && fileType === "image" ? (
            <ImageView {...documentViewProps} />
          ) : (
            <WelcomeScreen
              onOpen={workspace.openFile}
              onOpenRecent={(path) => void openRecentFile(path, workspace.openGrantedFile)}
            />
          )}
          <Notice notice={state.notice} onDismiss={workspace.dismissNotice} />
          {arrival && <ArrivalNotices notices={arrivalState.notices} onDismiss={arrival.dismiss} />}
        </main>
        <div class="paper-fold" aria-hidden="true" />
        <NotesPane
          annotations={annotations}
          filteredAnnotations={filteredAnnotations}
          isFiltering={isFilteringQuery(searchQuery)}
          hoveredId={hoveredId}
          activeId={activeId}
          onHover={workspace.setHoveredId}
          onSelect={workspace.selectAnnotation}
          onDelete={workspace.handleDelete}
          onUpdate={workspace.handleUpdate}
        />
      </div>
    </div>
  );
}
