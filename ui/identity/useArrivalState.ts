// Redraws a view whenever the notices of the opened document change.
import { useEffect, useState } from "preact/hooks";
import type { ArrivalState, DocumentArrival } from "./documentArrival";

const nothing: ArrivalState = { document: null, notices: [], hiddenAnnotationIds: new Set() };

export function useArrivalState(arrival: DocumentArrival | undefined): ArrivalState {
  const [state, setState] = useState(() => arrival?.getState() ?? nothing);
  useEffect(() => {
    if (!arrival) return;
    setState(arrival.getState());
    return arrival.subscribe(() => setState(arrival.getState()));
  }, [arrival]);
  return state;
}
