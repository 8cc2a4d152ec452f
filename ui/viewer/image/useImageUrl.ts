// One object URL for the shown image's bytes: a new one when the bytes or the name change, the old one revoked.
import { useEffect, useMemo } from "preact/hooks";
import { makeImageUrl } from "./imageUrl";

export function useImageUrl(bytes: Uint8Array, fileName: string): string {
  const url = useMemo(() => makeImageUrl(bytes, fileName), [bytes, fileName]);
  useEffect(() => () => URL.revokeObjectURL(url), [url]);
  return url;
}
