// The segmented tool control; Highlight is offered only where there is text to mark.
import type { DocumentType } from "../app/document";
import type { ToolMode } from "../app/tools";
import { classNames } from "./classNames";

const toolButtons: readonly { tool: ToolMode; label: string; tooltip: string }[] = [
  { tool: "highlight", label: "Highlight", tooltip: "Mark words on the page (H)" },
  { tool: "draw", label: "Draw", tooltip: "Freehand draw (D)" },
  { tool: "region", label: "Region", tooltip: "Drag to mark a region (R)" },
  { tool: "erase", label: "Erase", tooltip: "Click an annotation to remove it (E)" },
];

export interface ToolSwitchProps {
  fileType: DocumentType | null | undefined;
  tool: ToolMode;
  onToolChange: (tool: ToolMode) => void;
}

export function ToolSwitch({ fileType, tool, onToolChange }: ToolSwitchProps) {
  const offered = toolButtons.filter((button) => button.tool !== "highlight" || fileType !== "image");
  return (
    <div class="segmented" role="group" aria-label="Tool">
      {offered.map((button) => (
        <button
          type="button"
          key={button.tool}
          class={classNames(button.tool === tool && "active")}
          title={button.tooltip}
          aria-pressed={button.tool === tool}
          onClick={() => onToolChange(button.tool)}
        >
          {button.label}
        </button>
      ))}
    </div>
  );
}
