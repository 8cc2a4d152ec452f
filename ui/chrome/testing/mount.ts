// Renders a view into a fresh container of the test document and removes it after each test.
import { render, type VNode } from "preact";
import { act } from "preact/test-utils";
import { afterEach } from "vitest";

const mounted: HTMLElement[] = [];

afterEach(() => {
  for (const container of mounted.splice(0)) {
    act(() => render(null, container));
    container.remove();
  }
});

/** Mounts `view` and returns its container; `rerender` replaces the view in place. */
export function mount(view: VNode) {
  const container = document.createElement("div");
  document.body.append(container);
  mounted.push(container);
  act(() => render(view, container));
  return {
    container,
    rerender(next: VNode) {
      act(() => render(next, container));
    },
  };
}

/** Dispatches a real event on `target` inside act, so that effects and state updates settle. */
export function fire(target: EventTarget, event: Event): void {
  act(() => {
    target.dispatchEvent(event);
  });
}

export function click(target: Element): void {
  fire(target, new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 }));
}

export function pressKey(target: EventTarget, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  fire(target, event);
  return event;
}
