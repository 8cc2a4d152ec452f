// The recent files under the welcome screen's call to action: newest first,
// each with its folder and its number of marks; a file that is gone is dimmed
// and can be taken off the list.
import { useEffect, useState } from "preact/hooks";
import { listRecentFiles, removeRecentFile, type RecentFile } from "../../host";
import { classNames } from "../classNames";
import "./recent.css";

export interface RecentFilesSource {
  list: () => Promise<RecentFile[]>;
  remove: (path: string) => Promise<void>;
}

const hostSource: RecentFilesSource = { list: listRecentFiles, remove: removeRecentFile };

export interface RecentFilesProps {
  onOpen: (path: string) => void;
  source?: RecentFilesSource;
}

export function marksText(count: number): string {
  if (count === 0) return "No marks";
  return count === 1 ? "1 mark" : `${count} marks`;
}

export function RecentFiles({ onOpen, source = hostSource }: RecentFilesProps) {
  const [files, setFiles] = useState<RecentFile[]>([]);

  const load = () =>
    source.list().then(setFiles, (error: unknown) => console.error("[kest] the recent files could not be read", error));

  useEffect(() => {
    void load();
  }, [source]);

  const remove = (path: string) =>
    source.remove(path).then(load, (error: unknown) => console.error("[kest] the recent file could not be removed", error));

  if (files.length === 0) return null;
  return (
    <section class="recent-files" aria-labelledby="recent-files-title">
      <h2 id="recent-files-title" class="recent-files-title">
        Recent
      </h2>
      <ul class="recent-files-list">
        {files.map((file) => (
          <li key={file.path} class={classNames("recent-file", !file.found && "missing")}>
            <button
              type="button"
              class="recent-file-open"
              title={file.path}
              disabled={!file.found}
              onClick={() => onOpen(file.path)}
            >
              <span class="recent-file-name">{file.name}</span>
              <span class="recent-file-folder">{file.folder}</span>
              <span class="recent-file-marks">{file.found ? marksText(file.marks) : "Not found"}</span>
            </button>
            {!file.found && (
              <button
                type="button"
                class="recent-file-remove"
                title="Remove from the list"
                aria-label={`Remove ${file.name} from the list`}
                onClick={() => void remove(file.path)}
              >
                ×
              </button>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
