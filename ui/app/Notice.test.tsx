// The notice: it goes by itself after its lifetime, a newer one starts its own, a click ends it early.
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { click, mount } from "../chrome/testing/mount";
import { Notice, noticeLifetimeMs } from "./Notice";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("Notice", () => {
  it("shows nothing without a notice", () => {
    const { container } = mount(<Notice notice={null} onDismiss={() => {}} />);
    expect(container.innerHTML).toBe("");
  });

  it("asks to be dismissed after its lifetime, counting afresh for a newer notice", () => {
    const onDismiss = vi.fn();
    const { container, rerender } = mount(<Notice notice={{ id: 1, text: "Undo failed: disk full" }} onDismiss={onDismiss} />);
    expect(container.querySelector("[role=status]")?.textContent).toBe("Undo failed: disk full");

    act(() => void vi.advanceTimersByTime(noticeLifetimeMs - 1000));
    rerender(<Notice notice={{ id: 2, text: "Redo failed: disk full" }} onDismiss={onDismiss} />);
    act(() => void vi.advanceTimersByTime(noticeLifetimeMs - 1));
    expect(onDismiss).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(onDismiss).toHaveBeenCalledExactlyOnceWith(2);
  });

  it("is dismissed by a click", () => {
    const onDismiss = vi.fn();
    const { container } = mount(<Notice notice={{ id: 7, text: "The mark could not be saved: x" }} onDismiss={onDismiss} />);
    click(container.querySelector(".notice")!);
    expect(onDismiss).toHaveBeenCalledWith(7);
  });
});
