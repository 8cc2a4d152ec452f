// Redraws a view whenever the workspace controller's state changes.
import { useEffect, useState } from "preact/hooks";
import type { WorkspaceController, WorkspaceState } from "./workspace";

export function useWorkspaceState(workspace: WorkspaceController): WorkspaceState {
  const [state, setState] = useState(workspace.getState);
  useEffect(() => {
    // The state may have moved on between the first render and this subscription.
    setState(workspace.getState());
    return workspace.subscribe(() => setState(workspace.getState()));
  }, [workspace]);
  return state;
}
