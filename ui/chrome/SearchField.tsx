// The notes search field; the whole pill is one click target for its input.
import type { Ref } from "preact";

export interface SearchFieldProps {
  searchQuery: string;
  onSearchChange: (query: string) => void;
  inputRef: Ref<HTMLInputElement>;
}

export function SearchField({ searchQuery, onSearchChange, inputRef }: SearchFieldProps) {
  return (
    <label class="search">
      <span class="search-glyph" aria-hidden="true">
        ⌕
      </span>
      <input
        ref={inputRef}
        type="text"
        placeholder="Search notes…"
        spellcheck={false}
        value={searchQuery}
        onInput={(event) => onSearchChange(event.currentTarget.value)}
      />
    </label>
  );
}
